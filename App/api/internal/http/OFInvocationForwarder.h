#pragma once
// A download whose end is told to invocations: the success invocation gets
// the reply body (whatever the status code), the failure invocation is called
// with nothing when the request fails. Start it with startAsynchronous.
#include <string>

#include "OFHTTPRequest.h"
#include "OFInvocation.h"

class OFInvocationForwarder : public OFHTTPRequest {
    NS_CLASS(OFInvocationForwarder, OFHTTPRequest)

    static OFInvocationForwarder* forwarderWithUrl(NSURL* url, OFInvocation* success, OFInvocation* failure);
    // Text not beginning with "http" or "www" is taken relative to the setting "server-url".
    static OFInvocationForwarder* forwarderWithString(const std::string& url, OFInvocation* success,
                                                      OFInvocation* failure);
    bool initWithUrl(NSURL* url, OFInvocation* success, OFInvocation* failure);
    bool initWithString(const std::string& url, OFInvocation* success, OFInvocation* failure);

    virtual void requestFinished(NSObject* request);
    virtual void requestFailed(NSObject* request);

    OFInvocation* successInvocation() const { return successInvocation_; }
    void setSuccessInvocation(OFInvocation* i) { successInvocation_ = i; }
    OFInvocation* failureInvocation() const { return failureInvocation_; }
    void setFailureInvocation(OFInvocation* i) { failureInvocation_ = i; }

    using OFHTTPRequest::requestFinished;

private:
    Ref<OFInvocation> successInvocation_, failureInvocation_;
};

// A download of a stored blob: a status from 200 to 299 counts as success.
// The success invocation gets the uncompressed blob, or with returnAsS3 an
// OFS3Response (data, the caller's user data, status); a failure gets an
// OFS3Response without data with returnAsS3, else nothing.
class OFBlobInvocationForwarder : public OFInvocationForwarder {
    NS_CLASS(OFBlobInvocationForwarder, OFInvocationForwarder)

    static OFBlobInvocationForwarder* blobForwarderWithString(const std::string& url, OFInvocation* success,
                                                              OFInvocation* failure, NSObject* userData,
                                                              bool returnAsS3);
    bool initWithString(const std::string& url, OFInvocation* success, OFInvocation* failure, NSObject* userData,
                        bool returnAsS3);

    void requestFinished(NSObject* request) override;
    void requestFailed(NSObject* request) override;
    bool returnAsS3() const { return returnAsS3_; }

    using OFInvocationForwarder::requestFinished;

private:
    bool returnAsS3_ = false;
};
