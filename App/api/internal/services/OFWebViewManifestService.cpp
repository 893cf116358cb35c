#include "OFWebViewManifestService.h"

#include "OFLogging.h"

NS_IMPLEMENT_CLASS(OFWebViewManifestService, OFService)
OF_IMPLEMENT_SERVICE(OFWebViewManifestService)

void OFWebViewManifestService::populateKnownResourceMap(OFResourceMap&) {
    // The manifest is not a resource of the XML replies.
}

void OFWebViewManifestService::updateToManifest() {
    OFLog(kOFLogRankDiagnostic, "OFWebViewManifestService: no web UI to update yet");
}
