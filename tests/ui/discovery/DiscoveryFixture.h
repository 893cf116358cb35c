#pragma once
// The played-games and discovery screens on the dashboard the game opens,
// against the loopback server: the people fixture's signed-in player "77"
// ("Robin") with Kit ("2"), the discovery routes, and stand-ins found first
// through the loader's override prefix "DiscoveryTest" for the screens of
// other families these screens push ("ImportFriends", the store page) or
// that sit at the other tabs' roots.
#include <string>

#include "../people/PeopleFixture.h"
#include "OFApplicationDescriptionController.h"
#include "OFClientApplicationService.h"
#include "OFFramedNavigationController.h"
#include "OFGameDiscoveryService.h"
#include "OFNavigationController.h"
#include "SocialTestServerDiscoveryRoutes.h"

class DiscoveryTestMyRivorController : public OFViewController {
    NS_CLASS(DiscoveryTestMyRivorController, OFViewController)
};
class DiscoveryTestImportFriendsController : public OFViewController {
    NS_CLASS(DiscoveryTestImportFriendsController, OFViewController)
};
// The store page without its web view: what it would ask for is all a test reads.
class DiscoveryTestApplicationDescriptionController : public OFApplicationDescriptionController {
    NS_CLASS(DiscoveryTestApplicationDescriptionController, OFApplicationDescriptionController)
public:
    void loadView() override;
    void viewWillAppear(bool animated) override { OFViewController::viewWillAppear(animated); }
    void viewDidAppear(bool animated) override { OFViewController::viewDidAppear(animated); }
};

class DiscoveryOnDashboard : public PeopleOnDashboard {
public:
    static constexpr const char* kGameId = "bird-cave";

    explicit DiscoveryOnDashboard(const std::string& profile = "iphone") : PeopleOnDashboard(profile) {
        discovery = installDiscoveryRoutes(server);
        OFClientApplicationService::initializeService();
        OFGameDiscoveryService::initializeService();
        VuzoVedev::setClientApplicationId(kGameId);
        OFControllerLoaderObjC::setOverrideClassNamePrefix("DiscoveryTest");
    }
    ~DiscoveryOnDashboard() {
        if (VuzoVedev::isDashboardHubOpen()) game->close();
        VuzoVedev::forgetLastLaunch();
        OFGameDiscoveryService::shutdownService();
        OFClientApplicationService::shutdownService();
        VuzoVedev::setClientApplicationId(savedGameId);
    }

    OFFramedNavigationController* framed() const { return dynamic_cast<OFFramedNavigationController*>(nav()); }

    // Pushes a screen made by name (with loader parameters, when given) about that player and lets it load.
    template <class T>
    T* push(const std::string& name, OFUser* about, NSDictionary* params = nullptr) {
        auto* screen = dynamic_cast<T*>(params ? OFControllerLoaderObjC::loader()->load(name, params, nullptr)
                                               : OFControllerLoaderObjC::loader()->load(name));
        if (!screen || !framed()) return nullptr;
        framed()->pushViewController(screen, true, about);
        driver().advance(0.6);
        settle();
        return screen;
    }
    bool quiet() const {
        auto* stack = dynamic_cast<OFNavigationController*>(nav());
        return !provider->hasWorkInHand() && !(stack && stack->loadingController());
    }
    void settle() {
        for (int i = 0; i < 6; ++i) {
            spinUntil([&] { return quiet(); }, 10);
            driver().advance(0.3);
            if (quiet()) break;
        }
        driver().advance(0.4);
    }
    size_t pageRequests(const std::string& page) const {
        return server.requestsTo(page.empty() ? "/game_discovery_categories"
                                              : "/game_discovery_categories/" + page + ".xml").size();
    }

    std::shared_ptr<DiscoveryRoutes> discovery;
    std::string savedGameId = VuzoVedev::clientApplicationId();
};
