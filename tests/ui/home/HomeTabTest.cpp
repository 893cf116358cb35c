// The home tab and the newsletter, reached as the player reaches them: the
// dashboard opened from the game, the "Me" tab tapped, the client's services
// against the loopback server.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "HomeOverGame.h"
#include "OFBadgeView.h"
#include "OFControllerLoaderObjC.h"
#include "OFNavigationController.h"
#include "OFNewsLetterController.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISwitch.h"
#include "VuzoVedev+NSNotification.h"

namespace {

// The tab's badge as the player sees it: "" when hidden.
std::string shownBadge(OFTabBarItem* tab) {
    OFBadgeView* badge = tab ? tab->badgeView() : nullptr;
    // A missing tab, badge or label reads the same as a hidden badge, so a test expecting ""
    // should first establish that the tab exists, as the callers here do through openMeTab().
    if (!badge || badge->isHidden() || !badge->label()) return "";
    return badge->label()->text();
}

// Counts over the whole request log, so the result is a running total for the life of the server,
// not the number since the last call. Method and path must both match exactly.
int requestsTo(const SocialTestServer& server, const std::string& method, const std::string& path) {
    int n = 0;
    for (const auto& r : server.requestLog()) n += r.method == method && r.path == path;
    return n;
}

// The 4242 in the path is the application id that HomeOverGame sets; the two have to change
// together or the counts stay at 0.
const char* const kNewsletterPath = "/client_applications/4242/news_letter_subscription.xml";

}  // namespace

TEST(HomeTab, TheMeTabOpenedFromTheGameShowsTheHomeScreenAtItsRoot) {
    // Declared before the fixture so that it is destroyed after it: objects autoreleased during
    // the test last until HomeOverGame has shut its services down.
    NSAutoreleasePool pool;
    HomeOverGame home("iphone");
    ASSERT_TRUE(home.ok());
    OFMyRivorController* screen = home.openMeTab();
    ASSERT_NE(screen, nullptr) << "the \"Me\" tab's root is the home screen";
    EXPECT_EQ(home.game().dashboard()->tabBar()->selectedTab(), home.meTab());
    EXPECT_EQ(home.meStack()->viewControllers().size(), 1u);
    EXPECT_TRUE(UITestDriver::isShown(screen->view()));
    for (const char* button : {"My Friends", "My Games", "Inbox", "Settings", "Help"}) {
        // The search may find nothing, so the pointer is tested before isShown() and a missing
        // button fails by name instead of crashing.
        UIView* found = home.driver().findByText(button);
        EXPECT_TRUE(found && UITestDriver::isShown(found)) << button;
    }
    // The home screen is the player's own page: the server hears it was seen.
    EXPECT_TRUE(home.spinUntil([&] { return requestsTo(home.server(), "GET", "/profiles/viewed_own") == 1; }));
}

TEST(HomeTab, PendingFriendsAndUnreadInboxItemsAddUpOnTheTab) {
    NSAutoreleasePool pool;
    HomeOverGame home("iphone");
    ASSERT_TRUE(home.ok());
    OFMyRivorController* screen = home.openMeTab();
    ASSERT_NE(screen, nullptr);
    // As the bootstrap hands them over: the counts, each posted.
    VuzoVedev::setPendingFriendsCount(3);
    // The inbox badge adds up the unread counts, 1 + 1 + 0 = 2, and the tab adds the pending
    // friends to that, 3 + 2 = 5.
    VuzoVedev::setUnreadIMCount(1, 1, 0);
    home.driver().advance(0.1);
    EXPECT_EQ(shownBadge(home.meTab()), "5");
    EXPECT_EQ(screen->friendsBadge()->value(), 3);
    EXPECT_EQ(screen->inboxBadge()->value(), 2);
    EXPECT_FALSE(screen->friendsBadge()->isHidden());
    HomeOverGame::clearCounts();
    home.driver().advance(0.1);
    EXPECT_EQ(shownBadge(home.meTab()), "") << "0 and 0 hide the tab's badge";
    EXPECT_TRUE(screen->friendsBadge()->isHidden());
    EXPECT_TRUE(screen->inboxBadge()->isHidden());
}

