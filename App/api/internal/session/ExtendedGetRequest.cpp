/*
 * Does for plain requests what the form variant does: signed request first, then the engine's
 * completion.
 */
#include "ExtendedGetRequest.h"

#include "OFXPRequest.h"

NS_IMPLEMENT_CLASS(ExtendedGetRequest, OFHTTPRequest)

ExtendedGetRequest* ExtendedGetRequest::requestWithURL(NSURL* url) {
    return NSMakeAutoreleased<ExtendedGetRequest>([&](ExtendedGetRequest* r) { return r->initWithURL(url); });
}

void ExtendedGetRequest::setXPRequest(OFXPRequest* request) { xpRequest_ = request; }

void ExtendedGetRequest::requestFinished() {
    // One load serves both test and call; a failed exchange skips the decoding but still completes
    // below.
    if (OFXPRequest* xp = xpRequest_.load(); xp && !error()) xp->requestFinishedOnRequestThread(this);
    OFHTTPRequest::requestFinished();
}
