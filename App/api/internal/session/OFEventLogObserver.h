#pragma once
// Feeds the client's own log: saves it when the application resigns
// active, goes to the background or terminates; logs the life-cycle action
// keys ("game_exit", "game_background", "game_foreground"); uploads when the
// network comes back from unreachable; and stamps every record with the
// session's fields.
#include "Foundation/NSObject.h"
#include "OFEventObserver.h"
#include "OFReachability.h"

class NSNotification;

class OFEventLogObserver : public NSObject, public OFEventObserver, public OFReachabilityObserver {
    NS_CLASS(OFEventLogObserver, NSObject)

    bool init() override;
    ~OFEventLogObserver() override;
    // Registers with the reachability service of the running client (its
    // instance changes with every start-up); again does no harm.
    void attachToReachability();

    void eventLogWillLogEvent(OFEventLog* log, const std::string& eventName, NSMutableDictionary* parameters) override;
    void reachabilityChangedFrom(int oldStatus, int newStatus) override;

    void applicationWillResignActive(NSNotification*);
    void applicationWillTerminate(NSNotification*);
    void applicationWillEnterForeground(NSNotification*);
    void applicationDidEnterBackground(NSNotification*);
};
