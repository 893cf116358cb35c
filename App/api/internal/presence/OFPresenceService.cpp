#include "OFPresenceService.h"

NS_IMPLEMENT_CLASS(OFPresenceService, NSObject)

OFPresenceService* OFPresenceService::sharedInstance() { return nullptr; }

bool OFPresenceService::isHttpPipeEnabled() {
    OFPresenceService* s = sharedInstance();
    return s && s->isActive() && s->pipeHttpOverPresence() && s->httpPipeAvailable();
}
