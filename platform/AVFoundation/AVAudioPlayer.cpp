/*
 * Streams a sound file through a small queue of OpenAL buffers. play() fills the queue on the
 * caller's thread; from then on the worker wakes at intervals, takes back played buffers, decodes
 * more into them and notices the end, which it reports through the main run loop. lock_ guards the
 * playback state that callers and worker share. The steps that fill, reclaim, measure or flush the
 * queue also need the player's context current on the thread, which their callers arrange with a
 * ContextScope. Where the registry lock and a player's lock_ are both held, the registry lock is
 * taken first.
 */
#include "AVFoundation/AVAudioPlayer.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "AVFoundation/AVAudioOutputDevice.h"
#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSRunLoop.h"

NS_IMPLEMENT_CLASS(AVAudioPlayer, NSObject)

namespace {
constexpr int kBufferCount = 4;
// How often a playing player's worker looks at its queue.
constexpr auto kServiceInterval = std::chrono::milliseconds(15);

// Makes the player's context current on the calling thread for a scope,
// leaving the process-wide current context (the effects') alone. `ok` is
// false when the context is gone (its device was closed under it); the scope
// then makes no OpenAL call possible on another context.
class ContextScope {
public:
    // previous_ is null on a thread that had no context of its own; setting null back at the end
    // makes the process-wide context apply to the thread again.
    explicit ContextScope(ALCcontext* context) : previous_(alcGetThreadContext()) {
        ok_ = context && alcSetThreadContext(context) == ALC_TRUE;
    }
    ~ContextScope() {
        if (ok_) alcSetThreadContext(previous_);
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    bool ok() const { return ok_; }

private:
    ALCcontext* previous_;
    bool ok_ = false;
};

// Every live player, for the session's interruptions.
std::recursive_mutex& registryLock() {
    // Never deleted, like the list below, so a player destroyed while the process exits still
    // finds both.
    static auto* m = new std::recursive_mutex;
    return *m;
}
std::vector<AVAudioPlayer*>& registry() {
    static auto* v = new std::vector<AVAudioPlayer*>;
    return *v;
}
// Call with registryLock held. Only pointer values are compared, so p may point to a player
// already destroyed.
bool registered(AVAudioPlayer* p) {
    auto& r = registry();
    return std::find(r.begin(), r.end(), p) != r.end();
}
}  // namespace

// The order matters: leaving the registry hides the player from interruptions, clearing the
// liveness record disarms finish callbacks still queued, and the worker must have ended before the
// OpenAL objects and the file it uses go away.
AVAudioPlayer::~AVAudioPlayer() {
    {
        std::lock_guard g(registryLock());
        std::erase(registry(), this);
    }
    {
        // Waits for a finish callback that is running right now.
        std::lock_guard g(liveness_->lock);
        liveness_->player = nullptr;
    }
    {
        std::lock_guard g(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    // lock_ is free again here; the worker needs it to return from its wait and see quit_.
    if (worker_.joinable()) worker_.join();
    if (context_) {
        {
            ContextScope scope(context_);
            if (scope.ok()) {
                alSourceStop(source_);
                // OpenAL refuses to delete a buffer still attached to a source, so the queue is
                // detached first.
                alSourcei(source_, AL_BUFFER, 0);
                alDeleteSources(1, &source_);
                alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
            }
        }
        alcDestroyContext(context_);
    }
    // Closed after the context that lives on it. A device shared with the effects is not in
    // ownDevice_ and stays open.
    if (ownDevice_) AVAudioOutputDevice::closeDevice(ownDevice_);
    if (file_) ExtAudioFileDispose(file_);
}

// Works on a local file handle and sets the members only once every check has passed, so after a
// failure the player is still uninitialised and another file can be tried.
bool AVAudioPlayer::initWithContentsOfURL(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (file_) return fail("The player is already initialised.");
    ExtAudioFileRef file = nullptr;
    if (ExtAudioFileOpenURL(path, &file) != noErr) return fail("The file \"" + path + "\" cannot be opened as audio.");
    AudioStreamBasicDescription format;
    UInt32 size = sizeof format;
    SInt64 frames = 0;
    UInt32 framesSize = sizeof frames;
    if (ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileDataFormat, &size, &format) != noErr ||
        ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileLengthFrames, &framesSize, &frames) != noErr ||
        format.mChannelsPerFrame < 1 || format.mChannelsPerFrame > 2 || format.mSampleRate < 1) {
        ExtAudioFileDispose(file);
        return fail("The file \"" + path + "\" has a layout the player cannot play.");
    }
    // The decoder delivers interleaved 16-bit samples at the file's own rate, so frame numbers
    // mean the same in the file and in the queue. A stereo frame takes 2 * 2 = 4 bytes.
    AudioStreamBasicDescription client;
    client.mSampleRate = format.mSampleRate;
    client.mFormatID = kAudioFormatLinearPCM;
    client.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    client.mChannelsPerFrame = format.mChannelsPerFrame;
    client.mBitsPerChannel = 16;
    client.mFramesPerPacket = 1;
    client.mBytesPerFrame = client.mBytesPerPacket = 2 * format.mChannelsPerFrame;
    if (ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client) != noErr) {
        ExtAudioFileDispose(file);
        return fail("The file \"" + path + "\" cannot be decoded.");
    }
    file_ = file;
    path_ = path;
    channels_ = format.mChannelsPerFrame;
    rate_ = format.mSampleRate;
    totalFrames_ = frames;
    liveness_->player = this;
    // Players hear of interruptions through the process's session.
    AVAudioSession::sharedInstance();
    std::lock_guard g(registryLock());
    // The registry does not own the player; the destructor takes the pointer out again.
    registry().push_back(this);
    return true;
}

