#pragma once
// The response of an HTTP request piped over presence: only its status code.
#include "Network/NSHTTPURLResponse.h"

class OFPresenceHTTPResponse : public NSHTTPURLResponse {
    NS_CLASS(OFPresenceHTTPResponse, NSHTTPURLResponse)

    bool initWithSecretSauceStatusCode(int statusCode);
    int secretSauceStatusCode() const { return secretSauceStatusCode_; }

private:
    int secretSauceStatusCode_ = 0;
};
