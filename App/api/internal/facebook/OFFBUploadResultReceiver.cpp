/*
 * Turns an upload of native strings into a blocking call. The caller's thread starts a worker and
 * sleeps on uploadDone_; the worker sends the request, turns its own run loop until answered_ is
 * set, then sets condition_ to wake the caller.
 */
#include "OFFBUploadResultReceiver.h"

#include <cstdlib>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "OFFBRequest.h"
#include "Foundation/NSLog.h"

NS_IMPLEMENT_CLASS(OFFBUploadResultReceiver, NSObject)

bool OFFBUploadResultReceiver::init() { return true; }

void OFFBUploadResultReceiver::requestWithParams(NSDictionary* params) {
    {
        std::lock_guard<std::mutex> hold(uploadLock_);
        // Reset before the worker exists; done later, it could wipe out the worker's signal and
        // leave the caller waiting for good.
        condition_ = 0;
    }
    Ref<OFFBUploadResultReceiver> self(this);
    Ref<NSDictionary> kept(params);
    NSThread::detachNewThread([self, kept] { self->requestAndReceiveResult(kept); }, "facebook upload");
    std::unique_lock<std::mutex> wait(uploadLock_);
    uploadDone_.wait(wait, [this] { return condition_ == 1; });
}

void OFFBUploadResultReceiver::requestAndReceiveResult(NSDictionary* params) {
    {
        // The loop this thread makes goes with the thread.
        Ref<NSRunLoop> loop = Ref<NSRunLoop>::adopt(NSRunLoop::currentRunLoop());
        NSAutoreleasePool pool;
        Ref<OFFBRequest> request = OFFBRequest::requestWithDelegate(this);
        // Cleared before the call, so that a failure reported from within it still counts.
        answered_ = false;
        request->call("facebook.intl.uploadNativeStrings", params);
        // Without a session the call never leaves: that is a failure too.
        if (!request->session()) {
            uploadResult_ = -1;
            answered_ = true;
        }
        while (!answered_) loop->runOnce(0.1);
        // Cuts the plain pointer back to this receiver in case the request outlives it.
        request->setDelegate(nullptr);
    }
    std::lock_guard<std::mutex> hold(uploadLock_);
    condition_ = 1;
    uploadDone_.notify_all();
}

void OFFBUploadResultReceiver::requestDidLoad(OFFBRequest*, NSObject* result) {
    auto* text = NSCast<NSString>(result);
    // The text "12" gives 12; text that does not start with a number, or a reply that is no
    // string, gives 0.
    uploadResult_ = text ? static_cast<int>(std::strtol(text->string().c_str(), nullptr, 10)) : 0;
    uploadError_ = nullptr;
    answered_ = true;
}

void OFFBUploadResultReceiver::requestDidFailWithError(OFFBRequest*, NSError* error) {
    NSLog("in request didFail");
    uploadError_ = error;
    uploadResult_ = -1;
    answered_ = true;
}
