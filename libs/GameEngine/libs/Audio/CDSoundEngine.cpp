/*
 * Plays short sounds from a table of OpenAL buffers, indexed by sound id, on a fixed pool of
 * OpenAL sources. init opens the device and creates both; loads then fill buffers, and playSound
 * takes a source from a group, attaches the buffer and starts it. Groups divide the pool into
 * runs, and a source reserved through soundSourceForSound is locked out of the rotation.
 * _mutexBufferLoad guards the buffer table, and each source records its attached buffer so that
 * unloading can detach it first.
 */
#include "CDSoundEngine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "AVFoundation/AVAudioOutputDevice.h"
#include "CDAsynchBufferLoader.h"
#include "CDBufferLoadRequest.h"
#include "CDOpenALSupport.h"
#include "CDOperationQueues.h"
#include "CDSoundSource.h"
#include "CDUtilities.h"
#include "Foundation/NSLock.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"

NS_IMPLEMENT_CLASS(CDSoundEngine, NSObject)

namespace {
// Engine-wide: the mixer rate for the next set-up.
std::atomic<bool> g_mixerRateSet{false};
std::atomic<float> g_mixerSampleRate{0.0f};

// Asking about an unknown source also leaves an OpenAL error pending, so callers that test for
// errors afterwards clear it first.
ALint sourceState(ALuint source) {
    ALint state = AL_STOPPED;  // what an unknown source answers
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

void postBadContext() {
    NSNotificationCenter::defaultCenter()->postNotificationName(kCDN_BadAlContext, nullptr);
}
}  // namespace

void CDSoundEngine::setMixerSampleRate(float sampleRate) {
    // The rate is stored before the flag, so a thread that sees the flag set also sees the rate.
    // An engine already running is not changed.
    g_mixerSampleRate = sampleRate;
    g_mixerRateSet = true;
}

// Answers true even when OpenAL could not be set up; functioning_ tells the two cases apart. The
// buffer table is sized before _initOpenAL because that call fills its slots.
bool CDSoundEngine::init() {
    if (!super::init()) return false;
    asynchLoadProgress_ = 0.0f;
    bufferTotal_ = CD_BUFFERS_START;
    _buffers.assign(static_cast<size_t>(bufferTotal_), bufferInfo{});
    if (_initOpenAL()) {
        // Until groups are defined, group 0 holds the whole pool.
        int total = sourceTotal_;
        _redefineSourceGroups(&total, 1);
        functioning_ = true;
        ALfloat gain = 1.0f;
        alGetListenerf(AL_GAIN, &gain);
        _preMuteGain = gain;
        mute_ = false;
        enabled_ = true;
        _testGetGain();
    } else {
        functioning_ = false;
    }
    return true;
}

// Tears down in dependency order: sounds stop, sources go before the buffers they may hold, and
// the context goes before its device.
CDSoundEngine::~CDSoundEngine() {
    // Sources that outlive the engine must not call back into it.
    for (CDSoundSource* source : _liveSoundSources) source->_engine = nullptr;
    if (!context) return;
    // Work on this engine's own context, whichever is current now (an
    // interruption may have left none).
    ALCcontext* previous = alcGetCurrentContext();
    // OpenAL calls act on the current context, so without this the deletions below would hit
    // another context or none.
    if (previous != context) alcMakeContextCurrent(context);
    stopAllSounds();
    _sourceGroups.clear();
    for (int i = 0; i < sourceTotal_; ++i) {
        // OpenAL refuses to delete a buffer that is still attached to a source, so each source
        // lets go first.
        alSourcei(_sources[static_cast<size_t>(i)].sourceId, AL_BUFFER, 0);
        alDeleteSources(1, &_sources[static_cast<size_t>(i)].sourceId);
    }
    for (auto& b : _buffers)
        if (b.bufferId) alDeleteBuffers(1, &b.bufferId);
    _buffers.clear();
    alGetError();
    // Puts back the context that was current before, or none if it was this one, so that the
    // context is not destroyed while current.
    alcMakeContextCurrent(previous != context ? previous : nullptr);
    // The device is known only through the context, so it has to be fetched before the context is
    // destroyed.
    ALCdevice* device = alcGetContextsDevice(context);
    alcDestroyContext(context);
    if (device) AVAudioOutputDevice::closeDevice(device);
    context = nullptr;
}

// --- OpenAL set-up -------------------------------------------------------------

bool CDSoundEngine::_initOpenAL() {
    sourceTotal_ = 0;
    if (!g_mixerRateSet) g_mixerSampleRate = 44100.0f;
    // The rate is requested before the device is opened and the context created.
    CDSetMixerOutputRate(g_mixerSampleRate);
    ALCdevice* device = AVAudioOutputDevice::openDefault();
    if (!device) return false;
    context = AVAudioOutputDevice::createContext(device);
    if (!context) {
        // Without a context nothing can play: not functioning.
        AVAudioOutputDevice::closeDevice(device);
        return false;
    }
    alcMakeContextCurrent(context);
    // Buffers and sources can be created only once the context is current.
    _generateBuffers(0, bufferTotal_ - 1);
    _generateSources();
    alGetError();
    return true;
}

// Both indexes are inclusive. Each slot gets its own OpenAL buffer, and one that fails does not
// stop the rest.
void CDSoundEngine::_generateBuffers(int startIndex, int endIndex) {
    if (_buffers.empty()) return;
    // Without this a stale error would mark the first slot as failed.
    alGetError();
    for (int i = startIndex; i <= endIndex; ++i) {
        bufferInfo& b = _buffers[static_cast<size_t>(i)];
        alGenBuffers(1, &b.bufferId);
        b.bufferData = nullptr;
        b.bufferState = alGetError() != AL_NO_ERROR ? CD_BS_FAILED : CD_BS_EMPTY;
        // Id 0 stands for no buffer. unloadBuffer then skips the deletion and simply tries to
        // create one, so a later load can still recover the slot.
        if (b.bufferState == CD_BS_FAILED) b.bufferId = 0;
    }
}

// Creates sources until the limit is reached or OpenAL gives no more. sourceTotal_ serves as both
// the next index and the count, so the working sources are those from 0 to sourceTotal_ - 1.
void CDSoundEngine::_generateSources() {
    _sources.assign(CD_SOURCE_LIMIT, sourceInfo{});
    sourceTotal_ = 0;
    alGetError();
    while (sourceTotal_ < CD_SOURCE_LIMIT) {
        sourceInfo& s = _sources[static_cast<size_t>(sourceTotal_)];
        alGenSources(1, &s.sourceId);
        if (alGetError() != AL_NO_ERROR) {
            s.sourceId = 0;
            break;
        }
        // Proves that the new source accepts calls. One that does not is deleted and ends the pool
        // there.
        alSourcei(s.sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &s.sourceId);
            s.sourceId = 0;
            alGetError();
            break;
        }
        s.usable = true;
        ++sourceTotal_;
    }
    for (int i = sourceTotal_; i < CD_SOURCE_LIMIT; ++i) _sources[static_cast<size_t>(i)].usable = false;
}

