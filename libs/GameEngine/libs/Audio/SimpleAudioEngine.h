#pragma once
// The small facade the engine's audio front end talks to: effects named by
// file path (loaded on first use, played on source group 0 of the effects
// engine) and music on the audio manager's background-music channel.
#include <AL/al.h>

#include <string>

#include "CDAudioInterruptProtocol.h"
#include "Foundation/NSObject.h"

class CDSoundSource;

class SimpleAudioEngine : public NSObject, public CDAudioInterruptProtocol {
    NS_CLASS(SimpleAudioEngine, NSObject)

    // Under the class lock; creates the instance (and with it the audio
    // manager and the effects engine) on first use.
    static SimpleAudioEngine* sharedEngine();
    // Ends the audio manager and releases the shared instance.
    static void end();

    // A second instance while the shared one exists is an assertion failure.
    SimpleAudioEngine();
    ~SimpleAudioEngine() override;
    bool init() override;

    // --- effects -------------------------------------------------------------
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // The OpenAL source id playing it, or CDPlayRefused / CDSourceUnavailable.
    ALuint playEffect(const std::string& filePath);
    ALuint playEffect(const std::string& filePath, bool loop);
    ALuint playEffect(const std::string& filePath, float pitch, float pan, float gain, bool loop);
    void stopEffect(ALuint soundId);
    // A reserved source of group 0 for the file (autoreleased), or nullptr.
    CDSoundSource* soundSourceForFile(const std::string& filePath);
    void setEffectsVolume(float volume);
    float effectsVolume();

    // --- music ---------------------------------------------------------------
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume();
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void playBackgroundMusic(const std::string& filePath);
    void preloadBackgroundMusic(const std::string& filePath);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
};