// --- output and queue (all with lock_ held) ----------------------------------

bool AVAudioPlayer::ensureOutputLocked() {
    // A set context_ means that the source, the buffers and the worker exist too, since each
    // failure below puts it back to null.
    if (context_) return true;
    if (!file_) return false;
    ALCcontext* current = alcGetCurrentContext();
    ALCdevice* device = current ? alcGetContextsDevice(current) : nullptr;
    if (!device) {
        ownDevice_ = AVAudioOutputDevice::openDefault();
        device = ownDevice_;
        if (!device) return false;
    }
    context_ = AVAudioOutputDevice::createContext(device);
    if (!context_) {
        if (ownDevice_) AVAudioOutputDevice::closeDevice(ownDevice_);
        ownDevice_ = nullptr;
        return false;
    }
    ContextScope scope(context_);
    // Drops any older error, so that the next check speaks for alGenSources alone.
    alGetError();
    alGenSources(1, &source_);
    bool ok = alGetError() == AL_NO_ERROR;
    if (ok) {
        buffers_.resize(kBufferCount);
        alGenBuffers(kBufferCount, buffers_.data());
        if (alGetError() != AL_NO_ERROR) {
            buffers_.clear();
            alDeleteSources(1, &source_);
            ok = false;
        }
    }
    if (!ok) {
        // The scope still has this context current, so it is released before being destroyed; the
        // scope's end then puts the earlier one back.
        alcSetThreadContext(nullptr);
        alcDestroyContext(context_);
        context_ = nullptr;
        if (ownDevice_) AVAudioOutputDevice::closeDevice(ownDevice_);
        ownDevice_ = nullptr;
        return false;
    }
    // The music is not placed in space.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0, 0, 0);
    alSourcef(source_, AL_GAIN, std::max(volume_, 0.0f));
    freeBuffers_ = buffers_;
    // Started last, when all it uses is in place. It blocks on lock_ until the caller lets go, and
    // then serves the player until the destructor.
    worker_ = std::thread([this] { workerLoop(); });
    return true;
}