// Finds out whether the gain of a source can be read back, by writing 0.7 and comparing. Source 0
// keeps that gain, which does no harm because playSound sets the gain on every play.
void CDSoundEngine::_testGetGain() {
    if (sourceTotal_ < 1) return;
    ALuint source = _sources[0].sourceId;
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    // Starting from 0 makes a query that writes nothing count as not working.
    ALfloat gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    getGainWorks_ = gain == 0.7f;
    alGetError();
}

// --- source groups -------------------------------------------------------------

bool CDSoundEngine::_redefineSourceGroups(const int* definitions, int total) {
    // A null pointer is accepted with a total of 0, since an empty vector may have null data.
    if (total < 0 || (total > 0 && !definitions)) return false;
    // The old groups go together with their flags, so enabled and non-interruptible settings have
    // to be made again after a redefinition.
    if (!_sourceGroups.empty()) {
        stopAllSounds();
        _sourceGroups.clear();
    }
    try {
        _sourceGroups.resize(static_cast<size_t>(total));
    } catch (const std::bad_alloc&) {
        // With a total of 0 the range checks turn down every group id, so nothing indexes the
        // empty list.
        _sourceGroupTotal = 0;
        return false;
    }
    _sourceGroupTotal = total;
    int first = 0;
    for (int g = 0; g < total; ++g) {
        sourceGroup& group = _sourceGroups[static_cast<size_t>(g)];
        // Groups cover consecutive runs of the pool from index 0; a group
        // asking for more than is left gets what is left.
        const int size = std::clamp(definitions[g], 0, sourceTotal_ - first);
        // With 32 sources, definitions of 8 and 30 give groups of 8 and 24, covering indexes 0 to
        // 7 and 8 to 31. A negative size counts as 0.
        group.totalSources = size;
        group.sourceStatuses.resize(static_cast<size_t>(size));
        // An entry holds the pool index shifted left by one, with the low bit as its lock: source
        // 5 is stored as 10, and as 11 while locked.
        for (int i = 0; i < size; ++i) group.sourceStatuses[static_cast<size_t>(i)] = (first + i) << 1;
        first += size;
    }
    return true;
}

