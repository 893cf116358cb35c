/*
 * Plays one long audio file at a time through an AVAudioPlayer that load replaces when the file
 * changes. The volume, loop count and mute switch live in the channel and are applied again after
 * each load, so they outlast the player. Playback calls go straight to the current player, while
 * its finish event comes back here and is passed on to the channel's own delegate.
 */
#include "CDLongAudioSource.h"

#include "CDAudioManager.h"
#include "CDUtilities.h"

NS_IMPLEMENT_CLASS(CDLongAudioSource, NSObject)

bool CDLongAudioSource::init() {
    if (!super::init()) return false;
    state_ = 0;
    volume_ = 1.0f;
    mute_ = false;
    enabled_ = true;
    return true;
}

CDLongAudioSource::~CDLongAudioSource() { dropPlayer(); }

void CDLongAudioSource::dropPlayer() {
    // A finish callback already queued must not reach a channel that let go.
    if (audioSourcePlayer_ && audioSourcePlayer_->delegate() == this) audioSourcePlayer_->setDelegate(nullptr);
    audioSourcePlayer_ = nullptr;
}

void CDLongAudioSource::load(const std::string& filePath) {
    // Reuse needs a live player as well as an equal path, because state_ becomes 1 even when no
    // player could be made.
    if (state_ == 1 && audioSourcePlayer_ && filePath == audioSourceFilePath_) {
        audioSourcePlayer_->pause();
        audioSourcePlayer_->setCurrentTime(0);
    } else {
        if (state_ == 1) {
            dropPlayer();
            audioSourceFilePath_.clear();
        }
        audioSourceFilePath_ = filePath;
        const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
        audioSourcePlayer_ = Ref<AVAudioPlayer>::adopt(
            NSMake<AVAudioPlayer>([&](AVAudioPlayer* p) { return p->initWithContentsOfURL(path); }));
        if (audioSourcePlayer_) {
            audioSourcePlayer_->prepareToPlay();
            audioSourcePlayer_->setDelegate(this);
            if (delegate_) delegate_->cdAudioSourceFileDidChange(this);
        }
    }
    if (audioSourcePlayer_) {
        // A muted channel keeps its new player silent too.
        audioSourcePlayer_->setVolume(mute_ ? 0.0f : volume_);
        audioSourcePlayer_->setNumberOfLoops(numberOfLoops_);
    }
    state_ = 1;
}

void CDLongAudioSource::play() {
    if (!enabled_) return;
    // Starting afresh clears the system pause mark, whereas resume leaves it as it is.
    systemPaused_ = false;
    NSSend(audioSourcePlayer_.get(), &AVAudioPlayer::play);
}

void CDLongAudioSource::resume() { NSSend(audioSourcePlayer_.get(), &AVAudioPlayer::play); }

void CDLongAudioSource::pause() { NSSend(audioSourcePlayer_.get(), &AVAudioPlayer::pause); }

void CDLongAudioSource::stop() { NSSend(audioSourcePlayer_.get(), &AVAudioPlayer::stop); }

void CDLongAudioSource::rewind() { NSSend(audioSourcePlayer_.get(), &AVAudioPlayer::setCurrentTime, 0.0); }

bool CDLongAudioSource::isPlaying() {
    if (state_ == 0) return false;
    return NSSend(audioSourcePlayer_.get(), &AVAudioPlayer::isPlaying);
}

// The value is kept even while muted: at 0.8, muting, setting 0.3 and unmuting leaves the player
// at 0.3.
void CDLongAudioSource::setVolume(float volume) {
    volume_ = volume;
    if (state_ == 1 && !mute_) NSSend(audioSourcePlayer_.get(), &AVAudioPlayer::setVolume, volume);
}

void CDLongAudioSource::setMute(bool mute) {
    if (mute == mute_) return;
    NSSend(audioSourcePlayer_.get(), &AVAudioPlayer::setVolume, mute ? 0.0f : volume_);
    mute_ = mute;
}

void CDLongAudioSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Disabling keeps the file loaded at its start. Enabling again starts nothing, so play has to
    // be called.
    if (!enabled_) {
        pause();
        rewind();
    }
}

void CDLongAudioSource::setNumberOfLoops(int loops) {
    NSSend(audioSourcePlayer_.get(), &AVAudioPlayer::setNumberOfLoops, loops);
    numberOfLoops_ = loops;
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(AVAudioPlayer*, bool) {
    if (delegate_) delegate_->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption(AVAudioPlayer*) {}

void CDLongAudioSource::audioPlayerEndInterruption(AVAudioPlayer*) {
    // Background music restarts only if the audio manager agrees; other channels restart without
    // asking it.
    if (backgroundMusic_ && !CDAudioManager::sharedManager()->willPlayBackgroundMusic()) return;
    NSSend(audioSourcePlayer_.get(), &AVAudioPlayer::play);
}
