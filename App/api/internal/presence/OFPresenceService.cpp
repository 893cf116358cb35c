#include "OFPresenceService.h"

#include "OFLogging.h"

NS_IMPLEMENT_CLASS(OFPresenceService, OFService)
OF_IMPLEMENT_SERVICE(OFPresenceService)

void OFPresenceService::populateKnownResourceMap(OFResourceMap&) {
    // Presence messages are not resources of the XML replies.
}

bool OFPresenceService::isHttpPipeEnabled() {
    OFPresenceService* s = sharedInstance();
    return s && s->isActive() && s->pipeHttpOverPresence() && s->httpPipeAvailable();
}

void OFPresenceService::connect() { OFLog(kOFLogRankDiagnostic, "OFPresenceService: no presence channel to connect"); }

void OFPresenceService::disconnect() {
    OFLog(kOFLogRankDiagnostic, "OFPresenceService: no presence channel to disconnect");
}
