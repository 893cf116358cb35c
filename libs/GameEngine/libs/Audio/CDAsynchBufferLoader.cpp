/*
 * Runs the requested loads one after another on the operation's thread through the shared engine.
 * Without an engine it ends early and posts no completion; an empty list still goes from 0 to 1
 * and posts.
 */
#include "CDAsynchBufferLoader.h"

#include "CDBufferLoadRequest.h"
#include "CDConfig.h"
#include "CDSoundEngine.h"
#include "Foundation/NSNotificationCenter.h"

NS_IMPLEMENT_CLASS(CDAsynchBufferLoader, NSOperation)

bool CDAsynchBufferLoader::init(const std::vector<Ref<CDBufferLoadRequest>>& loadRequests,
                                CDSoundEngine* soundEngine) {
    if (!super::init()) return false;
    _loadRequests = loadRequests;
    _soundEngine = soundEngine;
    return true;
}

void CDAsynchBufferLoader::main() {
    super::main();
    if (!_soundEngine) return;
    _soundEngine->setAsynchLoadProgress(0.0f);
    if (!_loadRequests.empty()) {
        // Four requests give a step of 0.25. The emptiness test above keeps this from dividing by
        // zero.
        const float step = 1.0f / static_cast<float>(_loadRequests.size());
        for (const auto& request : _loadRequests) {
            // A null request loads nothing, yet progress still advances for it.
            if (request) _soundEngine->loadBuffer(request->soundId(), request->filePath());
            _soundEngine->addAsynchLoadProgress(step);
        }
    }
    _soundEngine->setAsynchLoadProgress(1.0f);
    NSNotificationCenter::defaultCenter()->postNotificationName(kCDN_AsynchLoadComplete, nullptr);
}