// Decodes into free buffers until none is left or decoding ends. decodeFrame_ is the frame wanted
// next and fileFrame_ where the decoder stands; flushes and loops move only the first, and the
// seek here brings the decoder after it.
void AVAudioPlayer::fillQueueLocked() {
    const ALenum format = channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // About a sixteenth of a second per buffer.
    const UInt32 chunk = static_cast<UInt32>(std::max(1024.0, std::ceil(rate_ / 16)));
    // At 44100 Hz a chunk is 2757 frames (2756.25 rounded up), so the four buffers hold about 250
    // ms, far more than the worker's 15 ms interval. At 8000 Hz the minimum of 1024 applies
    // instead of 500.
    pcm_.resize(static_cast<size_t>(chunk) * channels_);
    while (!freeBuffers_.empty() && !decodeEnded_) {
        if (fileFrame_ != decodeFrame_) {
            if (ExtAudioFileSeek(file_, decodeFrame_) != noErr) {
                decodeEnded_ = decodeFailed_ = true;
                break;
            }
            fileFrame_ = decodeFrame_;
        }
        AudioBufferList list;
        list.mNumberBuffers = 1;
        list.mBuffers[0].mNumberChannels = channels_;
        list.mBuffers[0].mDataByteSize = static_cast<UInt32>(pcm_.size() * sizeof(int16_t));
        list.mBuffers[0].mData = pcm_.data();
        UInt32 frames = chunk;
        if (ExtAudioFileRead(file_, &frames, &list) != noErr) {
            decodeEnded_ = decodeFailed_ = true;
            break;
        }
        if (frames == 0) {
            // The end of a pass: go round again while loops remain (a file
            // with no frames at all ends here rather than spinning).
            bool again = (numberOfLoops_ < 0 || loopsDone_ < numberOfLoops_) && decodeFrame_ > 0;
            // With numberOfLoops_ = 2 the end is met with loopsDone_ at 0, 1 and 2: twice it goes
            // round, the third time it ends, which makes three passes.
            if (!again) {
                decodeEnded_ = true;
                break;
            }
            ++loopsDone_;
            decodeFrame_ = 0;
            continue;
        }
        // Advanced before the buffer is queued, because the decoder has moved on even if OpenAL
        // then refuses the data.
        fileFrame_ += frames;
        ALuint buffer = freeBuffers_.back();
        alBufferData(buffer, format, pcm_.data(), static_cast<ALsizei>(frames * channels_ * sizeof(int16_t)),
                     static_cast<ALsizei>(rate_));
        alSourceQueueBuffers(source_, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            decodeEnded_ = decodeFailed_ = true;
            break;
        }
        // Taken off the free list only now, so a buffer that could not be queued is still counted
        // as free.
        freeBuffers_.pop_back();
        // Start frame and pass travel with the buffer, so positionLocked can tell what is heard,
        // not just what has been decoded.
        queued_.push_back({buffer, decodeFrame_, frames, loopsDone_});
        decodeFrame_ += frames;
    }
}

// OpenAL hands buffers back in the order they were queued, so the one unqueued is the front of
// queued_.
void AVAudioPlayer::reclaimLocked() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued_.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) break;
        freeBuffers_.push_back(queued_.front().buffer);
        queued_.pop_front();
    }
}

// Finds the frame being heard, which lags behind decodeFrame_ by what is still queued. With an
// empty queue the two are the same.
AVAudioPlayer::Position AVAudioPlayer::positionLocked() const {
    if (queued_.empty()) return {decodeFrame_, loopsDone_};
    ALint state = AL_INITIAL, offset = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    if (state == AL_STOPPED) {
        // Ran dry: everything queued has played.
        const Queued& last = queued_.back();
        return {last.startFrame + last.frames, last.loopsDone};
    }
    // The offset counts from the head of the queue, processed buffers included.
    int64_t rest = std::max<ALint>(offset, 0);
    for (const Queued& q : queued_) {
        // With a head entry of 2757 frames from 97243 in pass 0 and a next one from 0 in pass 1,
        // an offset of 3000 leaves 243 after the head: frame 243 of pass 1.
        if (rest < q.frames) return {q.startFrame + rest, q.loopsDone};
        rest -= q.frames;
    }
    const Queued& last = queued_.back();
    return {last.startFrame + last.frames, last.loopsDone};
}

// Empties the queue and sets decoding back from its read-ahead to `keep`. fileFrame_ is left
// alone, so the next fill seeks if the decoder stands elsewhere.
void AVAudioPlayer::flushLocked(const Position& keep) {
    // The source has to be stopped first: OpenAL does not let the buffer of a playing or paused
    // source be changed.
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);  // unqueues everything
    alGetError();
    queued_.clear();
    freeBuffers_ = buffers_;
    decodeFrame_ = keep.frame;
    loopsDone_ = keep.loopsDone;
    decodeEnded_ = false;
    decodeFailed_ = false;
    prepared_ = false;
}

