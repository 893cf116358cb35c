#pragma once
// The shared object that ties the effects engine to the audio session and to
// two channels of long audio (channel 0 is the background music). It picks
// the session category from a mode, decides whether music may play, drops
// and restores the OpenAL context around session interruptions, and stops
// and resumes its channels when the application resigns and becomes active.
#include <string>
#include <vector>

#include "AVFoundation/AVAudioSession.h"
#include "CDAudioInterruptProtocol.h"
#include "CDLongAudioSource.h"
#include "CDSoundEngine.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSNotification;

enum CDAudioManagerMode : int {
    CDModeAmbient = 0,
    CDModeSoloAmbient = 1,
    CDModeSoloAmbientUnlessOtherAudio = 2,  // the default, and any value not listed
    CDModePlayback = 3,
    CDModePlayAndRecord = 4,
};

enum CDResignBehavior : int {
    CDResignKeepPlaying = 0,
    CDResignStopAndResume = 1,
    CDResignStop = 2,
};

// Shared-manager states.
constexpr int kAMStateUninitialised = 0;
constexpr int kAMStateInitialising = 1;
constexpr int kAMStateInitialised = 2;

// Channel indices.
constexpr int kASC_Left = 0;  // background music
constexpr int kASC_Right = 1;

class CDAudioManager : public NSObject,
                       public CDLongAudioSourceDelegate,
                       public AVAudioSessionDelegate,
                       public CDAudioInterruptProtocol {
    NS_CLASS(CDAudioManager, NSObject)
    using NSObject::init;

    // --- the shared instance (all under the class lock) -----------------------
    // Created on first use with the configured mode (2 when never
    // configured); posts "kCDN_AudioManagerInitialised" on the creating thread.
    static CDAudioManager* sharedManager();
    static void configure(CDAudioManagerMode mode);
    // Creates the shared instance on an operation queue (only from state 0).
    static void initAsynchronously(CDAudioManagerMode mode);
    static int sharedManagerState();
    // Releases the shared instance; the state returns to 0.
    static void end();

    // A second instance while the shared one exists is an assertion failure.
    CDAudioManager();
    ~CDAudioManager() override;
    bool init(CDAudioManagerMode mode);

    // --- session ---------------------------------------------------------------
    void setMode(CDAudioManagerMode mode);
    CDAudioManagerMode mode() const { return _mode; }
    const std::string& audioSessionCategory() const { return _audioSessionCategory; }
    bool isOtherAudioPlaying();
    bool isDeviceMuted();
    bool audioSessionSetCategory(const std::string& category);
    bool audioSessionSetActive(bool active);
    bool audioSessionActive() const { return _audioSessionActive; }

    // --- application life ------------------------------------------------------
    void setResignBehavior(CDResignBehavior resignBehavior, bool autoHandle);
    CDResignBehavior resignBehavior() const { return _resignBehavior; }
    void applicationWillResignActive(NSNotification* notification);
    void applicationDidBecomeActive(NSNotification* notification);
    void applicationWillTerminate(NSNotification* notification);
    void applicationWillResignActive();
    void applicationDidBecomeActive();

    // --- music -------------------------------------------------------------------
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void preloadBackgroundMusic(const std::string& filePath);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void rewindBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();
    // The listener (not retained) is sent the selector, without arguments,
    // when channel 0 finishes.
    void setBackgroundMusicCompletionListener(NSObject* listener, SEL selector);
    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) override;
    // nullptr for an index other than 0 or 1.
    CDLongAudioSource* audioSourceForChannel(int channel);
    CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    // --- switches ------------------------------------------------------------------
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;

    // --- interruptions ---------------------------------------------------------------
    void beginInterruption() override;
    void endInterruption() override;
    // Resumes only when the flags ask for it (1).
    void endInterruptionWithFlags(unsigned flags) override;
    bool respondsToEndInterruptionWithFlags() const override { return true; }
    void audioSessionInterrupted();
    void audioSessionResumed();
    // Observer of "kCDN_BadAlContext".
    void badAlContextHandler();
    void badAlContextHandler(NSNotification* notification);
    bool interrupted() const { return _interrupted; }

    CDLongAudioSource* backgroundMusic() const { return backgroundMusic_; }
    CDSoundEngine* soundEngine() const { return soundEngine_; }
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }

private:
    Ref<CDSoundEngine> soundEngine_;
    CDLongAudioSource* backgroundMusic_ = nullptr;  // channel 0
    std::vector<Ref<CDLongAudioSource>> audioSourceChannels;
    std::string _audioSessionCategory;
    CDAudioManagerMode _mode = CDModeSoloAmbientUnlessOtherAudio;
    SEL backgroundMusicCompletionSelector = nullptr;
    NSObject* backgroundMusicCompletionListener = nullptr;  // not retained
    bool willPlayBackgroundMusic_ = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool enabled_ = true;
    bool _isObservingAppEvents = false;
    CDResignBehavior _resignBehavior = CDResignKeepPlaying;
};
