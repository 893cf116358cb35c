#pragma once
// The friends screens on the dashboard the game opens, against the loopback
// server: the people fixture's signed-in player "77" ("Robin") with Kit
// ("2") and Mira ("3"), the friends routes, and stand-ins for the screens of
// other families the friends screens push ("FacebookAccountLogin",
// "TwitterAccountLogin", "FindUser") or that sit at the tabs' roots, found
// first through the loader's override prefix "FriendsTest".
#include "../people/PeopleFixture.h"
#include "OFFramedNavigationController.h"
#include "OFNavigationController.h"
#include "OFUsersCredentialService.h"
#include "SocialTestServerFriendsRoutes.h"

class FriendsTestStandIn : public OFViewController {
    NS_CLASS(FriendsTestStandIn, OFViewController)
public:
    bool addingAdditionalCredential = false;
    void setAddingAdditionalCredential(bool adding) { addingAdditionalCredential = adding; }
};
class FriendsTestFacebookAccountLoginController : public FriendsTestStandIn {
    NS_CLASS(FriendsTestFacebookAccountLoginController, FriendsTestStandIn)
};
class FriendsTestTwitterAccountLoginController : public FriendsTestStandIn {
    NS_CLASS(FriendsTestTwitterAccountLoginController, FriendsTestStandIn)
};
class FriendsTestFindUserController : public FriendsTestStandIn {
    NS_CLASS(FriendsTestFindUserController, FriendsTestStandIn)
};
class FriendsTestMyRivorController : public FriendsTestStandIn {
    NS_CLASS(FriendsTestMyRivorController, FriendsTestStandIn)
};
class FriendsTestGameProfileController : public FriendsTestStandIn {
    NS_CLASS(FriendsTestGameProfileController, FriendsTestStandIn)
};
class FriendsTestGameDiscoveryController : public FriendsTestStandIn {
    NS_CLASS(FriendsTestGameDiscoveryController, FriendsTestStandIn)
};

class FriendsOnDashboard : public PeopleOnDashboard {
public:
    // The running game's id on the server.
    static constexpr const char* kGameId = "bird-cave";

    explicit FriendsOnDashboard(const std::string& profile = "iphone") : PeopleOnDashboard(profile) {
        friends = installFriendsRoutes(server);
        server.addUser({"4", "Ash", 300});
        server.addUser({"5", "Bea", 900});
        OFUsersCredentialService::initializeService();
        VuzoVedev::setClientApplicationId(kGameId);
        OFControllerLoaderObjC::setOverrideClassNamePrefix("FriendsTest");
    }
    ~FriendsOnDashboard() {
        if (VuzoVedev::isDashboardHubOpen()) game->close();
        OFUsersCredentialService::shutdownService();
        VuzoVedev::setClientApplicationId(savedGameId);
    }

    OFFramedNavigationController* framed() const { return dynamic_cast<OFFramedNavigationController*>(nav()); }

    // Pushes a screen made by name about that player and lets it load.
    template <class T>
    T* push(const std::string& name, OFUser* about) {
        auto* screen = dynamic_cast<T*>(OFControllerLoaderObjC::loader()->load(name));
        if (!screen || !framed()) return nullptr;
        framed()->pushViewController(screen, true, about);
        driver().advance(0.6);
        settle();
        return screen;
    }
    // No request of the client waiting or running, no loading screen up.
    bool quiet() const {
        auto* stack = dynamic_cast<OFNavigationController*>(nav());
        return !provider->hasWorkInHand() && !(stack && stack->loadingController());
    }
    // Lets the requests in flight answer, the screens they lead to move in,
    // and what those ask for answer too.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            spinUntil([&] { return quiet(); }, 10);
            driver().advance(0.3);
            if (quiet()) break;
        }
        driver().advance(0.4);
    }

    std::shared_ptr<FriendsRoutes> friends;
    std::string savedGameId = VuzoVedev::clientApplicationId();
};
