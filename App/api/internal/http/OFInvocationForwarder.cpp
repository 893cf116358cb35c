/*
 * Turns the end of a download into a call on an invocation. The forwarder makes itself the
 * delegate of its own request, so the finished and failed events come back to it and are passed to
 * the success or failure invocation. The blob variant overrides both handlers: it sorts replies by
 * status code first, then shapes what the invocation receives. User data for a blob travels in the
 * request's user info between the start and either end.
 */
#include "OFInvocationForwarder.h"

#include "NSURL+VuzoVedev.h"
#include "OFCompressableData.h"
#include "OFLogging.h"
#include "OFS3Response.h"

// The cast picks one overload, since the header also brings in the base class's requestFinished.
// Both handlers are virtual, so a call through these pointers reaches the blob overrides.
NS_IMPLEMENT_CLASS(OFInvocationForwarder, OFHTTPRequest,
    cls.method("requestFinished:", static_cast<void (OFInvocationForwarder::*)(NSObject*)>(&OFInvocationForwarder::requestFinished));
    cls.method("requestFailed:", &OFInvocationForwarder::requestFailed);
)
NS_IMPLEMENT_CLASS(OFBlobInvocationForwarder, OFInvocationForwarder)

OFInvocationForwarder* OFInvocationForwarder::forwarderWithUrl(NSURL* url, OFInvocation* success, OFInvocation* failure) {
    return NSMakeAutoreleased<OFInvocationForwarder>(
        [&](OFInvocationForwarder* f) { return f->initWithUrl(url, success, failure); });
}

OFInvocationForwarder* OFInvocationForwarder::forwarderWithString(const std::string& url, OFInvocation* success,
                                                                  OFInvocation* failure) {
    return NSMakeAutoreleased<OFInvocationForwarder>(
        [&](OFInvocationForwarder* f) { return f->initWithString(url, success, failure); });
}

bool OFInvocationForwarder::initWithUrl(NSURL* url, OFInvocation* success, OFInvocation* failure) {
    if (!OFHTTPRequest::initWithURL(url)) return false;
    successInvocation_ = success;
    failureInvocation_ = failure;
    setDelegate(this);
    return true;
}

bool OFInvocationForwarder::initWithString(const std::string& url, OFInvocation* success, OFInvocation* failure) {
    return initWithUrl(OFURLWithString(url), success, failure);
}

void OFInvocationForwarder::requestFinished(NSObject*) {
    if (successInvocation_) successInvocation_->invokeWith(responseData());
}

void OFInvocationForwarder::requestFailed(NSObject*) {
    if (failureInvocation_) failureInvocation_->invoke();
}

OFBlobInvocationForwarder* OFBlobInvocationForwarder::blobForwarderWithString(const std::string& url,
                                                                              OFInvocation* success,
                                                                              OFInvocation* failure,
                                                                              NSObject* userData, bool returnAsS3) {
    return NSMakeAutoreleased<OFBlobInvocationForwarder>([&](OFBlobInvocationForwarder* f) {
        return f->initWithString(url, success, failure, userData, returnAsS3);
    });
}

bool OFBlobInvocationForwarder::initWithString(const std::string& url, OFInvocation* success, OFInvocation* failure,
                                               NSObject* userData, bool returnAsS3) {
    if (!OFInvocationForwarder::initWithString(url, success, failure)) return false;
    returnAsS3_ = returnAsS3;
    // Kept under this key for both handlers to read back. Without user data no dictionary is set
    // here, which is why they test userInfo() first.
    if (userData) setUserInfo(NSDictionary::dictionaryWithObject(userData, "blobUserData"));
    return true;
}

void OFBlobInvocationForwarder::requestFinished(NSObject* request) {
    // An HTTP error such as 404 still arrives as a finished request, so it is turned into a
    // failure here: 204 goes on, 304 and 404 do not.
    int status = responseStatusCode();
    if (status < 200 || status > 299) {
        OFLog(100, "Request failed with status code: %d", status);
        requestFailed(request);
        return;
    }
    // Tested only after the status, so a bad status reaches the failure invocation even when no
    // success invocation is set.
    if (!successInvocation()) return;
    if (returnAsS3_) {
        NSObject* userData = userInfo() ? userInfo()->objectForKey("blobUserData") : nullptr;
        successInvocation()->invokeWith(OFS3Response::responseWithData(responseData(), userData, status));
    } else {
        successInvocation()->invokeWith(OFCompressableData::uncompressedDataFromSerializedData(responseData()));
    }
}

// Reached from a failed request and from requestFinished with a status outside 200 to 299. The S3
// form still carries user data and status, so the receiver can tell which blob failed and how.
void OFBlobInvocationForwarder::requestFailed(NSObject*) {
    if (!failureInvocation()) return;
    if (returnAsS3_) {
        NSObject* userData = userInfo() ? userInfo()->objectForKey("blobUserData") : nullptr;
        failureInvocation()->invokeWith(OFS3Response::responseWithData(nullptr, userData, responseStatusCode()));
    } else {
        failureInvocation()->invoke();
    }
}
