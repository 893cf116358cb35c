/*
 * Fetches the player's subscriptions one page at a time from subscriptions.xml, and registers
 * OFSubscription as the resource class for the answers.
 */
#include "OFSubscriptionService.h"

#include "OFInvocation.h"
#include "OFQueryStringWriter.h"
#include "OFSubscription.h"

NS_IMPLEMENT_CLASS(OFSubscriptionService, OFService)
OF_IMPLEMENT_SERVICE(OFSubscriptionService)

void OFSubscriptionService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFSubscription>(map); }

void OFSubscriptionService::getSubscriptionsPage(int page, OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = sharedInstance();
    // Without a running service nothing is sent; the caller learns of it through onFailure, if it
    // gave one.
    if (!s) {
        if (onFailure) onFailure->invoke();
        return;
    }
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    s->getAction("subscriptions.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 0, nullptr);
}
