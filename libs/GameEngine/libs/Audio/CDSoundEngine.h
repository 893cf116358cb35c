#pragma once
// The effects engine: owns the OpenAL device and context, a pool of at most
// 32 sources partitioned into source groups from which plays take a source
// round-robin, and a growable table of buffers addressed by sound id.
//
// Everything but buffer loading runs on the main thread. Loading (which may
// run on an operation-queue thread) and every read or change of the buffer
// table take the buffer lock, so a load that grows the table cannot pull it
// from under a play.
#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "CDAudioInterruptProtocol.h"
#include "CDConfig.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CDSoundSource;
class CDBufferLoadRequest;

// One record per sound id.
struct bufferInfo {
    ALuint bufferId = 0;
    int bufferState = CD_BS_EMPTY;
    void* bufferData = nullptr;  // kept null: OpenAL holds its own copy
    ALenum format = 0;
    ALsizei sizeInBytes = 0;
    ALsizei frequencyInHertz = 0;
};

// One record per pool source.
struct sourceInfo {
    bool usable = false;
    ALuint sourceId = 0;
    ALuint attachedBufferId = 0;
};

// A run of the pool. Each entry is the engine source index << 1, with bit 0
// set while a CDSoundSource reserves that source.
struct sourceGroup {
    int startIndex = 0;
    int currentIndex = 0;
    int totalSources = 0;
    bool enabled = false;  // set: the group refuses plays
    bool nonInterruptible = false;
    std::vector<int> sourceStatuses;
};

class CDSoundEngine : public NSObject, public CDAudioInterruptProtocol {
    NS_CLASS(CDSoundEngine, NSObject)

    ~CDSoundEngine() override;
    bool init() override;

    // Takes effect at the next engine's OpenAL set-up.
    static void setMixerSampleRate(float sampleRate);

    // --- plays -------------------------------------------------------------
    // Answers the OpenAL source id, CDPlayRefused or CDSourceUnavailable.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(ALuint sourceId);
    void stopSourceGroup(int sourceGroupId);
    void stopAllSounds();

    // --- source groups -----------------------------------------------------
    // Sizes beyond the pool are clamped: groups are laid out in order and a
    // group gets at most what is left of the pool (negative sizes count as 0).
    bool defineSourceGroups(const int* definitions, int total);
    bool defineSourceGroups(const std::vector<int>& definitions);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // true sets the group's refusing flag (and stops the group); false clears it.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    // The refusing flag.
    bool sourceGroupEnabled(int sourceGroupId);

    // --- buffers -------------------------------------------------------------
    bool loadBuffer(int soundId, const std::string& filePath);
    // The caller keeps the data.
    bool loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId);
    float bufferDurationInSeconds(int soundId);
    ALsizei bufferSizeInBytes(int soundId);
    ALsizei bufferFrequencyInHertz(int soundId);
    // Records of the table, for inspection (a copy, taken under the lock).
    bufferInfo bufferRecord(int soundId);
    int bufferTotal() const;

    // A reserved source (autoreleased), or nullptr.
    CDSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    // Loads the requests on an operation queue of their own (see CDAsynchBufferLoader).
    void loadBuffersAsynchronously(const std::vector<Ref<CDBufferLoadRequest>>& loadRequests);

    // --- gain, mute, enable ------------------------------------------------
    void setMasterGain(float gain);
    float masterGain();
    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    bool functioning() const { return functioning_; }
    bool getGainWorks() const { return getGainWorks_; }
    ALenum lastErrorCode() const { return lastErrorCode_; }
    int sourceTotal() const { return sourceTotal_; }
    int sourceGroupTotal() const { return _sourceGroupTotal; }
    ALCcontext* openALContext() const { return context; }
    float asynchLoadProgress() const { return asynchLoadProgress_.load(); }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress); }
    // Adds to the progress atomically (the loader's steps).
    void addAsynchLoadProgress(float step) { asynchLoadProgress_.fetch_add(step); }

    // --- for CDSoundSource and the engine's own use --------------------------
    void _lockSource(int sourceIndex, bool lock);
    void _soundSourcePreRelease(CDSoundSource* soundSource);
    bool _soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId);
    // A source index, or CDSourceUnavailable.
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    void _dumpSourceGroupsInfo() {}
    // Start position of a group's round-robin search (-1 for a bad id).
    int _sourceGroupStartIndex(int sourceGroupId) const;

private:
    bool _initOpenAL();
    void _generateBuffers(int startIndex, int endIndex);
    void _generateSources();
    void _testGetGain();
    bool _redefineSourceGroups(const int* definitions, int total);
    bool validBufferLocked(int soundId) const;

    std::vector<bufferInfo> _buffers;
    std::vector<sourceInfo> _sources;
    std::vector<sourceGroup> _sourceGroups;
    // Reserved sources alive now; told when the engine goes first.
    std::vector<CDSoundSource*> _liveSoundSources;
    ALCcontext* context = nullptr;
    int _sourceGroupTotal = 0;
    float _preMuteGain = 1.0f;
    mutable std::recursive_mutex _mutexBufferLoad;
    bool mute_ = false;
    bool enabled_ = true;
    std::atomic<ALenum> lastErrorCode_{AL_NO_ERROR};
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;
    int bufferTotal_ = 0;
};
