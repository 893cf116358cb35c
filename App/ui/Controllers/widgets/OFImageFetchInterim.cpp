/*
 * Fetches an image by URL, from the cache when it is there and otherwise by an asynchronous HTTP
 * request. The URL and both callbacks travel in the request's user info, so one shared delegate
 * object can serve overlapping requests without state of its own. When a request ends, its handler
 * completes the request's handle, reads the user info back and invokes the matching callback.
 */
#include "OFImageFetchInterim.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "NSURL+VuzoVedev.h"
#include "OFHTTPRequest.h"
#include "OFImageCache.h"
#include "OFInvocation.h"
#include "OFRequestHandle.h"
#include "OFRequestHandlesForModule.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(OFImageFetchInterim, NSObject,
                   cls.method("_imageLoadingSuccess:", &OFImageFetchInterim::imageLoadingSuccess);
                   cls.method("_imageLoadingFailed:", &OFImageFetchInterim::imageLoadingFailed);)

namespace {
// The requests' delegate: lives for the process, as the class object it stands for.
OFImageFetchInterim* delegate() {
    static OFImageFetchInterim* d = NSMake<OFImageFetchInterim>([](OFImageFetchInterim* o) { return o->init(); });
    return d;
}
}  // namespace

OFRequestHandle* OFImageFetchInterim::getImageFromUrl(const std::string& url, NSClass* module, OFInvocation* onSuccess,
                                                      OFInvocation* onFailure) {
    if (url.empty()) {
        // Answers given at once run their callback before this method returns, so the caller gets
        // nullptr after its callback has already run.
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    if (OFImageCache* cache = OFImageCache::sharedInstance())
        if (UIImage* hit = cache->fetch(url)) {
            if (onSuccess) onSuccess->invokeWith(hit);
            return nullptr;
        }
    NSURL* u = OFURLWithString(url);
    OFHTTPRequest* request = u ? OFHTTPRequest::requestWithURL(u) : nullptr;
    if (!request) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    request->setDelegate(delegate());
    request->setDidFinishSelector(sel("_imageLoadingSuccess:"));
    request->setDidFailSelector(sel("_imageLoadingFailed:"));
    NSMutableDictionary* info = NSMutableDictionary::dictionaryWithObject(NSString::stringWithString(url), "url");
    // A callback that wasn't given leaves its key out, and the handlers then find null and skip
    // it.
    if (onSuccess) info->setObject(onSuccess, "onSuccess");
    if (onFailure) info->setObject(onFailure, "onFailure");
    request->setUserInfo(info);
    OFRequestHandle* handle = OFRequestHandle::requestHandle(request);
    // Registered before the start, so the handle is on record by the time an outcome completes the
    // request.
    OFRequestHandlesForModule::addHandle(handle, module);
    request->startAsynchronous();
    return handle;
}

void OFImageFetchInterim::imageLoadingSuccess(NSObject* object) {
    auto* request = NSCast<OFHTTPRequest>(object);
    if (!request) return;
    OFRequestHandlesForModule::completeRequest(request);
    NSDictionary* info = request->userInfo();
    auto* onSuccess = info ? NSCast<OFInvocation>(info->objectForKey("onSuccess")) : nullptr;
    auto* onFailure = info ? NSCast<OFInvocation>(info->objectForKey("onFailure")) : nullptr;
    // A finished request may still carry an error page. Only status 200 with data that decodes
    // counts as success; a 404 goes to onFailure even if its body is a picture.
    UIImage* image = request->responseStatusCode() == 200 ? UIImage::imageWithData(request->responseData()) : nullptr;
    if (!image) {
        if (onFailure) onFailure->invoke();
        return;
    }
    auto* url = info ? NSCast<NSString>(info->objectForKey("url")) : nullptr;
    // Stored before the callback runs, so a fetch of the same URL from inside it can already find
    // the image.
    if (OFImageCache* cache = OFImageCache::sharedInstance(); cache && url) cache->store(image, url->string());
    if (onSuccess) onSuccess->invokeWith(image);
}

void OFImageFetchInterim::imageLoadingFailed(NSObject* object) {
    auto* request = NSCast<OFHTTPRequest>(object);
    if (!request) return;
    OFRequestHandlesForModule::completeRequest(request);
    NSDictionary* info = request->userInfo();
    if (auto* onFailure = info ? NSCast<OFInvocation>(info->objectForKey("onFailure")) : nullptr) onFailure->invoke();
}