// Counts arrive in notifications whose numbers the server chose: a negative
// one counts as none, a huge one stays a (large) number, and the badges stay
// inside the screen.
TEST(HomeTab, NegativeAndHugeCountsStillLayOut) {
    NSAutoreleasePool pool;
    HomeOverGame home("iphone");
    ASSERT_TRUE(home.ok());
    OFMyRivorController* screen = home.openMeTab();
    ASSERT_NE(screen, nullptr);
    // The two numbers as posted, then what the friends badge, the inbox badge and the tab should
    // show for them.
    struct Case {
        const char* what;
        NSNumber* friends;
        NSNumber* inbox;
        int friendsShown, inboxShown;
        const char* tab;
    };
    // In the last case the friends number is above the signed 64-bit range and the inbox number
    // above the 32-bit one. Each badge stops at INT_MAX, and so does their sum on the tab, which
    // must not wrap to a negative number.
    const Case cases[] = {
        {"negative", NSNumber::numberWithLongLong(-4), NSNumber::numberWithLongLong(-1), 0, 0, ""},
        {"negative and some", NSNumber::numberWithLongLong(-4), NSNumber::numberWithUnsignedLongLong(7), 0, 7, "7"},
        {"huge", NSNumber::numberWithUnsignedLongLong(18000000000000000000ull), NSNumber::numberWithLongLong(9000000000ll),
         INT_MAX, INT_MAX, "2147483647"},
    };
    // All cases run on the same screen with no clearing between them, so each one must post both
    // counts to replace those left by the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        // Posted directly, not through the VuzoVedev setters, so that the observers get the
        // NSNumber itself and have to bring it into range themselves.
        center->postNotificationName(OFNSNotificationPendingFriendCountChanged, nullptr,
                                     NSDictionary::dictionaryWithObject(c.friends, OFNSNotificationInfoPendingFriendCount));
        center->postNotificationName(OFNSNotificationUnreadInboxCountChanged, nullptr,
                                     NSDictionary::dictionaryWithObject(c.inbox, OFNSNotificationInfoUnreadInboxCount));
        home.driver().advance(0.1);
        EXPECT_EQ(screen->friendsBadge()->value(), c.friendsShown);
        EXPECT_EQ(screen->inboxBadge()->value(), c.inboxShown);
        EXPECT_EQ(shownBadge(home.meTab()), c.tab);
        const CGRect page = screen->view()->bounds();
        for (OFBadgeView* badge : {screen->friendsBadge(), screen->inboxBadge()}) {
            // A badge's frame is in its superview's coordinates, so it is converted to the screen
            // view's before the left and right edges are compared with the page.
            const CGRect r = badge->superview()->convertRectToView(badge->frame(), screen->view());
            EXPECT_GE(r.origin.x, page.origin.x);
            EXPECT_LE(CGRectGetMaxX(r), CGRectGetMaxX(page));
        }
    }
}

// The newsletter screen pushed on the home tab's stack, as the settings push it.
class Newsletter : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can rely on the
    // home tab's stack being there.
    void SetUp() override {
        ASSERT_TRUE(home_.ok());
        ASSERT_NE(home_.openMeTab(), nullptr);
    }
    OFNewsLetterController* open() {
        auto* screen = dynamic_cast<OFNewsLetterController*>(OFControllerLoaderObjC::loader()->load("NewsLetter"));
        if (!screen) return nullptr;
        home_.meStack()->pushViewController(screen, true);
        home_.driver().advance(0.7);
        return screen;
    }
    // Takes the total of GETs expected since the fixture began, not the number of new ones. With
    // one too many the equality is never met and the wait runs out, returning false. A logged GET
    // only shows that the request arrived, so the second wait lasts until the loading screen is
    // gone before a test looks at the switch.
    bool readBack(int gets) {
        return home_.spinUntil([&] { return requestsTo(home_.server(), "GET", kNewsletterPath) == gets; }) &&
               home_.spinUntil([&] {
                   auto* stack = dynamic_cast<OFNavigationController*>(home_.meStack());
                   return stack && !stack->loadingController();
               });
    }

    // Members are destroyed in reverse order, so the pool has to stay above home_ to outlast it.
    NSAutoreleasePool pool_;
    HomeOverGame home_{"iphone"};
};

