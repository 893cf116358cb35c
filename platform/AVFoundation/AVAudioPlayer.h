#pragma once
// A player for one sound file (typically music): the file is decoded as it
// plays (ExtAudioFile) into a small queue of OpenAL buffers on a source of the
// player's own. A worker thread per player refills the queue while it plays
// and sleeps otherwise.
//
// Output: the player makes an OpenAL context of its own (so the effects'
// listener gain does not touch it) on the device of the context current when
// it is first prepared, mixing into the same output as the effects; with no
// current context it opens a device of its own. A player must be released
// before the device it shares is closed.
//
// Semantics follow the platform's player: stop keeps the position (play goes
// on from there), pause keeps the queue, numberOfLoops -1 repeats for ever,
// volume answers what was set, and at the natural end the position returns
// to 0 and the delegate hears audioPlayerDidFinishPlaying on the main run
// loop. During a session interruption the player is paused and its delegate
// is told when the interruption begins and ends; it does not resume by itself.
#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioToolbox/ExtAudioFile.h"
#include "Foundation/NSObject.h"

class AVAudioPlayer;

class AVAudioPlayerDelegate {
public:
    virtual ~AVAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AVAudioPlayer* player, bool successfully) {
        (void)player;
        (void)successfully;
    }
    virtual void audioPlayerBeginInterruption(AVAudioPlayer* player) { (void)player; }
    virtual void audioPlayerEndInterruption(AVAudioPlayer* player) { (void)player; }
};

class AVAudioPlayer : public NSObject {
    NS_CLASS(AVAudioPlayer, NSObject)

    ~AVAudioPlayer() override;

    // Opens and checks the file (mono or stereo, any format the decoder
    // reads). False, with a message in `error` when given, if it cannot.
    bool initWithContentsOfURL(const std::string& path, std::string* error = nullptr);

    // Acquires the output and fills the buffer queue; false without output.
    bool prepareToPlay();
    // Starts or resumes from currentTime; false when there is no output.
    bool play();
    void pause();
    // Stops and releases the queue; the position is kept.
    void stop();
    bool isPlaying() const;

    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;
    int numberOfLoops() const;
    // Applies from the next pass not yet buffered.
    void setNumberOfLoops(int loops);
    float volume() const;
    void setVolume(float volume);
    unsigned numberOfChannels() const { return channels_; }
    const std::string& url() const { return path_; }

    // Not retained.
    AVAudioPlayerDelegate* delegate() const { return delegate_.load(); }
    void setDelegate(AVAudioPlayerDelegate* delegate) { delegate_.store(delegate); }

    // --- called by the audio session ------------------------------------
    // Pauses every playing player and marks it interrupted.
    static void _sessionInterruptionBegan();
    // Tells the delegates of interrupted players that the interruption began
    // (true) or ended (false; the marks are cleared).
    static void _notifyInterruption(bool began);

private:
    struct Queued {
        ALuint buffer;
        int64_t startFrame;
        int64_t frames;
        int loopsDone;  // passes completed before this data
    };
    struct Position {
        int64_t frame;
        int loopsDone;
    };
    // Outlives the player for callbacks queued on the main run loop.
    struct Liveness {
        std::recursive_mutex lock;
        AVAudioPlayer* player = nullptr;
    };

    bool ensureOutputLocked();
    bool prepareLocked();
    void fillQueueLocked();
    void reclaimLocked();
    Position positionLocked() const;
    void flushLocked(const Position& keep);
    void serviceLocked();
    void workerLoop();
    void postFinished(bool successfully);

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::thread worker_;
    bool quit_ = false;

    std::string path_;
    ExtAudioFileRef file_ = nullptr;
    unsigned channels_ = 0;
    double rate_ = 0;
    int64_t totalFrames_ = 0;
    int64_t fileFrame_ = 0;  // where the decoder stands
    std::vector<int16_t> pcm_;

    ALCdevice* ownDevice_ = nullptr;
    ALCcontext* context_ = nullptr;
    ALuint source_ = 0;
    std::vector<ALuint> buffers_;
    std::vector<ALuint> freeBuffers_;
    std::deque<Queued> queued_;

    bool prepared_ = false;
    bool playing_ = false;
    bool interrupted_ = false;
    bool decodeEnded_ = false;
    bool decodeFailed_ = false;
    int64_t decodeFrame_ = 0;  // next frame to queue
    int loopsDone_ = 0;
    int numberOfLoops_ = 0;
    float volume_ = 1.0f;

    std::atomic<AVAudioPlayerDelegate*> delegate_{nullptr};
    std::shared_ptr<Liveness> liveness_ = std::make_shared<Liveness>();
};
