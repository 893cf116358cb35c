#pragma once
// The forum screens on the dashboard the game opens, against the loopback
// server: the people fixture's signed-in player "77" ("Robin") with Kit
// ("2") and Mira ("3"), the forum routes for the running game "bird-cave",
// and stand-ins, found first through the loader's override prefix
// "ForumsTest", for the tabs' root pages and for the chat room types that
// the chat topic opens (they record the rooms asked for).
#include <string>

#include "../support/ScreensOnDashboard.h"
#include "OFAnnouncementService.h"
#include "OFForumService.h"
#include "SocialTestServerForumRoutes.h"
#include "Foundation/NSDictionary.h"
#include "UIKit/UIAlertView.h"

class ForumsTestStandIn : public OFViewController {
    NS_CLASS(ForumsTestStandIn, OFViewController)
};
class ForumsTestMyRivorController : public ForumsTestStandIn {
    NS_CLASS(ForumsTestMyRivorController, ForumsTestStandIn)
};
class ForumsTestGameProfileController : public ForumsTestStandIn {
    NS_CLASS(ForumsTestGameProfileController, ForumsTestStandIn)
};
class ForumsTestGameDiscoveryController : public ForumsTestStandIn {
    NS_CLASS(ForumsTestGameDiscoveryController, ForumsTestStandIn)
};
class ForumsTestSelectChatRoomDefinitionController : public ForumsTestStandIn {
    NS_CLASS(ForumsTestSelectChatRoomDefinitionController, ForumsTestStandIn)
public:
    int global = -1, developer = -1, application = -1;  // -1: never set
    void setIncludeGlobalRooms(bool v) { global = v; }
    void setIncludeDeveloperRooms(bool v) { developer = v; }
    void setIncludeApplicationRooms(bool v) { application = v; }
};

// The game description a linked announcement opens: records what it was opened for.
class ForumsTestApplicationDescriptionController : public ForumsTestStandIn {
    NS_CLASS(ForumsTestApplicationDescriptionController, ForumsTestStandIn)
public:
    std::string appId, placement;
    void customLoader(NSObject* params) {
        if (auto* d = dynamic_cast<NSDictionary*>(params)) appId = d->stringForKey("appid");
    }
    void setAppBannerPlacement(const std::string& p) { placement = p; }
};

class ForumsOnDashboard : public ScreensOnDashboard {
public:
    static constexpr const char* kGameId = "bird-cave";

    explicit ForumsOnDashboard(const std::string& profile = "iphone") : ScreensOnDashboard(profile) {
        forums = installForumRoutes(server);
        OFForumService::initializeService();
        OFAnnouncementService::initializeService();
        VuzoVedev::setClientApplicationId(kGameId);
        OFControllerLoaderObjC::setOverrideClassNamePrefix("ForumsTest");
    }
    ~ForumsOnDashboard() {
        dismissAlerts();
        if (VuzoVedev::isDashboardHubOpen()) game->close();
        OFAnnouncementService::shutdownService();
        OFForumService::shutdownService();
        VuzoVedev::setClientApplicationId(savedGameId);
        VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
    }

    using ScreensOnDashboard::push;
    // Pushes a screen made by name.
    template <class T>
    T* push(const std::string& name) {
        return push<T>(OFControllerLoaderObjC::loader()->load(name));
    }
    void tapRight() {
        UIBarButtonItem* item = top()->navigationItem()->rightBarButtonItem();
        ASSERT_NE(item, nullptr);
        item->target()->performSelector(item->action(), item);
        driver().advance(0.6);
        settle();
    }
    size_t gets(const std::string& path) const { return requests("GET", path); }

    std::shared_ptr<ForumRoutes> forums;
    std::string savedGameId = VuzoVedev::clientApplicationId();
};
