// The server goes away while the dashboard is open over the game: the next
// list that cannot reach it takes the whole dashboard to its offline state
// (the game's page, the other tabs off) instead of an error page with codes
// for each list; the client then asks the server now and then, quietly, and
// once it answers again logs the player in again, which brings the
// dashboard back online. Offline, the game's page shows the rows that need
// the server as disabled: dimmed, and a tap pushes nothing. With
// BIRD_WRITE_REVIEW set the
// pictures go to tests/ui/review/server-gone-*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSRunLoop.h"
#include "OFDeadEndErrorController.h"
#include "OFBadgeButton.h"
#include "OFGameProfileController.h"
#include "OFInvocation.h"
#include "OFOAuthAPI.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFService.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "SocialTestServer.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"
#include "../support/LocalLeaderboards.h"

namespace {

class ServerGoneHost : public OFProviderHost {
public:
    bool hasUserApprovedRivor() override { return true; }
    bool isConnectedToInternet() override { return true; }
};

// Counts the logins asked for, by how they end.
class ServerGoneLogins : public NSObject {
    NS_CLASS(ServerGoneLogins, NSObject)
public:
    void ended() { ++count; }
    int count = 0;
};

struct ServerGoneClient {
    DashboardOverGame game;
    std::unique_ptr<SocialTestServer> server = std::make_unique<SocialTestServer>();
    int port = server->port();
    ServerGoneHost host;
    Ref<OFProvider> provider;

    explicit ServerGoneClient(const char* profile) : game(profile, {}) {
        game.driver().wallClock().set(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        provider = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server->options().consumerKey, server->options().consumerSecret,
                                         server->url());
        }));
        provider->setHost(&host);
        server->addUser({"77", "Mira", 10});
        const SocialTestServer::Token token = server->issueAccessToken("77");
        provider->setAccessToken(token.token, token.secret);
        VuzoVedev::setProvider(provider.get());
        OFService::setProviderForActions(provider.get());
    }
    ~ServerGoneClient() {
        provider->shutdown();
        OFService::setProviderForActions(nullptr);
        VuzoVedev::setProvider(nullptr);
        provider->setHost(nullptr);
    }
    template <class F>
    bool spinUntil(F done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            NSAutoreleasePool pool;
            game.driver().advance(0.02);
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        return true;
    }
    bool anErrorScreenIsUp() const {
        if (OFTabbedDashboardController* d = game.dashboard())
            for (const auto& item : d->tabBar()->items())
                if (auto* nav = dynamic_cast<UINavigationController*>(item->viewController()))
                    for (UIViewController* c : nav->viewControllers())
                        if (dynamic_cast<OFDeadEndErrorController*>(c)) return true;
        return false;
    }
    int enabledTabs() const {
        int n = 0;
        if (OFTabbedDashboardController* d = game.dashboard())
            for (const auto& item : d->tabBar()->items()) n += item->isDisabled() ? 0 : 1;
        return n;
    }
};

// The game page's rows that need the server, as placed on its panel.
std::vector<UIButton*> serverGoneCommunityRows() {
    std::vector<UIButton*> rows;
    UINavigationController* nav = VuzoVedev::getActiveNavigationController();
    auto* page = nav ? dynamic_cast<OFGameProfileController*>(nav->viewControllers().front()) : nullptr;
    if (!page) return rows;
    for (UIButton* b : {page->discussionsButton(), static_cast<UIButton*>(page->fanClubButton()), page->whosPlayingButton(),
                        page->discussionsLongButton(), static_cast<UIButton*>(page->fanClubLongButton()),
                        page->whosPlayingLongButton(), static_cast<UIButton*>(page->challengesButton())})
        if (b && UITestDriver::isShown(b)) rows.push_back(b);
    return rows;
}

bool serverGoneIsWhite(const uint8_t* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }

