#pragma once
// The game-discovery pages: categories, banners, news items and games.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFGameDiscoveryService : public OFService {
    NS_CLASS(OFGameDiscoveryService, OFService)
    OF_SERVICE(OFGameDiscoveryService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // An empty name asks for the index, "game_discovery_categories" without ".xml".
    static void getDiscoveryPageNamed(const std::string& pageName, int page, OFInvocation* onSuccess,
                                      OFInvocation* onFailure);
    static void getGameDiscoveryCategories(OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getNowPlayingFeaturedPlacement(OFInvocation* onSuccess, OFInvocation* onFailure);
    static OFRequestHandle* getIndex(OFInvocation* onSuccess, OFInvocation* onFailure);
};
