// The game's own bundle names no server. A player who never approved the
// network opens the trophy (the achievements launcher) and Scores (the
// high-score launcher): the offline dashboard comes up at once with what the
// device holds (the bundle's offline configuration in the offline store), no
// approval screen and no login alert; and every control on it either works
// without a server or is turned off. Each enabled control is tapped on a
// dashboard of its own and must lead to no alert, no approval and no error
// screen. Nothing waits on a server: once the slides are over no spinner is
// left, and a board without a run says so in a plain line. With
// BIRD_WRITE_REVIEW set the pictures go to tests/ui/review/no-server-*.png.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "OFDeadEndErrorController.h"
#include "OFHighScoreService.h"
#include "OFLoadingView.h"
#include "OFNavigationController.h"
#include "OFOfflineService.h"
#include "OFOfflineStore.h"
#include "OFSettings.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIControl.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"

namespace {

// The bundle's offline configuration in an offline store in memory.
class NoServerOfflineStore {
public:
    NoServerOfflineStore() {
        sqlite3_open(":memory:", &db_);
        OFOfflineStore::useConnections(db_, db_);
        OFOfflineService::setupOfflineSupport();
        std::ifstream in(std::string(BIRD_SOURCE_DIR) + "/resources/vuzovedev_offline_config.xml");
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ok_ = !xml.empty() && OFOfflineService::applyOfflineConfig(xml);
    }
    ~NoServerOfflineStore() {
        OFOfflineStore::useConnections(nullptr, nullptr);
        sqlite3_close(db_);
    }
    NoServerOfflineStore(const NoServerOfflineStore&) = delete;
    NoServerOfflineStore& operator=(const NoServerOfflineStore&) = delete;
    bool ok() const { return ok_; }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

struct NoServerOpener {
    const char* name;
    void (*open)();
    const char* shows;  // the screen on top
    const char* says;   // a line the screen shows ("" for none asked)
};
const NoServerOpener kNoServerOpeners[] = {
    {"trophy", [] { VuzoVedev::launchDashboardWithAchievementsPage(); }, "OFAchievementListController", ""},
    // No run yet: the board says what will show up there.
    {"scores", [] { VuzoVedev::launchDashboardWithHighscorePage("741567"); }, "OFHighScoreController",
     "You have not posted any yet."},
};

// A first start of the game on its own bundle: nobody approved the network.
struct NoServerFirstStart {
    explicit NoServerFirstStart(const char* profile)
        : game(profile, {.approved = false, .loggedIn = false, .online = false}) {
        // The settings as the game's own bundle gives them.
        OFSettings::deleteInstance();
    }
    DashboardOverGame game;
    NoServerOfflineStore store;
};

// A control the player can tap: enabled buttons (the tabs' among them) and
// switches on the screen.
struct NoServerTarget {
    std::string what;
    CGPoint at;
};

std::vector<NoServerTarget> noServerTargets(DashboardOverGame& g) {
    std::vector<NoServerTarget> out;
    for (UIView* v : g.driver().findAll([](UIView* v) {
             auto* c = dynamic_cast<UIControl*>(v);
             return c && c->isEnabled() && c->isUserInteractionEnabled() && UITestDriver::isShown(c) && c->alpha() > 0.05f;
         })) {
        const std::string text = UITestDriver::textOf(v);
        out.push_back({v->className() + (text.empty() ? "" : " \"" + text + "\""), UITestDriver::centerOf(v)});
    }
    return out;
}

// The texts shown on the screen that hold `part`.
std::vector<std::string> noServerTextsWith(DashboardOverGame& g, const std::string& part) {
    std::vector<std::string> out;
    for (UIView* v : g.driver().findAll([&](UIView* v) {
             return UITestDriver::isShown(v) && UITestDriver::textOf(v).find(part) != std::string::npos;
         }))
        out.push_back(UITestDriver::textOf(v));
    return out;
}

// The dashboard's loading panel (its spinner) is up, or still on its way out.
bool noServerSpinnerShown(DashboardOverGame& g) {
    auto* nav = dynamic_cast<OFNavigationController*>(VuzoVedev::getActiveNavigationController());
    return (nav && nav->loadingController()) ||
           g.driver().find([](UIView* v) { return dynamic_cast<OFLoadingView*>(v) && UITestDriver::isShown(v); });
}

// Why the screen is a dead end for a game without a server; "" when it is not.
std::string noServerDeadEnd() {
    if (!UIAlertView::visibleAlerts().empty())
        return "an alert: " + UIAlertView::visibleAlerts()[0]->title() + " / " + UIAlertView::visibleAlerts()[0]->message();
    if (VuzoVedev::activeIntroNavigationController()) return "the approval or account screens";
    if (UINavigationController* nav = VuzoVedev::getActiveNavigationController())
        for (UIViewController* c : nav->viewControllers())
            if (dynamic_cast<OFDeadEndErrorController*>(c)) return "an error screen";
    return "";
}

}  // namespace

TEST(NoServerDashboard, TheTrophyAndScoresShowWhatTheDeviceHoldsAndNoButtonThatCannotSucceed) {
    for (const char* profile : {"iphone", "ipad"}) {
        for (const NoServerOpener& opener : kNoServerOpeners) {
            SCOPED_TRACE(std::string(profile) + " " + opener.name);
            std::vector<NoServerTarget> targets;
            {
                NSAutoreleasePool pool;
                NoServerFirstStart s(profile);
                ASSERT_TRUE(s.game.ok());
                ASSERT_TRUE(s.store.ok());
                ASSERT_FALSE(OFSettings::instance()->isServerConfigured()) << "the game's own bundle";
                opener.open();
                s.game.driver().advance(0.7);
                // The list and the board slide in one after the other: the
                // picture is of the screen at rest, not of the slides.
                s.game.driver().settle(5);
                EXPECT_EQ(noServerDeadEnd(), "");
                ASSERT_NE(s.game.dashboard(), nullptr) << "the offline dashboard";
                EXPECT_FALSE(VuzoVedev::hasUserSetRivorAccess()) << "nothing asked, nothing answered";
                const std::string suffix = std::string(profile) == "ipad" ? "-large" : "";
                s.game.picture(std::string("no-server-") + opener.name + suffix + ".png");
                // Everything the device holds is at hand: no spinner waits for anything.
                EXPECT_FALSE(noServerSpinnerShown(s.game));
                if (*opener.says) {
                    EXPECT_FALSE(noServerTextsWith(s.game, opener.says).empty()) << opener.says;
                }
                targets = noServerTargets(s.game);
                // The device's own achievements, or its own high scores, over the game's page.
                UINavigationController* nav = VuzoVedev::getActiveNavigationController();
                ASSERT_NE(nav, nullptr);
                ASSERT_NE(nav->topViewController(), nullptr);
                EXPECT_EQ(nav->topViewController()->className(), opener.shows);
            }
            for (size_t i = 0; i < targets.size(); ++i) {
                SCOPED_TRACE(targets[i].what);
                NSAutoreleasePool pool;
                NoServerFirstStart s(profile);
                opener.open();
                s.game.driver().advance(0.7);
                s.game.driver().settle(5);
                s.game.driver().tapAt(targets[i].at);
                s.game.driver().advance(1.0);
                EXPECT_EQ(noServerDeadEnd(), "");
                EXPECT_FALSE(VuzoVedev::hasUserSetRivorAccess());
                for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
                s.game.driver().advance(0.1);
            }
        }
    }
}

// A board the player has flown: its Scores list the runs the device holds,
// at once, with no spinner and no line that nothing is there.
TEST(NoServerDashboard, TheScoresListTheRunsTheDeviceHolds) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        NSAutoreleasePool pool;
        NoServerFirstStart s(profile);
        ASSERT_TRUE(s.game.ok());
        ASSERT_TRUE(s.store.ok());
        OFHighScoreService::setHighScore(412, "412 m", "741567", true, nullptr, nullptr);
        VuzoVedev::launchDashboardWithHighscorePage("741567");
        s.game.driver().advance(0.7);
        s.game.driver().settle(5);
        EXPECT_EQ(noServerDeadEnd(), "");
        EXPECT_FALSE(noServerSpinnerShown(s.game));
        EXPECT_FALSE(noServerTextsWith(s.game, "412 m").empty()) << "the run's row";
        EXPECT_TRUE(noServerTextsWith(s.game, "You have not posted any yet.").empty());
    }
}