TEST_F(Newsletter, TheSwitchFollowsTheServersSubscriptionList) {
    // Read again each time the screen appears: one entry turns it on, an empty list off.
    OFNewsLetterController* screen = nullptr;
    // Carried across the rounds because readBack() wants the total: it is called with 1, 2 and 3.
    int gets = 0;
    // On, off, then on again covers a change in each direction, so a switch that kept its earlier
    // state would fail.
    for (bool subscribed : {true, false, true}) {
        SCOPED_TRACE(subscribed ? "one entry" : "empty list");
        // Set before the screen appears, since appearing is what triggers the read.
        home_.server().setNewsletterSubscribed("4242", subscribed);
        if (!screen) {
            screen = open();
            ASSERT_NE(screen, nullptr);
        } else {
            // Back from a screen pushed over it.
            home_.meStack()->pushViewController(NSCreate<OFViewController>(), false);
            // Gives the covering screen time to appear, so that the pop brings the newsletter back
            // into view and starts another read.
            home_.driver().advance(0.1);
            home_.meStack()->popViewControllerAnimated(false);
        }
        ASSERT_TRUE(readBack(++gets));
        EXPECT_EQ(screen->subscriptionSwitch()->isOn(), subscribed);
    }
}

TEST_F(Newsletter, WithoutAnEmailLoginTheSwitchStaysOffAndOffersOne) {
    VuzoVedev::setLoggedInUserHasHttpBasicCredential(false);
    OFNewsLetterController* screen = open();
    ASSERT_NE(screen, nullptr);
    // The first read is finished before the tap, so a late reply cannot move the switch and blur
    // what the tap did.
    ASSERT_TRUE(readBack(1));
    home_.driver().tap(screen->subscriptionSwitch());
    home_.driver().advance(0.1);
    EXPECT_FALSE(screen->subscriptionSwitch()->isOn());
    const auto sheets = UIActionSheet::visibleSheets();
    // Fatal on purpose, as the next lines index sheets[0].
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->title(), "To subscribe you must first enable account retrieval with an e-mail and password.");
    EXPECT_EQ(sheets[0]->buttonTitles(), (std::vector<std::string>{"Enable Account Retrieval", "Cancel"}));
    ASSERT_TRUE(home_.driver().answerActionSheet("Cancel"));
    home_.driver().advance(0.5);
    EXPECT_FALSE(screen->subscriptionSwitch()->isOn());
    EXPECT_FALSE(screen->securingAccount());
    EXPECT_EQ(requestsTo(home_.server(), "POST", kNewsletterPath), 0);
    EXPECT_TRUE(home_.server().newsletterSubscriptions().empty());
}

TEST_F(Newsletter, WithAnEmailLoginTheSwitchSubscribesAtOnce) {
    // This flag is static state that outlives the test; HomeOverGame's destructor sets it back to
    // false.
    VuzoVedev::setLoggedInUserHasHttpBasicCredential(true);
    OFNewsLetterController* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(readBack(1));
    home_.driver().tap(screen->subscriptionSwitch());
    // Checked before waiting for the POST, so the switch has to turn on with the tap and not with
    // the server's reply.
    EXPECT_TRUE(screen->subscriptionSwitch()->isOn());
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
    ASSERT_TRUE(home_.spinUntil([&] { return requestsTo(home_.server(), "POST", kNewsletterPath) == 1; }));
    // The log for this path also holds the GET made when the screen opened, so only the POST is
    // examined. On failure the server's reason for refusing it is printed.
    for (const auto& r : home_.server().requestsTo(kNewsletterPath)) {
        if (r.method == "POST") {
            EXPECT_TRUE(r.verified) << r.refusal;
        }
    }
    EXPECT_EQ(home_.server().newsletterSubscriptions(), (std::set<std::string>{"4242"}));
    EXPECT_TRUE(screen->subscriptionSwitch()->isOn());
}

// The game's name is data: shown as it stands, never read as format or markup.
TEST_F(Newsletter, TheGamesNameIsPlainText) {
    // Replaces the fixture's name before open() loads the screen. Used as a format string, this
    // name would have its %@ and %d take arguments; read as markup, it would lose its tags. The
    // label must keep every character.
    VuzoVedev::setApplicationDisplayName("Cave <b>%@</b> 100%d");
    OFNewsLetterController* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->descriptionLabel()->text(),
              "Subscribe to email updates from the developer of Cave <b>%@</b> 100%d.  Don't worry, your email address "
              "is stored securely and won't be shared with any third parties.");
}
