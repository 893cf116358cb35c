#pragma once
// The reply of a loaded signed request: the platform reply (status, headers)
// and the "oauth_*" values its body carried (nullptr when none).
#include "Foundation/NSDictionary.h"
#include "Foundation/Ref.h"
#include "Network/NSHTTPURLResponse.h"

class OFOAuthURLResponse : public NSObject {
    NS_CLASS(OFOAuthURLResponse, NSObject)

    NSHTTPURLResponse* urlResponse() const { return urlResponse_; }
    void setUrlResponse(NSHTTPURLResponse* r) { urlResponse_ = r; }
    NSDictionary* oauthParameters() const { return oauthParameters_; }
    void setOauthParameters(NSDictionary* d) { oauthParameters_ = d; }
    // The reply's text encoding from its Content-Type; UTF-8 when unnamed or unknown.
    unsigned encoding() const;

private:
    Ref<NSHTTPURLResponse> urlResponse_;
    Ref<NSDictionary> oauthParameters_;
};
