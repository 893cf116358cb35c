/*
 * Posts the list of pending files in one request and gives the caller a plain blocking call.
 * initWithPath builds the request; execute adds the form fields, starts it and sleeps on
 * condition_ until state_ is 1. The finish and failure callbacks first tell the loader, then call
 * signal to end that sleep. The result is whatever setReturnValue stored by then, false if nothing
 * did.
 */
#include "OFWebViewZipLoaderHelper.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSURL.h"
#include "OFFormDataRequest.h"
#include "OFLoggedHeaders.h"
#include "OFLogging.h"
#include "OFSettings.h"
#include "OFWebViewCacheLoader.h"

// The four callbacks are registered under their selector strings, so they can be called by name;
// the strings have to stay in step with the names a caller uses.
NS_IMPLEMENT_CLASS(OFWebViewZipLoaderHelper, NSObject,
    cls.method("requestStarted:", &OFWebViewZipLoaderHelper::requestStarted);
    cls.method("requestReceivedResponseHeaders:", &OFWebViewZipLoaderHelper::requestReceivedResponseHeaders);
    cls.method("requestFinished:", &OFWebViewZipLoaderHelper::requestFinished);
    cls.method("requestFailed:", &OFWebViewZipLoaderHelper::requestFailed);)

std::string OFWebViewZipLoaderHelper::temporaryArchivePath() { return OFWebViewCacheLoader::temporaryArchivePath(); }

OFWebViewZipLoaderHelper::~OFWebViewZipLoaderHelper() = default;

bool OFWebViewZipLoaderHelper::initWithPath(const std::string& path, OFWebViewCacheLoader* loader) {
    path_ = path;
    loader_ = loader;
    std::string url = OFSettings::instance()->getSetting("server-url") + "webui/" + path;
    request_ = OFFormDataRequest::requestWithURL(NSURL::URLWithString(url));
    if (!request_) return false;
    request_->setRequestMethod("POST");
    request_->setPostFormat(OFURLEncodedPostFormat);
    request_->setDelegate(this);
    return true;
}

bool OFWebViewZipLoaderHelper::execute() {
    {
        std::lock_guard<std::mutex> guard(retainLock_);
        // Reset before the request starts: a callback may set it to 1 before the wait below
        // begins, and a later reset would erase that and leave execute waiting forever.
        state_ = 0;
    }
    // Two items give the fields path, hash, path, hash. Form readers that understand
    // "files[][...]" group the fields by this order, so each hash has to follow its own path.
    for (const auto& [path, hash] : loader_->pendingItems()) {
        request_->addPostValue(NSString::stringWithString(path), "files[][path]");
        request_->addPostValue(NSString::stringWithString(hash), "files[][hash]");
    }
    request_->setNumberOfTimesToRetryOnTimeout(3);
    request_->setTimeOutSeconds(2);
    // The reply goes straight to the file, so the archive is whole on disk
    // before the finish is reported.
    localPath_ = temporaryArchivePath();
    // Removes the archive of an earlier run, so that it can't be taken for this reply.
    NSFileManager::defaultManager()->removeItemAtPath(localPath_);
    request_->setDownloadDestinationPath(localPath_);
    OFLog(kOFLogRankDiagnostic, "OFWebViewZipLoaderHelper Starting Request: %s\n%@", request_->url()->absoluteString(),
          request_.get());
    request_->startSynchronous();
    {
        std::unique_lock<std::mutex> guard(retainLock_);
        // The state is tested before sleeping, so a signal sent during startSynchronous is not
        // missed, and a spurious wake-up goes back to waiting.
        condition_.wait(guard, [this] { return state_ == 1; });
    }
    request_->setDelegate(nullptr);
    return returnValue_;
}

void OFWebViewZipLoaderHelper::signal() {
    // Taking the waiter's lock keeps the change from falling between its test of state_ and its
    // sleep, where the notification would be lost.
    std::lock_guard<std::mutex> guard(retainLock_);
    state_ = 1;
    condition_.notify_all();
}

void OFWebViewZipLoaderHelper::requestStarted(NSObject*) {
    OFLog(kOFLogRankDiagnostic, "OFWebViewZipLoaderHelper Request Started: %s\n%@", request_->url()->absoluteString(),
          OFLoggedHeaders::masked(request_->requestHeaders()));
}

void OFWebViewZipLoaderHelper::requestReceivedResponseHeaders(NSObject*) {
    OFLog(kOFLogRankDiagnostic, "OFWebViewZipLoaderHelper Request Recived Response Headers: %s\n%@",
          request_->url()->absoluteString(), OFLoggedHeaders::masked(request_->responseHeaders()));
    OFLog(kOFLogRankDiagnostic, "OFWebViewZipLoaderHelper File download destination: %s", localPath_);
}

void OFWebViewZipLoaderHelper::requestFinished(NSObject*) {
    OFLog(kOFLogRankDiagnostic, "OFWebViewZipLoaderHelper Finished Request: %s\n%@", request_->url()->absoluteString(),
          OFLoggedHeaders::masked(request_->responseHeaders()));
    int status = request_->responseStatusCode();
    // An error page is no archive.
    if (status >= 200 && status <= 299) loader_->didSucceedDataForZipHelper(this);
    else loader_->didFailDataForZipHelper(this);
    // Comes after the loader's callback, so a result stored there is in place when execute wakes
    // and reads returnValue_.
    signal();
}

void OFWebViewZipLoaderHelper::requestFailed(NSObject*) {
    OFLog(kOFLogRankDiagnostic, "OFWebViewZipLoaderHelper Failed Request: %s\n%@", request_->url()->absoluteString(),
          request_->error());
    loader_->didFailDataForZipHelper(this);
    signal();
}
