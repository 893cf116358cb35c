#pragma once
// The engine's sound service: the one object through which menus, the shop,
// the game and the news pop-up play effects and music. It keeps the list of
// effects loaded up front, the player's switches for sound off and for music
// during play (kept in the engine storage, read from it at each use), a
// linear music fade stepped by the game's frame tick, and the rule that
// brings the music back after the application returns from the background.
//
// It sits on SimpleAudioEngine for effects and music and on CDAudioManager
// for the session mode, the resign behaviour and the music channel. Main
// thread only.
#include <AL/al.h>

#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class GameEngineAudioStream;

class GameEngineAudio : public NSObject {
    NS_CLASS(GameEngineAudio, NSObject)

    // The shared instance, made on first use (no lock: the engine's start-up
    // makes it on the main thread) and kept for the process. Further
    // instances may be made with init; they share the audio singletons.
    static GameEngineAudio* Instance();

    // Lists the effects, registers the in-game music default, sets the audio
    // manager to stop and resume its channels around resigning, and applies
    // the stored switches. Loads nothing.
    bool init() override;

    // --- effects ---------------------------------------------------------------
    // Loads every listed effect into a sound buffer, once.
    void preloadAllEffects();
    // The same over the post-load list (empty).
    void postloadEffects();
    // Each answers the OpenAL source that plays the effect, or CDPlayRefused /
    // CDSourceUnavailable. Unless given: pitch 1, pan 0, gain 1, no loop.
    ALuint playEffect(const std::string& file);
    ALuint playEffect(const std::string& file, float gain);
    ALuint playEffect(const std::string& file, float pitch, float gain);
    ALuint playEffect(const std::string& file, float pitch, float pan, float gain, bool loop);
    // Refusal codes are passed on unchanged and come to nothing.
    void stopEffect(ALuint sourceId);
    // True unless the source is playing; true for a refusal code or an id
    // that names no source.
    bool isEffectFinished(ALuint sourceId);
    // A new autoreleased stream holding a reserved source for the file.
    GameEngineAudioStream* getAudioStreamForEffect(const std::string& file);

    // --- music -------------------------------------------------------------------
    // Starts the track unless music is already running (started here and
    // not stopped) or sound is off.
    void playBackgroundMusic(const std::string& file, bool loop);
    // inGame with in-game music enabled: the music goes on. Otherwise stops it.
    void stopBackgroundMusic(bool inGame);
    // The current track ends after its present pass.
    void unloopBackgroundMusic();
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume();
    // Starts a fade of the music volume towards the value (0 to 1); tick moves it.
    void fadeBackgroundTo(float volume);

    // --- switches (stored as "soundDisabled" and "ingameBackgroundMusicEnabled_Test") ---
    // Turns every sound off or on; turning off also forgets the running music.
    void setDisabled(bool disabled);
    bool disabled() const { return disabled_; }
    void setBackgroundMusicInGameEnabled(bool enabled);
    bool backgroundMusicInGameEnabled() const { return backgroundMusicInGameEnabled_; }

    // --- frame and application life -------------------------------------------
    // Opens the 5-second window in which tick may bring the music back.
    void applicationDidBecomeActive();
    // Once per frame with the frame's time step in seconds: one fade step of
    // 0.01, then the resume rule (decided on every 10th tick of the window).
    void tick(float dt);

    // --- state, for callers that report it ---------------------------------------
    const std::vector<std::string>& audioEffectFiles() const { return audioEffectFiles_; }
    const std::vector<std::string>& audioEffectPostFiles() const { return audioEffectPostFiles_; }
    bool audioEffectsPreloaded() const { return bAudioEffectsPreloaded; }
    bool audioEffectsPostloaded() const { return bAudioEffectsPostloaded; }
    bool backgroundMusicPlaying() const { return backgroundMusicPlaying_; }
    bool isFading() const { return isFading_; }
    float backgroundFadeDestination() const { return backgroundFadeDestination_; }
    float timeResumeBackgroundMusic() const { return timeResumeBackgroundMusic_; }
    int resumeTries() const { return resumeTries_; }

private:
    std::vector<std::string> audioEffectFiles_;
    std::vector<std::string> audioEffectPostFiles_;
    bool bAudioEffectsPreloaded = false;
    bool bAudioEffectsPostloaded = false;
    bool disabled_ = false;
    bool backgroundMusicInGameEnabled_ = false;
    bool backgroundMusicPlaying_ = false;
    bool isFading_ = false;
    float backgroundFadeDestination_ = 0.0f;
    float timeResumeBackgroundMusic_ = -1.0f;  // -1: no window open
    int resumeTries_ = 0;
};
