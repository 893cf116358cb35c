/*
 * Holds the process's audio session as plain values in memory behind one mutex. The property and
 * activation calls read and change these values, while the Simulate calls play the part of the
 * system by setting other audio, the route, failures and interruptions. An interruption updates
 * the state under the lock and then calls the registered listeners on the caller's own thread,
 * after the lock is released.
 */
#include "AudioToolbox/AudioSession.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {
struct SessionState {
    std::mutex lock;
    UInt32 category = kAudioSessionCategory_SoloAmbientSound;
    bool active = false;
    bool otherAudio = false;
    std::string route = "Speaker";
    UInt32 lastInterruptionType = kAudioSessionInterruptionType_ShouldResume;
    // The number of coming AudioSessionSetActive calls that are to fail.
    int failuresPending = 0;
    std::vector<std::pair<int, AudioSessionInterruptionListener>> listeners;
    // Starts at 1, so that a holder can use 0 for "not registered".
    int nextToken = 1;
};

SessionState& session() {
    // Allocated and never deleted, so destructors that run at process exit can still remove their
    // listeners.
    static SessionState* s = new SessionState;  // lives as long as the process
    return *s;
}

bool validCategory(UInt32 c) {
    return c == kAudioSessionCategory_AmbientSound || c == kAudioSessionCategory_SoloAmbientSound ||
           c == kAudioSessionCategory_MediaPlayback || c == kAudioSessionCategory_RecordAudio ||
           c == kAudioSessionCategory_PlayAndRecord;
}
}  // namespace

OSStatus AudioSessionGetProperty(AudioSessionPropertyID property, UInt32* ioDataSize, void* outData) {
    if (!ioDataSize || !outData) return kAudioSessionBadPropertySizeError;
    auto& s = session();
    UInt32 value = 0;
    {
        // The lock covers only the read into value, and the copy to the caller's memory happens
        // after it is released.
        std::lock_guard g(s.lock);
        switch (property) {
        case kAudioSessionProperty_AudioCategory: value = s.category; break;
        case kAudioSessionProperty_OtherAudioIsPlaying: value = s.otherAudio ? 1 : 0; break;
        case kAudioSessionProperty_InterruptionType: value = s.lastInterruptionType; break;
        default: return kAudioSessionUnsupportedPropertyError;
        }
    }
    // Checked after the switch, so an unknown property is reported as unsupported even when the
    // buffer is too small as well.
    if (*ioDataSize < sizeof(UInt32)) return kAudioSessionBadPropertySizeError;
    std::memcpy(outData, &value, sizeof value);
    *ioDataSize = sizeof value;
    return noErr;
}

OSStatus AudioSessionSetProperty(AudioSessionPropertyID property, UInt32 dataSize, const void* data) {
    if (property != kAudioSessionProperty_AudioCategory) return kAudioSessionUnsupportedPropertyError;
    if (!data || dataSize < sizeof(UInt32)) return kAudioSessionBadPropertySizeError;
    UInt32 category;
    std::memcpy(&category, data, sizeof category);
    // Checked before anything is stored, so a refused category leaves the current one in force.
    if (!validCategory(category)) return kAudioSessionIncompatibleCategory;
    auto& s = session();
    std::lock_guard g(s.lock);
    s.category = category;
    return noErr;
}

OSStatus AudioSessionGetRoute(std::string* outRoute) {
    if (!outRoute) return kAudioSessionBadPropertySizeError;
    auto& s = session();
    std::lock_guard g(s.lock);
    *outRoute = s.route;
    return noErr;
}

OSStatus AudioSessionSetActive(bool active) {
    auto& s = session();
    std::lock_guard g(s.lock);
    // With a count of 2, the next two calls fail and leave the active flag as it was, whether they
    // switch on or off, and the third succeeds.
    if (s.failuresPending > 0) {
        --s.failuresPending;
        return kAudioSessionNotActiveError;
    }
    s.active = active;
    return noErr;
}

bool AudioSessionIsActive() {
    auto& s = session();
    std::lock_guard g(s.lock);
    return s.active;
}

int AudioSessionAddInterruptionListener(AudioSessionInterruptionListener listener) {
    auto& s = session();
    std::lock_guard g(s.lock);
    // Tokens are not reused, so an old token cannot remove a listener that was added later.
    int token = s.nextToken++;
    s.listeners.emplace_back(token, std::move(listener));
    return token;
}

void AudioSessionRemoveInterruptionListener(int token) {
    auto& s = session();
    std::lock_guard g(s.lock);
    std::erase_if(s.listeners, [token](const auto& e) { return e.first == token; });
}

void AudioSessionSimulateOtherAudioPlaying(bool playing) {
    auto& s = session();
    std::lock_guard g(s.lock);
    s.otherAudio = playing;
}

void AudioSessionSimulateRoute(const std::string& route) {
    auto& s = session();
    std::lock_guard g(s.lock);
    s.route = route;
}

// A begin switches the session off. An end only records the flags as the interruption type and
// does not switch the session back on, so whoever wants sound again must call
// AudioSessionSetActive.
void AudioSessionSimulateInterruption(UInt32 state, UInt32 flags) {
    auto& s = session();
    std::vector<std::pair<int, AudioSessionInterruptionListener>> listeners;
    {
        std::lock_guard g(s.lock);
        if (state == kAudioSessionBeginInterruption) {
            s.active = false;
        } else {
            s.lastInterruptionType = flags;
        }
        // Copied because the loop below runs without the lock, when a listener may add or remove
        // entries. Such a change takes effect from the next interruption. Calling listeners under
        // the lock would deadlock as soon as one called back into the session, since the mutex is
        // not recursive.
        listeners = s.listeners;
    }
    // Called without the lock: listeners talk to the session.
    for (auto& [token, listener] : listeners) listener(state, flags);
}

void AudioSessionSimulateActivationFailures(int count) {
    auto& s = session();
    std::lock_guard g(s.lock);
    // Replaces the count still pending and does not add to it, so 0 cancels the remaining
    // failures.
    s.failuresPending = count;
}

// Restores the starting values but keeps the listeners and the token counter. The shared
// AVAudioSession registers only once per process and would hear nothing more if its listener were
// dropped here.
void AudioSessionResetSimulation() {
    auto& s = session();
    std::lock_guard g(s.lock);
    s.category = kAudioSessionCategory_SoloAmbientSound;
    s.active = false;
    s.otherAudio = false;
    s.route = "Speaker";
    s.lastInterruptionType = kAudioSessionInterruptionType_ShouldResume;
    s.failuresPending = 0;
}
