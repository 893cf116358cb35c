#pragma once
// Loads a list of files into engine buffers on an operation-queue thread,
// stepping the engine's progress by 1/n per request (failures included), then
// sets it to exactly 1.0 and posts "kCDN_AsynchLoadComplete" on that thread.
#include <vector>

#include "Foundation/NSOperation.h"
#include "Foundation/Ref.h"

class CDBufferLoadRequest;
class CDSoundEngine;

class CDAsynchBufferLoader : public NSOperation {
    NS_CLASS(CDAsynchBufferLoader, NSOperation)
    using NSObject::init;

    // Retains the requests and the engine.
    bool init(const std::vector<Ref<CDBufferLoadRequest>>& loadRequests, CDSoundEngine* soundEngine);
    void main() override;

private:
    std::vector<Ref<CDBufferLoadRequest>> _loadRequests;
    Ref<CDSoundEngine> _soundEngine;
};
