/*
 * Downloads one file into memory and reports how it ended to the loader. start builds the URL and
 * opens the connection, whose callbacks then reset, fill and hand over httpData_. ended_ is the
 * latch they share: the first ending, be it a finish, an error, an oversized body or a connection
 * that could not be made, sets it, and later data and endings are ignored. The HTTP status is only
 * recorded, so a finished 404 reply is still reported as a success.
 */
#include "OFWebViewLoaderHelper.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLRequest.h"
#include "OFLogging.h"
#include "OFSettings.h"
#include "OFWebViewCacheLoader.h"

NS_IMPLEMENT_CLASS(OFWebViewLoaderHelper, NSObject)

OFWebViewLoaderHelper::~OFWebViewLoaderHelper() = default;

bool OFWebViewLoaderHelper::initWithPath(const std::string& path, OFWebViewCacheLoader* loader) {
    path_ = path;
    loader_ = loader;
    httpStatus_ = 0;
    httpData_ = NSCreate<NSMutableData>();
    return true;
}

void OFWebViewLoaderHelper::start() {
    std::string url = OFSettings::instance()->getSetting("server-url") + "webui/" + path_;
    // Skipping the local cache keeps an old copy from standing in for a file that changed on the
    // server; 5.0 is the timeout in seconds.
    NSURLRequest* request = NSURLRequest::requestWithURL(url, NSURLRequestReloadIgnoringLocalCacheData, 5.0);
    NSURLConnection* connection = NSMakeAutoreleased<NSURLConnection>(
        [&](NSURLConnection* c) { return c->initWithRequest(request, this, false); });
    if (!connection) {
        OFLog(kOFLogRankDiagnostic, "WebView Cache: Failed to create connection for %s", path_);
        ended_ = true;
        loader_->didFailDataForHelper(this);
        return;
    }
    connection_ = connection;
    connection->start();
}

void OFWebViewLoaderHelper::cancel() {
    if (connection_) connection_->cancel();
}

void OFWebViewLoaderHelper::connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse* response) {
    httpStatus_ = response ? response->statusCode() : 0;
    // Each response begins a new body, so bytes of an earlier one neither mix in nor count toward
    // the limit.
    httpData_->setLength(0);
}

void OFWebViewLoaderHelper::connectionDidReceiveData(NSURLConnection*, NSData* data) {
    if (ended_ || !data) return;
    // Tested before appending, so the buffer never grows past 33,554,432 bytes; a body of exactly
    // that size still passes.
    if (httpData_->length() + data->length() > kMaxFileLength) {
        OFLog(kOFLogRankDiagnostic, "WebView Cache: %s is larger than allowed", path_);
        ended_ = true;
        // Holds a reference until the method returns, in case cancel or the loader's callback
        // drops the others.
        Ref<OFWebViewLoaderHelper> keep(this);
        cancel();
        loader_->didFailDataForHelper(this);
        return;
    }
    httpData_->appendData(data);
}

void OFWebViewLoaderHelper::connectionDidFinishLoading(NSURLConnection*) {
    if (ended_) return;
    ended_ = true;
    Ref<OFWebViewLoaderHelper> keep(this);
    loader_->didSucceedDataForHelper(this);
}

void OFWebViewLoaderHelper::connectionDidFailWithError(NSURLConnection*, NSError* error) {
    if (ended_) return;
    ended_ = true;
    Ref<OFWebViewLoaderHelper> keep(this);
    std::string failing = "(unknown URL)";
    if (error && error->userInfo())
        if (std::string u = error->userInfo()->stringForKey("NSErrorFailingURLStringKey"); !u.empty()) failing = u;
    OFLog(kOFLogRankDiagnostic, "WebView Cache Load Connection failed! Error - %s %s",
          error ? error->localizedDescription() : std::string(), failing);
    loader_->didFailDataForHelper(this);
}
