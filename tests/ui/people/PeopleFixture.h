#pragma once
// The people screens on the dashboard the game opens, against the loopback
// server: the client's bundle, a signed-in player "77" ("Robin") whose
// requests go to the server with a token it issued, the services the screens
// use, and the dashboard opened by the game's launcher. Screens of other
// families the pages push ("Friends", ...) are stand-ins
// found first through the loader's override prefix "PeopleTest".
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../social/core/FreshClientHome.h"
#include "../support/DashboardOverGame.h"
#include "Foundation/NSAutoreleasePool.h"
#include "OFControllerLoaderObjC.h"
#include "OFConversationService.h"
#include "OFFriendsService.h"
#include "OFProfileService.h"
#include "OFOAuthAPI.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFService.h"
#include "OFSession.h"
#include "OFSettings.h"
#include "OFTabBar.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "OFViewController.h"
#include "SocialTestServer.h"
#include "SocialTestServerPeopleRoutes.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

// A screen another family builds, pushed by name: records how it was asked for.
class PeopleTestStandIn : public OFViewController {
    NS_CLASS(PeopleTestStandIn, OFViewController)
public:
    std::string conversationId;
    Ref<OFUser> user;
    void setConversationId(const std::string& id) { conversationId = id; }
    void setUser(NSObject* u) { user = dynamic_cast<OFUser*>(u); }
};
class PeopleTestFriendsController : public PeopleTestStandIn {
    NS_CLASS(PeopleTestFriendsController, PeopleTestStandIn)
};
class PeopleTestPlayedGameController : public PeopleTestStandIn {
    NS_CLASS(PeopleTestPlayedGameController, PeopleTestStandIn)
};
class PeopleTestSelectProfilePictureController : public PeopleTestStandIn {
    NS_CLASS(PeopleTestSelectProfilePictureController, PeopleTestStandIn)
};

// The tabs' own pages are other families' screens too: a plain page at each root.
class PeopleTestMyRivorController : public PeopleTestStandIn {
    NS_CLASS(PeopleTestMyRivorController, PeopleTestStandIn)
};
class PeopleTestGameProfileController : public PeopleTestStandIn {
    NS_CLASS(PeopleTestGameProfileController, PeopleTestStandIn)
};
class PeopleTestGameDiscoveryController : public PeopleTestStandIn {
    NS_CLASS(PeopleTestGameDiscoveryController, PeopleTestStandIn)
};

class PeopleApprovedHost : public OFProviderHost {
public:
    bool hasUserApprovedRivor() override { return true; }
    bool isConnectedToInternet() override { return true; }
};

inline OFUser* peopleUser(const std::string& id, const std::string& name, bool followed = false, bool follows = false) {
    OFUser* u = NSMakeAutoreleased<OFUser>([&](OFUser* user) { return user->initWithId(id); });
    u->setName(name);
    u->setGamerScore(1200);
    u->setLastPlayedGameName("Bird Cave");
    u->setFollowedByLocalUser(followed);
    u->setFollowsLocalUser(follows);
    return u;
}

