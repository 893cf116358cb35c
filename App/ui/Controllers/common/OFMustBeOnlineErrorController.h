#pragma once
// The dead-end screen for a player who is offline: it leaves by itself as
// soon as the server can be reached again.
#include "OFDeadEndErrorController.h"
#include "OFReachability.h"

class OFMustBeOnlineErrorController : public OFDeadEndErrorController, public OFReachabilityObserver {
    NS_CLASS(OFMustBeOnlineErrorController, OFDeadEndErrorController)

    ~OFMustBeOnlineErrorController() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void reachabilityChangedFrom(int oldStatus, int newStatus) override;

private:
    bool mObserving = false;
};
