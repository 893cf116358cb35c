#pragma once
// The "oauth_signature" parameter of a signed request: HMAC-SHA1 of the
// signature base string keyed with the signing key, or (PLAINTEXT) the key
// itself. Any other method raises "Unsupported Signature Method".
#include <string>

#include "OFURLRequestParameter.h"

class OFOAuthURLRequest;

class OFOAuthSignatureParameter : public OFURLRequestParameter {
    NS_CLASS(OFOAuthSignatureParameter, OFURLRequestParameter)

    // METHOD&escaped normalised URL&escaped parameter string.
    static std::string signatureBaseString(const std::string& parameterString, const OFOAuthURLRequest* request);
    // Base64 of the HMAC-SHA1 digest of the text keyed with the secret (28 characters).
    static std::string HMAC_SHA1Signature(const std::string& text, const std::string& secret);

    bool initWithText(const std::string& parameterString, const std::string& secret, const OFOAuthURLRequest* request,
                      const std::string& method);
    bool initUsingHMAC_SHA1WithText(const std::string& parameterString, const std::string& secret,
                                    const OFOAuthURLRequest* request) {
        return initWithText(parameterString, secret, request, "HMAC-SHA1");
    }
};
