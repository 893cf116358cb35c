/*
 * Ties one dispatched click to the dashboard it opens. listenWithParams makes the listener and
 * registers it for the two dashboard notifications; the dispatcher's callbacks then say what kind
 * of action follows. Appearing stores the start time, disappearing turns it into a duration, and
 * letGo ends the listening. The alive_ flag is checked by the notification handlers and by letGo,
 * so a late call does nothing.
 */
#include "OFGameFeedDashboardAnalyticsListener.h"

#include "Foundation/NSDate.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "OFGameFeedContent.h"
#include "VuzoVedev+NSNotification.h"

// The names registered here must match the sel() strings given to addObserver.
NS_IMPLEMENT_CLASS(OFGameFeedDashboardAnalyticsListener, NSObject,
    cls.method("dashboardWillAppear:", &OFGameFeedDashboardAnalyticsListener::dashboardWillAppear);
    cls.method("dashboardWillDisappear:", &OFGameFeedDashboardAnalyticsListener::dashboardWillDisappear);
)

OFGameFeedDashboardAnalyticsListener* OFGameFeedDashboardAnalyticsListener::listenWithParams(NSDictionary* params) {
    auto* listener = NSMake<OFGameFeedDashboardAnalyticsListener>([](auto* l) { return l->init(); });
    listener->analyticsParams_ = params;
    listener->alive_ = true;  // the reference NSMake gave is the listener's own
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(listener, sel("dashboardWillAppear:"), OFNSNotificationDashboardWillAppear, nullptr);
    center->addObserver(listener, sel("dashboardWillDisappear:"), OFNSNotificationDashboardWillDisappear, nullptr);
    return listener;
}

OFGameFeedDashboardAnalyticsListener::~OFGameFeedDashboardAnalyticsListener() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Several paths can end here for one listener, such as a refused URL and a later notification.
// alive_ lets the first through, so the single own reference is given up once.
void OFGameFeedDashboardAnalyticsListener::letGo() {
    if (!alive_) return;
    alive_ = false;
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // Not at once: the dispatcher or the notification centre is still calling it.
    autorelease();
}

// After "login" the listener stays registered, but only so that the dashboard's going can release
// it.
void OFGameFeedDashboardAnalyticsListener::dispatcherWillDispatchActionWithParams(OFURLDispatcher*,
                                                                                  const std::string& action,
                                                                                  NSDictionary*) {
    if (action == "login") listeningForLogin_ = true;
    else if (action != "dashboardPage") letGo();
}

void OFGameFeedDashboardAnalyticsListener::dispatcherWontDispatchAction(OFURLDispatcher*, NSURL*) { letGo(); }

void OFGameFeedDashboardAnalyticsListener::dashboardWillAppear(NSNotification*) {
    if (!alive_ || listeningForLogin_) return;
    startDate_ = NSDate::timeIntervalSinceReferenceDateNow();
    OFGameFeedContent::logEvent("dashboard_start", analyticsParams_);
}

void OFGameFeedDashboardAnalyticsListener::dashboardWillDisappear(NSNotification*) {
    if (!alive_) return;
    if (!listeningForLogin_) {
        // A copy, so that "duration" does not end up in the click's own parameters.
        NSMutableDictionary* params = analyticsParams_ ? NSMutableDictionary::dictionaryWithDictionary(analyticsParams_)
                                                       : NSMutableDictionary::dictionary();
        // Appearing at 100.0 and going at 112.5 gives 12.5; if no appearance was recorded the
        // duration is 0.
        double duration = startDate_ ? NSDate::timeIntervalSinceReferenceDateNow() - *startDate_ : 0.0;
        params->setObject(NSNumber::numberWithDouble(duration), "duration");
        OFGameFeedContent::logEvent("dashboard_end", params);
    }
    letGo();
}