bool CDSoundEngine::defineSourceGroups(const int* definitions, int total) {
    return _redefineSourceGroups(definitions, total);
}

bool CDSoundEngine::defineSourceGroups(const std::vector<int>& definitions) {
    return _redefineSourceGroups(definitions.data(), static_cast<int>(definitions.size()));
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (sourceGroupId < 0 || sourceGroupId >= _sourceGroupTotal) return;
    _sourceGroups[static_cast<size_t>(sourceGroupId)].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (sourceGroupId < 0 || sourceGroupId >= _sourceGroupTotal) return;
    _sourceGroups[static_cast<size_t>(sourceGroupId)].enabled = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= _sourceGroupTotal) return false;
    return _sourceGroups[static_cast<size_t>(sourceGroupId)].enabled;
}

// The answer is a position inside the group, where the next search begins, and not an index into
// the pool. An unknown group gives -1.
int CDSoundEngine::_sourceGroupStartIndex(int sourceGroupId) const {
    if (sourceGroupId < 0 || sourceGroupId >= _sourceGroupTotal) return -1;
    return _sourceGroups[static_cast<size_t>(sourceGroupId)].startIndex;
}

// Picks sources in rotation, visiting each entry of the group at most once. In a group of 4 with
// startIndex 3 and entry 3 locked, the search wraps to entry 0, returns its pool index and leaves
// startIndex at 1. If every entry is skipped, startIndex stays put.
int CDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= _sourceGroupTotal) return static_cast<int>(CDSourceUnavailable);
    sourceGroup& group = _sourceGroups[static_cast<size_t>(sourceGroupId)];
    const int total = group.totalSources;
    if (total <= 0) return static_cast<int>(CDSourceUnavailable);
    int pos = group.startIndex;
    for (int visited = 0; visited < total; ++visited) {
        group.currentIndex = pos;
        const int entry = group.sourceStatuses[static_cast<size_t>(pos)];
        const int index = entry >> 1;
        bool skip = (entry & 1) != 0;
        // Only a non-interruptible group passes over playing sources. In other groups a playing
        // source may be handed out, and its sound is cut off.
        if (!skip && group.nonInterruptible)
            skip = sourceState(_sources[static_cast<size_t>(index)].sourceId) == AL_PLAYING;
        if (!skip) {
            group.startIndex = pos + 1 >= total ? 0 : pos + 1;
            return index;
        }
        pos = pos + 1 >= total ? 0 : pos + 1;
    }
    return static_cast<int>(CDSourceUnavailable);
}

// Sets or clears the low bit and keeps the index: 10 becomes 11 and back. Groups never share a
// source, so the first match is the only one; an index outside the groups changes nothing.
void CDSoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (auto& group : _sourceGroups) {
        for (int& entry : group.sourceStatuses) {
            if ((entry >> 1) != sourceIndex) continue;
            entry = lock ? (entry | 1) : (entry & ~1);
            return;
        }
    }
}

// --- plays -----------------------------------------------------------------------

ALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
    // The two failure values differ: CDPlayRefused means the play was not allowed or the sound is
    // not loaded, CDSourceUnavailable that no source was free or OpenAL did not start it.
    if (!enabled_ || !functioning_) return CDPlayRefused;
    ALenum error;
    ALuint source;
    {
        // Held from the buffer check until the source plays, so that another thread cannot unload
        // or replace the buffer in between.
        std::lock_guard g(_mutexBufferLoad);
        if (!validBufferLocked(soundId)) return CDPlayRefused;
        if (sourceGroupId >= 0 && sourceGroupId < _sourceGroupTotal &&
            _sourceGroups[static_cast<size_t>(sourceGroupId)].enabled)
            return CDPlayRefused;
        const int index = _getSourceIndexForSourceGroup(sourceGroupId);
        if (index == static_cast<int>(CDSourceUnavailable)) return CDSourceUnavailable;

        sourceInfo& record = _sources[static_cast<size_t>(index)];
        source = record.sourceId;
        const ALuint buffer = _buffers[static_cast<size_t>(soundId)].bufferId;
        alGetError();
        // OpenAL does not let the buffer of a playing source be changed.
        if (sourceState(source) == AL_PLAYING) alSourceStop(source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(source, AL_PITCH, pitch);
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(source, AL_GAIN, gain);
        // Pan is the x coordinate of the source. OpenAL does not position stereo buffers, so it is
        // heard on mono sounds only.
        const ALfloat position[3] = {pan, 0.0f, 0.0f};
        alSourcefv(source, AL_POSITION, position);
        // Errors from the settings above are dropped here, so the result speaks for the start
        // alone.
        alGetError();
        alSourcePlay(source);
        error = alGetError();
        lastErrorCode_ = error;
        // unloadBuffer looks for this id to find the sources it must detach.
        if (error == AL_NO_ERROR) record.attachedBufferId = buffer;
    }
    if (error == AL_NO_ERROR) return source;
    // Posted after the lock is released, because observers run inside this call and may use the
    // engine or wait for another thread that does.
    if (!alcGetCurrentContext()) postBadContext();
    return CDSourceUnavailable;
}

// Takes the source name that playSound returned, not a sound id. If that source has since been
// given to a later sound, the later sound is what stops. An unknown name only raises an error,
// which is cleared here.
void CDSoundEngine::stopSound(ALuint sourceId) {
    if (!functioning_) return;
    alSourceStop(sourceId);
    alGetError();
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_ || sourceGroupId < 0 || sourceGroupId >= _sourceGroupTotal) return;
    // The shift drops the lock bit, so reserved sources in the group are stopped as well.
    for (int entry : _sourceGroups[static_cast<size_t>(sourceGroupId)].sourceStatuses)
        alSourceStop(_sources[static_cast<size_t>(entry >> 1)].sourceId);
    alGetError();
}

// Walks the pool rather than the groups, so sources outside every group stop too. Without a
// working engine the pool is empty and the loop does nothing.
void CDSoundEngine::stopAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) alSourceStop(_sources[static_cast<size_t>(i)].sourceId);
    alGetError();
}

// --- buffers -----------------------------------------------------------------------

bool CDSoundEngine::validBufferLocked(int soundId) const {
    // The caller must hold _mutexBufferLoad, as a load may be growing the table. The range tests
    // come first and protect the index.
    return soundId >= 0 && soundId < bufferTotal_ && _buffers[static_cast<size_t>(soundId)].bufferState == CD_BS_LOADED;
}

bool CDSoundEngine::validateBufferId(int soundId) {
    std::lock_guard g(_mutexBufferLoad);
    return validBufferLocked(soundId);
}

int CDSoundEngine::bufferTotal() const {
    std::lock_guard g(_mutexBufferLoad);
    return bufferTotal_;
}

// Returns a copy, because a reference would dangle once a load grows the table. An id out of range
// gives a record marked failed.
bufferInfo CDSoundEngine::bufferRecord(int soundId) {
    std::lock_guard g(_mutexBufferLoad);
    if (soundId < 0 || soundId >= bufferTotal_) return bufferInfo{0, CD_BS_FAILED, nullptr, 0, 0, 0};
    return _buffers[static_cast<size_t>(soundId)];
}

// The factor is the number of frames per byte. A 16-bit stereo sound of 88200 bytes at 44100 Hz
// gives 88200 / 44100 * 0.25 = 0.5 seconds. A sound that is not loaded gives -1, an unknown format
// 0.
float CDSoundEngine::bufferDurationInSeconds(int soundId) {
    std::lock_guard g(_mutexBufferLoad);
    if (!validBufferLocked(soundId)) return -1.0f;
    const bufferInfo& b = _buffers[static_cast<size_t>(soundId)];
    float factor = 0.0f;
    switch (b.format) {
    case AL_FORMAT_MONO8: factor = 1.0f; break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8: factor = 0.5f; break;
    case AL_FORMAT_STEREO16: factor = 0.25f; break;
    default: break;
    }
    if (b.frequencyInHertz == 0) return 0.0f;
    return static_cast<float>(b.sizeInBytes) / static_cast<float>(b.frequencyInHertz) * factor;
}

// A size of -1 means not loaded.
ALsizei CDSoundEngine::bufferSizeInBytes(int soundId) {
    std::lock_guard g(_mutexBufferLoad);
    return validBufferLocked(soundId) ? _buffers[static_cast<size_t>(soundId)].sizeInBytes : -1;
}

