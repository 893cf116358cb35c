#pragma once
// The web UI's manifest and assets. The download comes with the web UI;
// until then updateToManifest only logs (level 100).
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFWebViewManifestService : public OFService {
    NS_CLASS(OFWebViewManifestService, OFService)
    OF_SERVICE(OFWebViewManifestService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static void updateToManifest();
};
