#pragma once
// One file to load into one sound id, for CDSoundEngine::loadBuffersAsynchronously.
#include <string>

#include "Foundation/NSObject.h"

class CDBufferLoadRequest : public NSObject {
    NS_CLASS(CDBufferLoadRequest, NSObject)
    using NSObject::init;

    bool init(int soundId, const std::string& filePath);
    // A new request (autoreleased).
    static CDBufferLoadRequest* request(int soundId, const std::string& filePath);

    const std::string& filePath() const { return filePath_; }
    int soundId() const { return soundId_; }

private:
    std::string filePath_;
    int soundId_ = 0;
};