ALsizei CDSoundEngine::bufferFrequencyInHertz(int soundId) {
    std::lock_guard g(_mutexBufferLoad);
    return validBufferLocked(soundId) ? _buffers[static_cast<size_t>(soundId)].frequencyInHertz : -1;
}

// The file is read and decoded before the lock is taken, so plays on other threads do not wait for
// the disk.
bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    ALsizei size = 0, frequency = 0;
    ALenum format = 0;
    std::error_code ec;
    void* data = nullptr;
    // A sound that cannot be had is named, never just silent; its record is marked failed below.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        NSLog("CDSoundEngine: the sound %s is missing", filePath);
    else if (!(data = CDReadAudioFileData(path, &size, &format, &frequency)))
        NSLog("CDSoundEngine: the sound %s is damaged: it cannot be decoded", filePath);
    // Called even with null data, since that is what marks the record as failed.
    const bool result = loadBufferFromData(soundId, data, format, size, frequency);
    // alBufferData has copied the samples, so the block can go; freeing null is allowed.
    std::free(data);
    return result;
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq) {
    std::lock_guard g(_mutexBufferLoad);
    if (!functioning_ || soundId < 0) return false;
    if (soundId >= bufferTotal_) {
        // The smallest multiple of the increment that takes the id in.
        const int increment = ((soundId - bufferTotal_) / CD_BUFFERS_INCREMENT + 1) * CD_BUFFERS_INCREMENT;
        // With 100 slots and an increment of 50, ids 100 to 149 would add 50 slots and id 150
        // would add 100.
        try {
            _buffers.resize(static_cast<size_t>(bufferTotal_ + increment));
        } catch (const std::bad_alloc&) {
            return false;
        }
        // The total is raised only after the resize has succeeded, so running out of memory leaves
        // the table and its count as they were.
        const int first = bufferTotal_;
        bufferTotal_ += increment;
        _generateBuffers(first, bufferTotal_ - 1);
    }
    bufferInfo& record = _buffers[static_cast<size_t>(soundId)];
    if (!soundData) {
        record.bufferState = CD_BS_FAILED;
        return false;
    }
    // A loaded or failed slot is first given a fresh buffer, because sources may still hold the
    // old one. If that fails, the load fails too.
    if (record.bufferState != CD_BS_EMPTY && !unloadBuffer(soundId)) return false;
    alGetError();  // a stale error is not this load's
    alBufferData(record.bufferId, format, soundData, size, freq);
    const ALenum error = alGetError();
    lastErrorCode_ = error;
    if (error != AL_NO_ERROR) {
        record.bufferState = CD_BS_FAILED;
        return false;
    }
    // The record is filled in only after OpenAL has taken the data, so a loaded state goes with
    // matching sizes.
    record.format = format;
    record.sizeInBytes = size;
    record.frequencyInHertz = freq;
    record.bufferState = CD_BS_LOADED;
    return true;
}

// Detaches, deletes and recreates the buffer, so the slot ends up empty but ready for a load.
// loadBufferFromData calls this while holding the same mutex, which therefore has to be recursive.
bool CDSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard g(_mutexBufferLoad);
    if (soundId < 0 || soundId >= bufferTotal_) return false;
    bufferInfo& record = _buffers[static_cast<size_t>(soundId)];
    const ALuint buffer = record.bufferId;
    if (buffer) {
        // Every source in the pool that holds the buffer must let go, or OpenAL would refuse the
        // deletion. The link is cleared only when detaching worked, so a later try finds the
        // source again.
        for (int i = 0; i < sourceTotal_; ++i) {
            sourceInfo& s = _sources[static_cast<size_t>(i)];
            if (s.attachedBufferId != buffer) continue;
            alSourceStop(s.sourceId);
            alSourcei(s.sourceId, AL_BUFFER, 0);
            const ALenum error = alGetError();
            if (error == AL_NO_ERROR)
                s.attachedBufferId = 0;
            else
                lastErrorCode_ = error;
        }
        alDeleteBuffers(1, &record.bufferId);
        // The record keeps its buffer id after a failed deletion, so the next unload can try to
        // delete it again.
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            lastErrorCode_ = error;
            record.bufferState = CD_BS_FAILED;
            return false;
        }
    }
    record.bufferId = 0;
    alGenBuffers(1, &record.bufferId);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        lastErrorCode_ = error;
        record.bufferId = 0;
        record.bufferState = CD_BS_FAILED;
        return false;
    }
    record.bufferState = CD_BS_EMPTY;
    return true;
}

