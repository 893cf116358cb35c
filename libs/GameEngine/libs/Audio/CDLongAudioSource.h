#pragma once
// One channel of long audio (music): a platform audio player for the file
// loaded last, with the channel's volume, loops, mute and enable switches kept
// across files.
#include <string>

#include "AVFoundation/AVAudioPlayer.h"
#include "CDAudioInterruptProtocol.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CDLongAudioSource;

// What a channel tells its delegate; both are optional.
class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) { (void)audioSource; }
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource* audioSource) { (void)audioSource; }
};

class CDLongAudioSource : public NSObject, public AVAudioPlayerDelegate, public CDAudioInterruptProtocol {
    NS_CLASS(CDLongAudioSource, NSObject)

    bool init() override;
    ~CDLongAudioSource() override;

    // Loads a file (resolved in the bundle). Loading the file already loaded
    // pauses and rewinds it instead of reopening it; a file whose player
    // could not be made is tried again.
    void load(const std::string& filePath);
    void play();
    void resume();
    void pause();
    void stop();
    void rewind();
    bool isPlaying();

    float volume() const { return volume_; }
    void setVolume(float volume);
    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    int numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int loops);
    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
    // Not retained.
    CDLongAudioSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(CDLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
    const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
    AVAudioPlayer* audioSourcePlayer() const { return audioSourcePlayer_; }
    // 0 nothing loaded, 1 a file was loaded.
    int state() const { return state_; }

    // Resign bookkeeping of the audio manager.
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool paused) { systemPaused_ = paused; }
    double systemPauseLocation() const { return systemPauseLocation_; }
    void setSystemPauseLocation(double seconds) { systemPauseLocation_ = seconds; }

    // AVAudioPlayerDelegate
    void audioPlayerDidFinishPlaying(AVAudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(AVAudioPlayer* player) override;
    void audioPlayerEndInterruption(AVAudioPlayer* player) override;

private:
    void dropPlayer();

    Ref<AVAudioPlayer> audioSourcePlayer_;
    std::string audioSourceFilePath_;
    int numberOfLoops_ = 0;
    float volume_ = 1.0f;
    CDLongAudioSourceDelegate* delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool systemPaused_ = false;
    double systemPauseLocation_ = 0;
    int state_ = 0;
};
