// The listener a feed item's click hands the URL dispatcher: the dashboard's
// appearance and how long it stayed reach the feed's log with the click's
// parameters; logins, other actions and refused URLs log nothing.
#include <cmath>

#include "../../social/core/FreshClientHome.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "GameFeedFixture.h"
#include "OFGameFeedDashboardAnalyticsListener.h"
#include "OFURLDispatcher.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

namespace {

// One text and one number, so the test can check that both kinds of value reach the log. The
// dictionary is autoreleased, so callers need a pool.
NSDictionary* clickParams() {
    return NSDictionary::dictionaryWithEntries(
        {{"item_type", NSString::stringWithString("post")}, {"feed_position", NSNumber::numberWithInt(2)}});
}

// No dashboard is opened: the two notices stand in for it, and the time advanced between them is
// the stay to be measured.
void showDashboardFor(UITestDriver& driver, double seconds) {
    VuzoVedev::postDashboardWillAppear();
    driver.advance(seconds);
    VuzoVedev::postDashboardWillDisappear();
}

TEST(GameFeedAnalyticsListener, LogsHowLongTheDashboardStayed) {
    // Declared first and so drained last, which keeps the autoreleased objects until the test
    // ends.
    NSAutoreleasePool pool;
    FreshClientHome home;
    UITestDriver driver;
    auto* listener = OFGameFeedDashboardAnalyticsListener::listenWithParams(clickParams());
    // Being told of this action is what makes the listener log the next showing; the actions in
    // the test below do not.
    listener->dispatcherWillDispatchActionWithParams(OFURLDispatcher::defaultDispatcher(), "dashboardPage", nullptr);
    showDashboardFor(driver, 2.5);
    showDashboardFor(driver, 1.0);  // gone after the first: nothing more

    // The exact list also fixes the order and shows that the second showing added nothing.
    EXPECT_EQ(GameFeedClient::feedEvents(), (std::vector<std::string>{"dashboard_start", "dashboard_end"}));
    NSDictionary* start = GameFeedClient::lastFeedEvent("dashboard_start");
    NSDictionary* end = GameFeedClient::lastFeedEvent("dashboard_end");
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->stringForKey("item_type"), "post");
    EXPECT_EQ(end->stringForKey("item_type"), "post");
    EXPECT_EQ(end->intForKey("feed_position"), 2);
    // Between 2.48 and 2.52 passes. The second showing's 1.0, or 3.5 for both together, would
    // fail.
    EXPECT_NEAR(end->doubleForKey("duration"), 2.5, 0.02);
}

TEST(GameFeedAnalyticsListener, LoginsOtherActionsAndRefusedURLsLogNothing) {
    NSAutoreleasePool pool;
    FreshClientHome home;
    UITestDriver driver;
    struct Case {
        const char* action;  // told as dispatched, or "" for a URL the dispatcher refuses
    } cases[] = {{"login"}, {"openModalBrowser"}, {""}};
    for (const Case& c : cases) {
        {
            // Each case has its own pool, so what it autoreleased is drained before the log is
            // read and the next case begins.
            NSAutoreleasePool inner;
            auto* listener = OFGameFeedDashboardAnalyticsListener::listenWithParams(clickParams());
            // The empty string marks the refused URL, which goes through the dispatcher itself
            // instead of a direct call to the listener.
            if (*c.action)
                listener->dispatcherWillDispatchActionWithParams(OFURLDispatcher::defaultDispatcher(), c.action, nullptr);
            else
                OFURLDispatcher::defaultDispatcher()->dispatchAction(NSURL::URLWithString("ftp://example.com/x"), listener);
            // Shown twice, so that a listener logging only at a later showing is caught too.
            showDashboardFor(driver, 1.0);
            showDashboardFor(driver, 1.0);
        }
        // Nothing here clears the log between cases, so an event logged by the first case would
        // fail the later ones as well.
        EXPECT_TRUE(GameFeedClient::feedEvents().empty()) << c.action;
    }
}

}  // namespace
