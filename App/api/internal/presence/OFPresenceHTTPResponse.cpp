/*
 * Builds a response from a status code alone, with an empty URL and no headers.
 */
#include "OFPresenceHTTPResponse.h"

NS_IMPLEMENT_CLASS(OFPresenceHTTPResponse, NSHTTPURLResponse)

bool OFPresenceHTTPResponse::initWithSecretSauceStatusCode(int statusCode) {
    secretSauceStatusCode_ = statusCode;
    return initWithURL("", statusCode, {});
}