// --- reserved sources ------------------------------------------------------------------

CDSoundSource* CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    const int index = _getSourceIndexForSourceGroup(sourceGroupId);
    if (index == static_cast<int>(CDSourceUnavailable)) return nullptr;
    auto* source = new CDSoundSource();
    source->init(_sources[static_cast<size_t>(index)].sourceId, index, this);
    // Listed so that the engine's destructor can cut the back pointer of a source that outlives
    // it.
    _liveSoundSources.push_back(source);
    // Locked before the attach, so a failed attach gives the source back in the same way as an
    // ordinary release.
    _lockSource(index, true);
    if (!_soundSourceAttachToBuffer(source, soundId)) {
        source->release();  // unlocks the index
        return nullptr;
    }
    // A pooled source still carries the settings of its last play, so a reserved one begins from
    // neutral values.
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    // The caller gets no ownership and has to retain the object to keep it, and with it the
    // reservation.
    return NSAutorelease(source);
}

// Undoes a reservation: the object leaves the live list, so the destructor will not touch it, and
// its pool source returns to the rotation.
void CDSoundEngine::_soundSourcePreRelease(CDSoundSource* soundSource) {
    if (!soundSource) return;
    std::erase(_liveSoundSources, soundSource);
    _lockSource(soundSource->_sourceIndex, false);
}

// The id only has to lie inside the table; whether the sound is loaded is not checked here.
bool CDSoundEngine::_soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId) {
    std::lock_guard g(_mutexBufferLoad);
    // An id outside the table names no buffer at all.
    if (!soundSource || soundId < 0 || soundId >= bufferTotal_) return false;
    const ALuint source = soundSource->_sourceId;
    // The source has to stop before its buffer can be exchanged.
    if (sourceState(source) == AL_PLAYING) alSourceStop(source);
    alGetError();
    const ALuint buffer = _buffers[static_cast<size_t>(soundId)].bufferId;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        lastErrorCode_ = error;
        return false;
    }
    // Recorded for unloadBuffer, as in playSound, but only once OpenAL has accepted the buffer.
    _sources[static_cast<size_t>(soundSource->_sourceIndex)].attachedBufferId = buffer;
    soundSource->_soundId = soundId;
    return true;
}

// --- asynchronous loads ------------------------------------------------------------------

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<Ref<CDBufferLoadRequest>>& loadRequests) {
    NSSynchronized guard(this);
    // Reset before the loader is queued, so the new batch does not start out showing the progress
    // of the last one.
    asynchLoadProgress_ = 0.0f;
    Ref<CDAsynchBufferLoader> loader = Ref<CDAsynchBufferLoader>::adopt(new CDAsynchBufferLoader());
    loader->init(loadRequests, this);
    CDAddOperationToNewQueue(loader);
}

// --- gain, mute, enable -------------------------------------------------------------------

void CDSoundEngine::setMasterGain(float gain) {
    // While muted the new gain is only remembered, and unmuting applies it.
    if (mute_ || !functioning_) {
        _preMuteGain = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
    lastErrorCode_ = alGetError();
}

float CDSoundEngine::masterGain() {
    if (mute_ || !functioning_) return _preMuteGain;
    // Serves as the answer if the query fails and writes nothing.
    ALfloat gain = _preMuteGain;
    alGetListenerf(AL_GAIN, &gain);
    lastErrorCode_ = alGetError();
    return gain;
}

void CDSoundEngine::setMute(bool mute) {
    if (mute == mute_) return;
    if (mute) {
        // Must be read before mute_ is set, since masterGain would then return the old stored
        // value instead of the listener's gain.
        _preMuteGain = masterGain();
        mute_ = true;
        if (functioning_) {
            alListenerf(AL_GAIN, 0.0f);
            lastErrorCode_ = alGetError();
        }
    } else {
        // Cleared first, because setMasterGain only stores the value while mute_ is set. Muting at
        // 0.8, setting 0.5 and unmuting gives a listener gain of 0.5.
        mute_ = false;
        setMasterGain(_preMuteGain);
    }
}

void CDSoundEngine::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Enabling again does not restart what was stopped here. Loading stays possible while
    // disabled; only playSound looks at this switch.
    if (!enabled_) stopAllSounds();
}
