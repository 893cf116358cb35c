/*
 * Pairs a sound id with a file path for the asynchronous loader to read. Neither value is checked
 * here; a bad path shows up only when loading.
 */
#include "CDBufferLoadRequest.h"

NS_IMPLEMENT_CLASS(CDBufferLoadRequest, NSObject)

bool CDBufferLoadRequest::init(int soundId, const std::string& filePath) {
    if (!super::init()) return false;
    soundId_ = soundId;
    filePath_ = filePath;
    return true;
}

CDBufferLoadRequest* CDBufferLoadRequest::request(int soundId, const std::string& filePath) {
    return NSMakeAutoreleased<CDBufferLoadRequest>([&](CDBufferLoadRequest* r) { return r->init(soundId, filePath); });
}