// The white pixels (a title or an icon at full strength) drawn over the view.
int serverGoneWhiteOver(const UprightFrame& frame, UIView* view) {
    const CGRect r = view->convertRectToView(view->bounds(), nullptr);
    const CGPoint a = UITestDriver::landscapePoint(r.origin);
    const CGPoint b = UITestDriver::landscapePoint(CGPointMake(r.origin.x + r.size.width, r.origin.y + r.size.height));
    const int x0 = std::max(0, int(std::min(a.x, b.x))), x1 = std::min(frame.w, int(std::max(a.x, b.x)));
    const int y0 = std::max(0, int(std::min(a.y, b.y))), y1 = std::min(frame.h, int(std::max(a.y, b.y)));
    return frame.count(x0, y0, x1, y1, serverGoneIsWhite);
}

}  // namespace

NS_IMPLEMENT_CLASS(ServerGoneLogins, NSObject, cls.method("ended", &ServerGoneLogins::ended);)

TEST(ServerGone, TheDashboardGoesOfflineAndAsksForTheLoginWhenTheServerAnswersAgain) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string(profile) == "ipad" ? "-large" : "";
        NSAutoreleasePool pool;
        ServerGoneClient c(profile);
        ASSERT_TRUE(c.game.ok());
        // What the device holds offline, as the game's bundle gives it.
        LocalLeaderboards boards({{"741567", "Cave"}});
        ASSERT_TRUE(boards.ok());
        VuzoVedev::launchDashboardWithDelegate(nullptr, "GameProfile");
        c.game.driver().advance(0.7);
        ASSERT_NE(c.game.dashboard(), nullptr);
        ASSERT_TRUE(VuzoVedev::isOnline());
        const int onlineTabs = c.enabledTabs();
        {
            const UprightFrame online = c.game.picture();
            const std::vector<UIButton*> rows = serverGoneCommunityRows();
            ASSERT_FALSE(rows.empty());
            for (UIButton* row : rows) {
                SCOPED_TRACE(UITestDriver::textOf(row));
                EXPECT_TRUE(row->isEnabled());
                EXPECT_GT(serverGoneWhiteOver(online, row), 40) << "its title and icon at full strength";
            }
        }

        // Gone: nothing listens on its port any more.
        c.server.reset();
        // A request of the dashboard's, on the road every list's request takes.
        c.provider->performAction("server_timestamp", nullptr, "GET", nullptr, nullptr, 0, nullptr);
        ASSERT_TRUE(c.spinUntil([] { return !VuzoVedev::isOnline(); }, 30));
        c.game.driver().advance(1.0);
        EXPECT_FALSE(c.anErrorScreenIsUp()) << "no error page with codes";
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        EXPECT_LT(c.enabledTabs(), onlineTabs) << "the offline dashboard keeps only its own tab";
        UINavigationController* nav = VuzoVedev::getActiveNavigationController();
        ASSERT_NE(nav, nullptr);
        EXPECT_EQ(nav->viewControllers().size(), 1u) << "back at the game's page";
        const UprightFrame offline = c.game.picture("server-gone-offline" + suffix + ".png");
        // The rows that need the server look disabled and do nothing when tapped.
        const std::vector<UIButton*> rows = serverGoneCommunityRows();
        ASSERT_FALSE(rows.empty());
        for (UIButton* row : rows) {
            SCOPED_TRACE(UITestDriver::textOf(row));
            EXPECT_FALSE(row->isEnabled());
            EXPECT_EQ(serverGoneWhiteOver(offline, row), 0) << "its title and icon dimmed";
            c.game.driver().tap(row);
            c.game.driver().advance(0.5);
            EXPECT_EQ(nav->viewControllers().size(), 1u) << "nothing pushed";
            EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        }

        // No answer yet: nothing is asked of the login.
        auto* logins = NSCreate<ServerGoneLogins>();
        VuzoVedev::addBootstrapInvocations(OFInvocation::invocationForTarget(logins, sel("ended")),
                                           OFInvocation::invocationForTarget(logins, sel("ended")));
        c.spinUntil([] { return false; }, 3);
        EXPECT_EQ(logins->count, 0);

        // Back on the same port: the login is asked for again.
        SocialTestServer::Options again;
        again.port = c.port;
        c.server = std::make_unique<SocialTestServer>(again);
        EXPECT_TRUE(c.spinUntil([&] { return logins->count > 0; }, 20)) << "the server answered and no login followed";
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        c.game.close();
    }
}
