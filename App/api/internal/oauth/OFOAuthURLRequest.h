#pragma once
// The description of one request to sign: endpoint, method and parameters
// (the caller's, then the client's own information parameters). Signing
// builds the platform request: query text for GET, PUT and DELETE; a form
// body for POST, or a multipart body when a parameter carries a blob.
#include <string>

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSURL.h"
#include "Foundation/Ref.h"
#include "Network/NSURLRequest.h"

class OFOAuthURLRequest : public NSObject {
    NS_CLASS(OFOAuthURLRequest, NSObject)

    static constexpr const char* kBoundary = "orer2sa5koi2wkjal7cd";

    bool initWithURL(NSURL* url, const NSArray* parameters);
    void addParameters(const NSArray* parameters);

    // The signed request (kept as urlRequest). Raises "Unsupported Signature
    // Method" for a method other than HMAC-SHA1 and PLAINTEXT.
    NSMutableURLRequest* urlRequestSignedWithSecret(const std::string& secret, const std::string& method,
                                                    const NSArray* extraParameters = nullptr);
    NSData* createMultipartFormContent(const NSArray* parameters) const;
    std::string getBoundaryMarkerStart() const { return std::string("--") + kBoundary + "\r\n"; }
    std::string getBoundaryMarkerEnd() const { return std::string("--") + kBoundary + "--"; }

    NSURL* url() const { return url_; }
    void setURL(NSURL* url) { url_ = url; }
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(const std::string& m) { method_ = m; }
    NSMutableURLRequest* urlRequest() const { return urlRequest_; }
    NSMutableArray* parameters() const { return parameters_; }

private:
    Ref<NSURL> url_;
    std::string method_ = "GET";
    Ref<NSMutableURLRequest> urlRequest_;
    Ref<NSMutableArray> parameters_;
};