bool AVAudioPlayer::prepareLocked() {
    if (!ensureOutputLocked()) return false;
    if (prepared_) return true;
    ContextScope scope(context_);
    if (!scope.ok()) return false;
    fillQueueLocked();
    // Set even when the fill queued nothing; play() looks at queued_ itself.
    prepared_ = true;
    return true;
}

// --- the worker ----------------------------------------------------------------

void AVAudioPlayer::serviceLocked() {
    ContextScope scope(context_);
    if (!scope.ok()) {
        // With the context gone, playing simply ends and no finish callback is posted.
        playing_ = false;
        return;
    }
    // Reclaiming comes first because filling can only use buffers that are free.
    reclaimLocked();
    fillQueueLocked();
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    if (!queued_.empty()) {
        alSourcePlay(source_);  // the queue ran dry before it was refilled
        return;
    }
    if (!decodeEnded_) return;
    // The last pass has played out: back to the start, as the platform does.
    const bool successfully = !decodeFailed_;
    playing_ = false;
    // The flush clears decodeFailed_, which is why the outcome was read before it. Frame 0 with no
    // loops done lets the next play() run through all passes again.
    flushLocked({0, 0});
    postFinished(successfully);
}

// Holds lock_ except while waiting. Why a wait ended does not matter, as quit_ and playing_ are
// looked at anew each time round.
void AVAudioPlayer::workerLoop() {
    std::unique_lock l(lock_);
    while (!quit_) {
        if (playing_) {
            serviceLocked();
            wake_.wait_for(l, kServiceInterval);
        } else {
            wake_.wait(l);
        }
    }
}

void AVAudioPlayer::postFinished(bool successfully) {
    // The block holds the shared record, not the player, which may be destroyed before the run
    // loop gets here. The worker still holds lock_ now, so calling the delegate directly would
    // deadlock as soon as it used the player.
    std::shared_ptr<Liveness> liveness = liveness_;
    NSRunLoop::mainRunLoop()->perform([liveness, successfully] {
        // Held during the delegate call so that another thread cannot destroy the player
        // meanwhile; being recursive, it still lets the delegate release the player itself.
        std::lock_guard g(liveness->lock);
        AVAudioPlayer* player = liveness->player;
        if (!player) return;
        if (AVAudioPlayerDelegate* d = player->delegate()) d->audioPlayerDidFinishPlaying(player, successfully);
    });
}

// --- the player's interface --------------------------------------------------

bool AVAudioPlayer::prepareToPlay() {
    std::lock_guard g(lock_);
    return prepareLocked();
}

bool AVAudioPlayer::play() {
    {
        std::lock_guard g(lock_);
        // A player started again during an interruption loses its mark, so its delegate is not
        // told of the end.
        interrupted_ = false;
        if (playing_) return true;
        if (!prepareLocked()) return false;
        ContextScope scope(context_);
        // Nothing can be queued when, for example, the position is at the end of the last pass.
        if (!scope.ok() || queued_.empty()) return false;
        alSourcePlay(source_);
        if (alGetError() != AL_NO_ERROR) return false;
        playing_ = true;
    }
    wake_.notify_all();
    return true;
}

// The source keeps its buffers and prepared_ stays set, so play() goes on at the same sample
// without decoding again. The worker falls into its untimed wait at its next wake-up.
void AVAudioPlayer::pause() {
    std::lock_guard g(lock_);
    if (!playing_) return;
    playing_ = false;
    ContextScope scope(context_);
    if (scope.ok()) alSourcePause(source_);
}

void AVAudioPlayer::stop() {
    std::lock_guard g(lock_);
    playing_ = false;
    if (!prepared_) return;
    ContextScope scope(context_);
    if (!scope.ok()) return;
    // The position is worked out before the flush discards the queue it is read from.
    flushLocked(positionLocked());
}

bool AVAudioPlayer::isPlaying() const {
    std::lock_guard g(lock_);
    return playing_;
}