class PeopleOnDashboard {
public:
    explicit PeopleOnDashboard(const std::string& profile = "iphone") {
        server.addUser({"77", "Robin", 4100});
        server.addUser({"2", "Kit", 1200});
        server.addUser({"3", "Mira", 12480});
        people = installPeopleRoutes(server);
        game = std::make_unique<DashboardOverGame>(profile, DashboardPlayer{});
        // Signed requests carry the wall clock's time, which the server checks
        // against its own: the driver's manual clock starts at today's.
        driver().wallClock().set(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        VuzoVedev::setLocalUser(peopleUser("77", "Robin"));
        provider = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server.options().consumerKey, server.options().consumerSecret, server.url());
        }));
        provider->setHost(&host);
        const SocialTestServer::Token token = server.issueAccessToken("77");
        provider->setAccessToken(token.token, token.secret);
        VuzoVedev::setProvider(provider.get());
        OFService::setProviderForActions(provider.get());
        OFUserService::initializeService();
        OFProfileService::initializeService();
        OFFriendsService::initializeService();
        OFConversationService::initializeService();
        OFControllerLoaderObjC::setOverrideClassNamePrefix("PeopleTest");
        OFControllerLoaderObjC::setOverrideAssetFileSuffix("PeopleTest");
    }
    ~PeopleOnDashboard() {
        OFControllerLoaderObjC::setOverrideClassNamePrefix(savedOverridePrefix);
        OFControllerLoaderObjC::setOverrideAssetFileSuffix(savedOverrideSuffix);
        if (VuzoVedev::isDashboardHubOpen()) game->close();
        provider->shutdown();
        OFConversationService::shutdownService();
        OFFriendsService::shutdownService();
        OFProfileService::shutdownService();
        OFUserService::shutdownService();
        OFService::setProviderForActions(nullptr);
        VuzoVedev::setProvider(nullptr);
        VuzoVedev::setSession(nullptr);
        provider->setHost(nullptr);
        game.reset();
    }
    PeopleOnDashboard(const PeopleOnDashboard&) = delete;
    PeopleOnDashboard& operator=(const PeopleOnDashboard&) = delete;

    UITestDriver& driver() { return game->driver(); }

    // The dashboard as the game's own launcher opens it, its move-in played out.
    void openDashboard() {
        VuzoVedev::launchDashboard();
        driver().advance(0.7);
        // The launcher picks the tab before the dashboard has read its tabs,
        // so none is selected yet (the tabs' own pages are another family's
        // work): the default tab is shown as its tab would show it.
        if (OFTabbedDashboardController* d = game->dashboard(); d && !d->tabBar()->selectedTab()) {
            d->showTabViewControllerNamed(d->defaultTab());
            driver().advance(0.1);
        }
    }
    UINavigationController* nav() const { return VuzoVedev::getActiveNavigationController(); }
    UIViewController* top() const { return nav() ? nav()->topViewController() : nullptr; }
    size_t depth() const { return nav() ? nav()->viewControllers().size() : 0; }

    // Steps the manual clocks in small frames until `done`, at most `seconds`
    // of real time: the server answers from another thread, which a loaded
    // ThreadSanitizer run can hold for many seconds (the settling waits, which
    // assert nothing, keep ten).
    template <class Pred>
    bool spinUntil(Pred done, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver().advance(0.002);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A device session of the client's own with the server, whose device
    // record says whether parental controls are on.
    bool setParentalControls(bool on) {
        server.route("POST", "/xp/devices", [on](const SocialTestServer::LoggedRequest&, const std::string&) {
            return SocialTestServer::Reply{200,
                                           std::string("{\"device\":{\"users\":[],\"parental_control\":{\"enabled\":") +
                                               (on ? "true" : "false") + "}}}",
                                           "application/json"};
        });
        OFSettings::instance()->setDefaultTag("server-url", server.url());
        session = Ref<OFSession>::adopt(NSMake<OFSession>([&](OFSession* x) {
            return x->initWithProductKey(server.options().consumerKey, server.options().consumerSecret);
        }));
        VuzoVedev::setSession(session.get());
        session->establishDeviceSession();
        return spinUntil([&] { return session->isDeviceSessionEstablished(); }) &&
               session->parentalControlsEnabled() == on;
    }
    size_t requests(const std::string& method, const std::string& path) const {
        size_t n = 0;
        for (const auto& r : server.requestLog()) n += r.method == method && r.path == path;
        return n;
    }

    NSAutoreleasePool pool;
    FreshClientHome home;
    SocialTestServer server;
    std::shared_ptr<PeopleRoutes> people;
    PeopleApprovedHost host;
    std::unique_ptr<DashboardOverGame> game;
    Ref<OFProvider> provider;
    Ref<OFSession> session;
    std::string savedOverridePrefix = OFControllerLoaderObjC::overrideClassNamePrefix();
    std::string savedOverrideSuffix = OFControllerLoaderObjC::overrideAssetFileSuffix();
};
