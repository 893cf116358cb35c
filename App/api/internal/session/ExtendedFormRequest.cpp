/*
 * Passes a finished form exchange to its signed request first, then runs the engine's own
 * completion.
 */
#include "ExtendedFormRequest.h"

#include "OFXPRequest.h"

NS_IMPLEMENT_CLASS(ExtendedFormRequest, OFFormDataRequest)

ExtendedFormRequest* ExtendedFormRequest::requestWithURL(NSURL* url) {
    return NSMakeAutoreleased<ExtendedFormRequest>([&](ExtendedFormRequest* r) { return r->initWithURL(url); });
}

void ExtendedFormRequest::setXPRequest(OFXPRequest* request) { xpRequest_ = request; }

void ExtendedFormRequest::requestFinished() {
    // Loaded once, so test and call use the same pointer; after an error only the base step runs.
    if (OFXPRequest* xp = xpRequest_.load(); xp && !error()) xp->requestFinishedOnRequestThread(this);
    OFFormDataRequest::requestFinished();
}
