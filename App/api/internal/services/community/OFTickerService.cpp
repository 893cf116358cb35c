/*
 * Fetches the ticker a page at a time and registers OFTicker as the resource its replies hold.
 */
#include "OFTickerService.h"

#include "OFInvocation.h"
#include "OFQueryStringWriter.h"
#include "OFTicker.h"

NS_IMPLEMENT_CLASS(OFTickerService, OFService)
OF_IMPLEMENT_SERVICE(OFTickerService)

void OFTickerService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFTicker>(map); }

void OFTickerService::getPage(int page, OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = sharedInstance();
    // The failure invocation is optional, hence the null check before reporting that the service
    // is not running.
    if (!s) {
        if (onFailure) onFailure->invoke();
        return;
    }
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // The page number is sent as given, with no range check.
    w->ioIntToKey("page", page);
    s->getAction("tickers.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 3, nullptr);
}
