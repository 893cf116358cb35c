/*
 * Asks for "server_timestamp" and has the reply read into OFTimeStamp. Without a service instance
 * the failure invocation runs at once and the returned handle is null.
 */
#include "OFTimeStampService.h"

#include "OFInvocation.h"
#include "OFTimeStamp.h"

NS_IMPLEMENT_CLASS(OFTimeStampService, OFService)
OF_IMPLEMENT_SERVICE(OFTimeStampService)

void OFTimeStampService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFTimeStamp>(map); }

OFRequestHandle* OFTimeStampService::getServerTime(OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = sharedInstance();
    if (!s) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    return s->getAction("server_timestamp", nullptr, onSuccess, onFailure, 0, nullptr);
}
