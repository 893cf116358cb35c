/*
 * Looks up a file's sound id, loading the file through the engine on demand, and recycles ids
 * through a stack of freed ones.
 */
#include "CDBufferManager.h"

#include "CDSoundEngine.h"

NS_IMPLEMENT_CLASS(CDBufferManager, NSObject)

bool CDBufferManager::initWithEngine(CDSoundEngine* engine) {
    if (!super::init()) return false;
    soundEngine = engine;
    loadedBuffers.reserve(64);
    nextBufferId = 0;
    return true;
}

int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
    if (auto it = loadedBuffers.find(filePath); it != loadedBuffers.end()) return it->second;
    if (!create) return CDBufferNone;
    int soundId;
    if (!freedBuffers.empty()) {
        soundId = freedBuffers.back();
        freedBuffers.pop_back();
    } else {
        soundId = nextBufferId++;
    }
    // The path is recorded only after a successful load, so a failed file can be tried again. If
    // new id 3 fails, it goes onto the stack and the next new file gets 3.
    if (!soundEngine || !soundEngine->loadBuffer(soundId, filePath)) {
        freedBuffers.push_back(soundId);
        return CDBufferNone;
    }
    loadedBuffers[filePath] = soundId;
    return soundId;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
    const int soundId = bufferForFile(filePath, false);
    if (soundId == CDBufferNone) return;
    if (soundEngine) soundEngine->unloadBuffer(soundId);
    loadedBuffers.erase(filePath);
    freedBuffers.push_back(soundId);
}
