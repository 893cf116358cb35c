/*
 * Fetches one picture asynchronously and turns the result into a success or a failure invocation.
 * start checks the address, ties a download object to the request and registers the handle; the
 * request later calls requestFinished or requestFailed. Both take the request out of the registry,
 * cut its links to the download and invoke last.
 */
#include "OFImageDownload.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSURL.h"
#include "OFHTTPRequest.h"
#include "OFInvocation.h"
#include "OFRequestHandle.h"
#include "OFRequestHandlesForModule.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(OFImageDownload, NSObject,
    cls.method("requestFinished:", &OFImageDownload::requestFinished);
    cls.method("requestFailed:", &OFImageDownload::requestFailed);
)

namespace {
bool isWebScheme(const NSURL* url) {
    if (!url) return false;
    std::string scheme = url->scheme();
    // Schemes are case-insensitive, so "HTTPS" passes. The unsigned char cast matters because
    // std::tower-style case functions are undefined for negative char values.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http" || scheme == "https") && !url->host().empty();
}
}  // namespace

OFRequestHandle* OFImageDownload::start(const std::string& url, const NSClass* module, OFInvocation* onSuccess,
                                        OFInvocation* onFailure) {
    NSURL* address = NSURL::URLWithString(url);
    // Picture addresses come from server data: a file: or other local URL
    // must never be read on its behalf.
    if (!isWebScheme(address)) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    // The Ref takes over the reference that new gives. Once start returns, the request's userInfo
    // is what keeps the download alive.
    Ref<OFImageDownload> download = Ref<OFImageDownload>::adopt(new OFImageDownload());
    download->onSuccess_ = onSuccess;
    download->onFailure_ = onFailure;
    OFHTTPRequest* request = OFHTTPRequest::requestWithURL(address);
    if (!request) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    request->setUserInfo(NSDictionary::dictionaryWithObject(download.get(), "download"));
    request->setDelegate(download.get());
    OFRequestHandle* handle = OFRequestHandle::requestHandle(request);
    // Registered before the start, so that even a very early end finds the handle to clear.
    OFRequestHandlesForModule::addHandle(handle, module);
    request->startAsynchronous();
    return handle;
}

void OFImageDownload::requestFinished(OFHTTPRequest* request) {
    Ref<OFImageDownload> keep = this;  // the request lets go of us below
    OFRequestHandlesForModule::completeRequest(request);
    const int status = request->responseStatusCode();
    // A 404 that carries a picture is still a failure, as is a 200 whose body does not decode.
    UIImage* image = status >= 200 && status < 300 ? UIImage::imageWithData(request->responseData()) : nullptr;
    request->setDelegate(nullptr);
    request->setUserInfo(nullptr);
    if (image) {
        if (onSuccess_) onSuccess_->invokeWith(image);
    } else if (onFailure_) {
        onFailure_->invoke();
    }
}

void OFImageDownload::requestFailed(OFHTTPRequest* request) {
    // Clearing userInfo may drop the last other reference, and onFailure_ is read after that.
    Ref<OFImageDownload> keep = this;
    OFRequestHandlesForModule::completeRequest(request);
    request->setDelegate(nullptr);
    request->setUserInfo(nullptr);
    if (onFailure_) onFailure_->invoke();
}
