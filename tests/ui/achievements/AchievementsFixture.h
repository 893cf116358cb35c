/*
 * Gives the achievement screen tests a signed-in client that talks to a loopback server. SetUp
 * builds the server, the provider that signs with its keys, the local user and game, the offline
 * store and a window, in that order, since later steps use earlier ones. A test then puts a screen
 * up with show(), runs replies with waitUntil() and lets the screen come to rest with settle()
 * before it reads frames or rows. Much of the client's state is static, so TearDown clears it
 * again before the server goes.
 */
#pragma once
// A started client signed in as player 77 ("Me") of the loopback server,
// online, the local game "Bird Game" (id 5) with four achievements in its
// offline store: one unlocked, one at 42.5 percent, a secret one not begun
// and one not begun; and a framed stack in a window that the screens go on.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../social/core/FreshClientHome.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSMutableArray.h"
#include "OFAchievement.h"
#include "OFAchievementService.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "OFOAuthAPI.h"
#include "OFPaginatedSeries.h"
#include "OFProvider.h"
#include "OFService.h"
#include "OFTableControllerHelper.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "SocialTestServer.h"
#include "SocialTestServerPeopleRoutes.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

class AchievementsFixture : public ::testing::Test {
protected:
    struct Stored {
        const char* id;
        const char* title;
        unsigned gamerscore;
        bool secret;
        double percent;
    };
    // Tests rely on these values: one entry at 100 gives the "1/" in the list's totals, and the
    // comparison tests define 101 and 102 on the server under the same ids.
    static constexpr Stored kStored[] = {
        {"101", "First Flight", 10, false, 100},
        {"102", "Cave Diver", 20, false, 42.5},
        {"103", "Hidden Nest", 30, true, 0},
        {"104", "Marathon", 40, false, 0},
    };

