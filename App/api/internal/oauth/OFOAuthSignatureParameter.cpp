/*
 * Computes the value that proves a request was signed with the shared secrets and stores it as an
 * ordinary named parameter. For HMAC-SHA1, initWithText builds the base string from the request's
 * method and URL and the parameter string, then hashes it with the key. The parameter string must
 * already be sorted and complete, because it is used here as given.
 */
#include "OFOAuthSignatureParameter.h"

#include "Foundation/NSException.h"
#include "HmacSha1.h"
#include "Base64Wrapped.h"
#include "NSString+OFURLEscapingAdditions.h"
#include "NSURL+OFURLParameterAdditions.h"
#include "OFOAuthURLRequest.h"

NS_IMPLEMENT_CLASS(OFOAuthSignatureParameter, OFURLRequestParameter)

std::string OFOAuthSignatureParameter::signatureBaseString(const std::string& parameterString,
                                                           const OFOAuthURLRequest* request) {
    // The parts are escaped so that just two bare "&" remain as separators: the parameter string
    // "a=1&b=2" goes in as "a%3D1%26b%3D2".
    return request->HTTPMethod() + "&" + OFURIPercentEscape(OFAbsoluteNormalizedString(request->url())) + "&" +
           OFURIPercentEscape(parameterString);
}

std::string OFOAuthSignatureParameter::HMAC_SHA1Signature(const std::string& text, const std::string& secret) {
    uint8_t digest[20];
    hmacSha1(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
             reinterpret_cast<const uint8_t*>(secret.data()), static_cast<uint32_t>(secret.size()), digest);
    // The 20 digest bytes make 7 groups of 4 characters, 28 in all, which fit in 32. length goes
    // in as the room available and comes back as the count written.
    uint8_t out[32];
    std::size_t length = sizeof out;
    if (!base64EncodeWrapped(digest, sizeof digest, out, &length)) return "";
    return std::string(reinterpret_cast<char*>(out), length);
}

bool OFOAuthSignatureParameter::initWithText(const std::string& parameterString, const std::string& secret,
                                             const OFOAuthURLRequest* request, const std::string& method) {
    if (method == "HMAC-SHA1")
        return initWithName("oauth_signature", HMAC_SHA1Signature(signatureBaseString(parameterString, request), secret));
    // The parameter string and the request play no part here.
    if (method == "PLAINTEXT") return initWithName("oauth_signature", secret);
    NSException::raise("Unsupported Signature Method",
                       "The signature method \"" + method + "\" is not currently support by OFOAuthConnection");
}
