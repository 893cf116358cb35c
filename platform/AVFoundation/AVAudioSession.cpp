/*
 * Connects the audio session object to the AudioToolbox session functions. Category names are
 * translated to codes and back through one table, and the state itself stays on the AudioToolbox
 * side, so nothing is cached here. The shared instance registers one interruption listener. What
 * that listener hears goes through deliverInterruption, which moves to the main thread before it
 * calls the players and the delegate.
 */
#include "AVFoundation/AVAudioSession.h"

#include "AVFoundation/AVAudioPlayer.h"
#include "AudioToolbox/AudioSession.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"

NS_IMPLEMENT_CLASS(AVAudioSession, NSObject)

const std::string AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
const std::string AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
const std::string AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
const std::string AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
const std::string AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

namespace {
struct CategoryName {
    const std::string* name;
    UInt32 code;
};
// Read in both directions: setCategory searches by name and category() by code, so both columns
// must stay free of duplicates.
const CategoryName kCategories[] = {
    {&AVAudioSessionCategoryAmbient, kAudioSessionCategory_AmbientSound},
    {&AVAudioSessionCategorySoloAmbient, kAudioSessionCategory_SoloAmbientSound},
    {&AVAudioSessionCategoryPlayback, kAudioSessionCategory_MediaPlayback},
    {&AVAudioSessionCategoryRecord, kAudioSessionCategory_RecordAudio},
    {&AVAudioSessionCategoryPlayAndRecord, kAudioSessionCategory_PlayAndRecord},
};
}  // namespace

AVAudioSession* AVAudioSession::sharedInstance() {
    // Lives as long as the process, listening to the session throughout.
    static AVAudioSession* instance = [] {
        auto* s = new AVAudioSession();
        s->listenerToken_ = AudioSessionAddInterruptionListener(
            [s](UInt32 state, UInt32 flags) { s->deliverInterruption(state, flags); });
        return s;
    }();
    return instance;
}

AVAudioSession::~AVAudioSession() {
    // Tokens are handed out from 1 up, so 0 means that no listener was registered.
    if (listenerToken_) AudioSessionRemoveInterruptionListener(listenerToken_);
}

bool AVAudioSession::setCategory(const std::string& category, std::string* error) {
    for (const auto& c : kCategories) {
        if (*c.name != category) continue;
        UInt32 code = c.code;
        if (AudioSessionSetProperty(kAudioSessionProperty_AudioCategory, sizeof code, &code) == noErr) return true;
        // No other entry can match, so a refused code ends in the same error message as an unknown
        // name.
        break;
    }
    if (error) *error = "The audio session cannot use the category \"" + category + "\".";
    return false;
}

std::string AVAudioSession::category() const {
    // size is passed in as the room available and comes back as the bytes written. A code that is
    // not in the table gives an empty string.
    UInt32 code = 0, size = sizeof code;
    AudioSessionGetProperty(kAudioSessionProperty_AudioCategory, &size, &code);
    for (const auto& c : kCategories)
        if (c.code == code) return *c.name;
    return std::string();
}

bool AVAudioSession::setActive(bool active, std::string* error) {
    if (AudioSessionSetActive(active) == noErr) return true;
    if (error)
        *error = active ? "The audio session could not be activated." : "The audio session could not be deactivated.";
    return false;
}

bool AVAudioSession::isActive() const { return AudioSessionIsActive(); }

bool AVAudioSession::isOtherAudioPlaying() const {
    UInt32 playing = 0, size = sizeof playing;
    return AudioSessionGetProperty(kAudioSessionProperty_OtherAudioIsPlaying, &size, &playing) == noErr && playing != 0;
}

void AVAudioSession::deliverInterruption(unsigned state, unsigned flags) {
    // Off the main thread the call posts itself to the main run loop and returns. The posted call
    // then passes this test and does the work, so the delegate and the players are called on the
    // main thread only.
    if (!NSThread::isMainThread()) {
        NSRunLoop::mainRunLoop()->perform([this, state, flags] { deliverInterruption(state, flags); });
        return;
    }
    // Any state other than the begin state is handled as the end of an interruption.
    if (state == kAudioSessionBeginInterruption) {
        // The system pauses the players first; then everyone hears of it.
        AVAudioPlayer::_sessionInterruptionBegan();
        // The delegate is read once into d, so the test and the call use the same pointer even if
        // setDelegate runs on another thread in between.
        if (auto* d = delegate()) d->beginInterruption();
        AVAudioPlayer::_notifyInterruption(true);
    } else {
        // The delegate gets one of the two end calls, not both, and only the first carries the
        // flags that say whether to resume.
        if (auto* d = delegate()) {
            if (d->respondsToEndInterruptionWithFlags())
                d->endInterruptionWithFlags(flags);
            else
                d->endInterruption();
        }
        AVAudioPlayer::_notifyInterruption(false);
    }
}