    void SetUp() override {
        // Requests are signed with the time of day, which the server checks.
        driver_.wallClock().set(static_cast<double>(std::time(nullptr)));
        FreshClientHome::start();
        server_ = std::make_unique<SocialTestServer>();
        for (const SocialTestServer::User& u : std::vector<SocialTestServer::User>{{"77", "Me"}, {"2", "Ann"}})
            server_->addUser(u);
        people_ = installPeopleRoutes(*server_);
        // Key, secret and address come from the server itself, so the requests' signatures match
        // what it checks.
        provider_ = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server_->options().consumerKey, server_->options().consumerSecret,
                                         server_->url());
        }));
        ASSERT_TRUE(provider_);
        // The token, the local user below and the stored progress have to name the same player,
        // "77".
        const SocialTestServer::Token token = server_->issueAccessToken("77");
        provider_->setAccessToken(token.token, token.secret);
        OFService::setProviderForActions(provider_.get());
        VuzoVedev::setUserApprovedRivor();
        OFUser* me = NSCreate<OFUser>();
        me->setResourceId("77");
        me->setName("Me");
        VuzoVedev::setLocalUser(me);
        VuzoVedev::setSuccessfullyBootstrapped(true);
        OFGameProfilePageInfo* game = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
        // This id goes out as "by_app" when a list is compared through the server.
        game->setResourceId("5");
        game->setIconUrl(server_->url() + "icons/game.png");
        VuzoVedev::setLocalGameProfileInfo(game);

        // An ASSERT inside the helper leaves just the helper, so this wrapper is what stops SetUp
        // when the store fails.
        ASSERT_NO_FATAL_FAILURE(storeDefinitions(true));

        window_ = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window_->makeVisible();
        window_->makeKeyWindow();
        // A landscape view of 480 by 320, turned a quarter about the window's centre. Its half
        // sizes 240 and 160 swap, so it covers x 0 to 320 and y 0 to 480, exactly the portrait
        // window.
        dashboard_ = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
        dashboard_->setCenter(CGPointMake(160, 240));
        dashboard_->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        window_->addSubview(dashboard_);
    }
    void TearDown() override {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        // GoogleTest runs TearDown even when an ASSERT has ended SetUp early, so the stack, window
        // and provider may still be null here.
        if (nav_) nav_->view()->removeFromSuperview();
        nav_ = nullptr;
        if (window_) window_->setHidden(true);
        // Replies still on their way end before the server goes.
        waitUntil([] { return false; }, 0.2);
        VuzoVedev::setDelegates(nullptr);
        VuzoVedev::setSuccessfullyBootstrapped(false);
        VuzoVedev::setLocalUser(nullptr);
        VuzoVedev::setLocalGameProfileInfo(nullptr);
        // The provider is shut down and taken from the service while the server it points to still
        // exists.
        if (provider_) provider_->shutdown();
        OFService::setProviderForActions(nullptr);
        people_.reset();
        server_.reset();
    }

    // The fixture's achievements into the store, with player 77's progress when asked.
    void storeDefinitions(bool progress) {
        NSMutableArray* defs = NSMutableArray::array();
        for (const Stored& s : kStored) {
            OFAchievement* a = NSCreate<OFAchievement>();
            a->setResourceId(s.id);
            a->title = s.title;
            a->description = std::string("About ") + s.title;
            a->gamerscore = s.gamerscore;
            a->isSecret = s.secret;
            // The widest range of this form, so no version written the same way falls outside it.
            a->startVersion = "0000.00.00";
            a->endVersion = "9999.99.99";
            defs->addObject(a);
        }
        ASSERT_TRUE(OFAchievementService::synchAchievementsList(defs, {}));
        if (!progress) return;
        for (const Stored& s : kStored) {
            // Entries at 0 get no progress record at all: 101 and 102 are written, 103 and 104 are
            // skipped.
            if (s.percent > 0) {
                ASSERT_TRUE(OFAchievementService::localUpdateAchievement(s.id, "77", s.percent));
            }
        }
    }

    // Runs the replies that came in until `done` or `seconds` of real time.
    template <class F>
    bool waitUntil(F done, double seconds = 20) {
        // The limit is real time, because replies come over a real connection, while the driver
        // moves on by one frame per round. The condition is tested before the limit, so one that
        // already holds returns true without running a frame.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver_.advance(UITestDriver::kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void settle() {
        driver_.settle(2);
        // Layout is forced here so that frames read afterwards are up to date.
        window_->layoutIfNeeded();
    }
    // A framed stack in the window with this screen at its root.
    void show(UIViewController* root) {
        nav_ = NSMakeAutoreleased<OFFramedNavigationController>(
            [&](OFFramedNavigationController* n) { return n->initWithRootViewController(root); });
        dashboard_->addSubview(nav_->view());
        // The bounds and not the frame: the dashboard is rotated, so its frame is in the window's
        // portrait coordinates.
        nav_->view()->setFrame(dashboard_->bounds());
        // The view is added by hand, with no presenting controller, so the appear calls are made
        // here.
        nav_->viewWillAppear(false);
        nav_->viewDidAppear(false);
        driver_.runReady();
        window_->layoutIfNeeded();
    }
    // "Title:rows" of each section a list shows.
    static std::string sectionsOf(OFTableControllerHelper* screen) {
        std::string out;
        NSMutableArray* sections = screen->sections();
        // Tells a list that has no sections yet from one with an empty set of sections, which
        // gives "".
        if (!sections) return "<none>";
        for (unsigned i = 0; i < sections->count(); ++i) {
            auto* s = static_cast<OFTableSectionDescription*>(sections->objectAtIndex(i));
            // A section with a page counts the page's entries, and one without counts its fixed
            // cells. An untitled section with one fixed cell reads ":1".
            const unsigned rows = s->page() ? s->page()->count() : s->staticCellCount();
            out += (out.empty() ? "" : " ") + s->title() + ":" + std::to_string(rows);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the home declared first outlives the driver, the
    // server and the views.
    FreshClientHome home_;
    UITestDriver driver_;
    std::unique_ptr<SocialTestServer> server_;
    std::shared_ptr<PeopleRoutes> people_;
    Ref<OFProvider> provider_;
    Ref<UIWindow> window_;
    Ref<UIView> dashboard_;
    Ref<UINavigationController> nav_;
};
