#pragma once
// The presence channel. None is created until the client core starts one, so
// HTTP piping over presence is off.
#include "Foundation/NSObject.h"

class OFPresenceService : public NSObject {
    NS_CLASS(OFPresenceService, NSObject)

    // nullptr when none was created.
    static OFPresenceService* sharedInstance();
    // True only with a shared, active service that pipes HTTP and has the pipe available.
    static bool isHttpPipeEnabled();

    bool isActive() const { return false; }
    bool pipeHttpOverPresence() const { return false; }
    bool httpPipeAvailable() const { return false; }
};
