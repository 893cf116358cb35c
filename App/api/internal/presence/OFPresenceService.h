#pragma once
// The presence channel: a service singleton (initializeService at start-up,
// shutdownService at shutdown). Its socket comes with the presence feature;
// until then it never connects (connect and disconnect only log at level
// 100), so HTTP piping over presence is off.
#include "OFService.h"

class OFPresenceService : public OFService {
    NS_CLASS(OFPresenceService, OFService)
    OF_SERVICE(OFPresenceService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // True only with a shared, active service that pipes HTTP and has the pipe available.
    static bool isHttpPipeEnabled();

    void connect();
    void disconnect();
    bool isActive() const { return false; }
    bool pipeHttpOverPresence() const { return false; }
    bool httpPipeAvailable() const { return false; }
};
