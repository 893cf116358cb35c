#pragma once
// Maps sound files (by the path exactly as given) to sound ids of the
// effects engine: ids are dense from 0, a freed id is reused before a new
// one (the most recently freed first), and a file that fails to load uses
// up no id.
#include <string>
#include <unordered_map>
#include <vector>

#include "CDConfig.h"
#include "Foundation/NSObject.h"

class CDSoundEngine;

class CDBufferManager : public NSObject {
    NS_CLASS(CDBufferManager, NSObject)

    // The engine is not retained.
    bool initWithEngine(CDSoundEngine* engine);
    // The file's sound id; with `create`, loads it into a new id first when
    // it has none. CDBufferNone when it has none (or failed to load).
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer and frees its id.
    void releaseBufferForFile(const std::string& filePath);

private:
    std::unordered_map<std::string, int> loadedBuffers;
    std::vector<int> freedBuffers;
    CDSoundEngine* soundEngine = nullptr;
    int nextBufferId = 0;
};
