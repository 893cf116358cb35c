#pragma once
// Runs one "facebook.intl.uploadNativeStrings" call on a worker thread of its
// own (whose run loop carries the request's callbacks) while the calling
// thread waits; the worker hands back result and error exactly once.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFFBRequestDelegate.h"

class NSDictionary;

class OFFBUploadResultReceiver : public NSObject, public OFFBRequestDelegate {
    NS_CLASS(OFFBUploadResultReceiver, NSObject)

    bool init() override;
    // Blocks until the worker has the reply or the failure.
    void requestWithParams(NSDictionary* params);

    // The reply's number, -1 on failure.
    int uploadResult() const { return uploadResult_; }
    NSError* uploadError() const { return uploadError_; }

    void requestDidLoad(OFFBRequest*, NSObject* result) override;
    void requestDidFailWithError(OFFBRequest*, NSError* error) override;

private:
    void requestAndReceiveResult(NSDictionary* params);

    std::mutex uploadLock_;
    std::condition_variable uploadDone_;
    int condition_ = 0;  // 1 once the worker stored its outcome
    std::atomic<bool> answered_{false};
    int uploadResult_ = 0;
    Ref<NSError> uploadError_;
};
