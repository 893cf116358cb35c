/*
 * Turns a request for a discovery page into a GET that carries the page number, the screen layout
 * and the application id as query parameters. The index, the featured placement and getIndex all
 * end in getDiscoveryPageNamed with page 1. The outcome reaches the caller through the two
 * invocations, not through a return value.
 */
#include "OFGameDiscoveryService.h"

#include "OFGameDiscoveryCategory.h"
#include "OFGameDiscoveryImageHyperlink.h"
#include "OFGameDiscoveryNewsItem.h"
#include "OFInvocation.h"
#include "OFPlayedGame.h"
#include "OFQueryStringWriter.h"
#include "OFUserGameStat.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFGameDiscoveryService, OFService)
OF_IMPLEMENT_SERVICE(OFGameDiscoveryService)

void OFGameDiscoveryService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFGameDiscoveryImageHyperlink>(map);
    addKnownResource<OFGameDiscoveryNewsItem>(map);
    addKnownResource<OFGameDiscoveryCategory>(map);
    addKnownResource<OFPlayedGame>(map);
    // The games on a page carry the players' standings.
    addKnownResource<OFUserGameStat>(map);
}

void OFGameDiscoveryService::getDiscoveryPageNamed(const std::string& pageName, int page, OFInvocation* onSuccess,
                                                   OFInvocation* onFailure) {
    auto* s = sharedInstance();
    // Without a service instance the failure is reported at once, before this call returns, so a
    // caller must be ready for onFailure to run inside its own call.
    if (!s) {
        if (onFailure) onFailure->invoke();
        return;
    }
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    // Dashboard orientations 3 and 4 are the landscape ones.
    const int orientation = VuzoVedev::getDashboardOrientation();
    // The large-screen test comes first and hides the orientation: orientation 3 gives "ipad" on a
    // large screen and "landscape" on a small one, while 1 on a small screen gives "portrait".
    w->ioNSStringToKey("orientation", VuzoVedev::isLargeScreen()             ? "ipad"
                                      : (orientation == 3 || orientation == 4) ? "landscape"
                                                                               : "portrait");
    w->ioNSStringToKey("client_application_id", VuzoVedev::clientApplicationId());
    // The name "now_playing_featured_placement" becomes
    // "game_discovery_categories/now_playing_featured_placement.xml".
    const std::string path =
        pageName.empty() ? std::string("game_discovery_categories") : "game_discovery_categories/" + pageName + ".xml";
    s->_performAction(path, w->getQueryParametersAsOFURLRequestParameters(), "GET", onSuccess, onFailure, 0, nullptr,
                      false);
}

void OFGameDiscoveryService::getGameDiscoveryCategories(OFInvocation* onSuccess, OFInvocation* onFailure) {
    getDiscoveryPageNamed("", 1, onSuccess, onFailure);
}

void OFGameDiscoveryService::getNowPlayingFeaturedPlacement(OFInvocation* onSuccess, OFInvocation* onFailure) {
    getDiscoveryPageNamed("now_playing_featured_placement", 1, onSuccess, onFailure);
}

OFRequestHandle* OFGameDiscoveryService::getIndex(OFInvocation* onSuccess, OFInvocation* onFailure) {
    getGameDiscoveryCategories(onSuccess, onFailure);
    // The page request yields no handle, so the result is always null here and does not mean
    // failure.
    return nullptr;
}
