#pragma once
// The shared audio session object over the process's audio session
// (AudioToolbox/AudioSession.h): sets the category and the active flag and
// passes interruptions on, on the main thread, to its delegate and to the
// audio players (which it pauses when an interruption begins).
#include <atomic>
#include <string>

#include "Foundation/NSObject.h"

extern const std::string AVAudioSessionCategoryAmbient;
extern const std::string AVAudioSessionCategorySoloAmbient;
extern const std::string AVAudioSessionCategoryPlayback;
extern const std::string AVAudioSessionCategoryRecord;
extern const std::string AVAudioSessionCategoryPlayAndRecord;

// Flags handed to endInterruptionWithFlags.
constexpr unsigned AVAudioSessionInterruptionFlags_ShouldResume = 1;

// What the session tells its delegate. The session calls
// endInterruptionWithFlags in place of endInterruption for a delegate that
// answers true to respondsToEndInterruptionWithFlags.
class AVAudioSessionDelegate {
public:
    virtual ~AVAudioSessionDelegate() = default;
    virtual void beginInterruption() {}
    virtual void endInterruption() {}
    virtual void endInterruptionWithFlags(unsigned flags) { (void)flags; }
    virtual bool respondsToEndInterruptionWithFlags() const { return false; }
};

class AVAudioSession : public NSObject {
    NS_CLASS(AVAudioSession, NSObject)

    static AVAudioSession* sharedInstance();
    ~AVAudioSession() override;

    // False (with a message in `error` when given) for an unknown category.
    bool setCategory(const std::string& category, std::string* error = nullptr);
    std::string category() const;
    bool setActive(bool active, std::string* error = nullptr);
    bool isActive() const;
    bool isOtherAudioPlaying() const;

    // Not retained.
    AVAudioSessionDelegate* delegate() const { return delegate_.load(); }
    void setDelegate(AVAudioSessionDelegate* delegate) { delegate_.store(delegate); }

private:
    void deliverInterruption(unsigned state, unsigned flags);

    std::atomic<AVAudioSessionDelegate*> delegate_{nullptr};
    int listenerToken_ = 0;
};
