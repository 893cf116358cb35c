#pragma once
// One single-file download of the web-UI cache, on the update run's thread:
// "<server>webui/<path>", the reply kept in memory (bounded) and handed to
// the loader when it ends.
#include <string>

#include "Foundation/NSMutableData.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Network/NSURLConnection.h"

class OFWebViewCacheLoader;

class OFWebViewLoaderHelper : public NSObject, public NSURLConnectionDelegate {
    NS_CLASS(OFWebViewLoaderHelper, NSObject)

public:
    // Prepares the download; `start` sends it. The two steps let the loader
    // record the helper before a failure to connect can report back.
    bool initWithPath(const std::string& path, OFWebViewCacheLoader* loader);
    ~OFWebViewLoaderHelper() override;
    void start();
    void cancel();

    const std::string& path() const { return path_; }
    long httpStatus() const { return httpStatus_; }
    NSMutableData* httpData() const { return httpData_; }

    void connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse* response) override;
    void connectionDidReceiveData(NSURLConnection*, NSData* data) override;
    void connectionDidFinishLoading(NSURLConnection*) override;
    void connectionDidFailWithError(NSURLConnection*, NSError* error) override;
    // Nothing is stored in a URL cache.
    NSObject* connectionWillCacheResponse(NSURLConnection*, NSObject*) { return nullptr; }

    // The most bytes one file may have; a longer reply fails the download.
    static constexpr std::size_t kMaxFileLength = 32u << 20;

private:
    Ref<OFWebViewCacheLoader> loader_;
    Ref<NSURLConnection> connection_;
    long httpStatus_ = 0;
    Ref<NSMutableData> httpData_;
    std::string path_;
    bool ended_ = false;
};