double AVAudioPlayer::currentTime() const {
    std::lock_guard g(lock_);
    if (rate_ <= 0) return 0;
    // Nothing is queued in this state, so the next frame to decode is the position.
    if (!prepared_) return static_cast<double>(decodeFrame_) / rate_;
    ContextScope scope(context_);
    if (!scope.ok()) return static_cast<double>(decodeFrame_) / rate_;
    return static_cast<double>(positionLocked().frame) / rate_;
}

void AVAudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard g(lock_);
    if (!file_) return;
    // Times before the start become 0 and times past the end become totalFrames_: 1.5 s at 44100
    // Hz is frame 66150, or 60000 in a file of that length.
    int64_t frame = static_cast<int64_t>(std::llround(std::max(seconds, 0.0) * rate_));
    frame = std::min(frame, totalFrames_);
    const bool wasPlaying = playing_;
    if (!prepared_) {
        // Moving the number is enough, as the next fill seeks to it; decodeEnded_ must be cleared
        // or that fill would do nothing.
        decodeFrame_ = frame;
        decodeEnded_ = false;
        return;
    }
    ContextScope scope(context_);
    if (!scope.ok()) return;
    flushLocked({frame, loopsDone_});
    // The flush stopped the source, so a playing player is refilled and restarted here. A paused
    // one stays unprepared until play() fills from the new frame.
    if (wasPlaying) {
        fillQueueLocked();
        prepared_ = true;
        if (queued_.empty()) {
            playing_ = false;
        } else {
            alSourcePlay(source_);
        }
    }
}

double AVAudioPlayer::duration() const {
    std::lock_guard g(lock_);
    // rate_ is 0 until a file has been opened, and the duration is then 0.
    return rate_ > 0 ? static_cast<double>(totalFrames_) / rate_ : 0;
}

int AVAudioPlayer::numberOfLoops() const {
    std::lock_guard g(lock_);
    return numberOfLoops_;
}

void AVAudioPlayer::setNumberOfLoops(int loops) {
    std::lock_guard g(lock_);
    // fillQueueLocked reads the count when the decoder reaches the end of a pass.
    numberOfLoops_ = loops;
}

float AVAudioPlayer::volume() const {
    std::lock_guard g(lock_);
    return volume_;
}

void AVAudioPlayer::setVolume(float volume) {
    std::lock_guard g(lock_);
    volume_ = volume;
    // Before there is an output the value is only kept; ensureOutputLocked applies it to the new
    // source. A negative volume is stored as given but plays as gain 0.
    if (!context_) return;
    ContextScope scope(context_);
    if (scope.ok()) alSourcef(source_, AL_GAIN, std::max(volume, 0.0f));
}

// --- interruptions -------------------------------------------------------------

void AVAudioPlayer::_sessionInterruptionBegan() {
    // A destructor needs this lock to leave the list, so each player stays alive during the loop.
    std::lock_guard r(registryLock());
    for (AVAudioPlayer* p : registry()) {
        std::lock_guard g(p->lock_);
        // Players that were not playing get no mark, and their delegates hear nothing of this
        // interruption.
        if (!p->playing_) continue;
        p->playing_ = false;
        p->interrupted_ = true;
        ContextScope scope(p->context_);
        if (scope.ok()) alSourcePause(p->source_);
    }
}

void AVAudioPlayer::_notifyInterruption(bool began) {
    // Held across the calls so that no player is destroyed on another thread
    // while its delegate hears of it; recursive for players released by a
    // delegate on this thread.
    std::lock_guard r(registryLock());
    // A copy, because a delegate may release players and so change the registry during the loop;
    // the check below skips those already gone.
    const std::vector<AVAudioPlayer*> players = registry();
    for (AVAudioPlayer* p : players) {
        if (!registered(p)) continue;
        bool interrupted;
        {
            std::lock_guard g(p->lock_);
            interrupted = p->interrupted_;
            if (!began) p->interrupted_ = false;
        }
        // lock_ is released by now: it is not recursive, and a delegate that calls play() or
        // pause() takes it again.
        if (!interrupted) continue;
        if (AVAudioPlayerDelegate* d = p->delegate()) {
            if (began)
                d->audioPlayerBeginInterruption(p);
            else
                d->audioPlayerEndInterruption(p);
        }
    }
}
