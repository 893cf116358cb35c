#pragma once
// The engine's form request with a back pointer to its signed request,
// which decodes the reply on the request's own thread before the delegate
// hears of it.
#include <atomic>

#include "OFFormDataRequest.h"

class OFXPRequest;

class ExtendedFormRequest : public OFFormDataRequest {
    NS_CLASS(ExtendedFormRequest, OFFormDataRequest)

    static ExtendedFormRequest* requestWithURL(NSURL* url);
    OFXPRequest* xpRequest() const { return xpRequest_; }
    // Not retained: the signed request keeps itself alive while its exchange runs.
    void setXPRequest(OFXPRequest* request);
    void requestFinished() override;

private:
    std::atomic<OFXPRequest*> xpRequest_{nullptr};
};
