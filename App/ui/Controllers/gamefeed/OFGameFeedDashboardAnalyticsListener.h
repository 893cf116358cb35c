#pragma once
// Follows one click of a feed item that opens the dashboard: logs
// "dashboard_start" when the dashboard appears and "dashboard_end" with how
// long it stayed ("duration", seconds) when it goes, both with the click's
// analytics parameters. A click that asks for a login logs nothing; any
// other action, or a URL the dispatcher refuses, ends the listening at
// once. The listener owns itself until then.
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFURLDispatcherObserver.h"

class NSDictionary;
class NSNotification;

class OFGameFeedDashboardAnalyticsListener : public NSObject, public OFURLDispatcherObserver {
    NS_CLASS(OFGameFeedDashboardAnalyticsListener, NSObject)

    // A listener that keeps itself alive; hand it to the dispatcher.
    static OFGameFeedDashboardAnalyticsListener* listenWithParams(NSDictionary* params);

    void dispatcherWillDispatchActionWithParams(OFURLDispatcher* dispatcher, const std::string& action,
                                                NSDictionary* params) override;
    void dispatcherWontDispatchAction(OFURLDispatcher* dispatcher, NSURL* actionURL) override;
    void dashboardWillAppear(NSNotification* notification);
    void dashboardWillDisappear(NSNotification* notification);

    NSDictionary* analyticsParams() const { return analyticsParams_; }
    bool listeningForLogin() const { return listeningForLogin_; }
    ~OFGameFeedDashboardAnalyticsListener() override;

private:
    void letGo();

    Ref<NSDictionary> analyticsParams_;
    bool listeningForLogin_ = false;
    std::optional<double> startDate_;
    bool alive_ = false;
};
