#pragma once
// The zip update: one POST of every pending path with its server hash to
// "<server>webui/assets", the archive received into a temporary file and
// installed on the main thread while the update run waits.
#include <condition_variable>
#include <mutex>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

#include "OFFormDataRequest.h"
class OFWebViewCacheLoader;

class OFWebViewZipLoaderHelper : public NSObject {
    NS_CLASS(OFWebViewZipLoaderHelper, NSObject)

public:
    bool initWithPath(const std::string& path, OFWebViewCacheLoader* loader);
    ~OFWebViewZipLoaderHelper() override;
    // Sends the request on the calling thread and blocks until its result
    // was handled on the main thread; true when the archive was installed.
    bool execute();

    void requestStarted(NSObject* request);
    void requestReceivedResponseHeaders(NSObject* request);
    void requestFinished(NSObject* request);
    void requestFailed(NSObject* request);

    const std::string& localPath() const { return localPath_; }
    void setReturnValue(bool v) { returnValue_ = v; }
    bool returnValue() const { return returnValue_; }
    OFFormDataRequest* request() const { return request_; }

    // Where the archive is received.
    static std::string temporaryArchivePath();

private:
    void signal();

    Ref<OFFormDataRequest> request_;
    Ref<OFWebViewCacheLoader> loader_;
    std::string path_;
    std::string localPath_;
    bool returnValue_ = false;
    std::mutex retainLock_;
    std::condition_variable condition_;
    int state_ = 0;
};
