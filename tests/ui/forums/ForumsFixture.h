#pragma once
// The forum screens on the dashboard the game opens, against the loopback
// server: the people fixture's signed-in player "77" ("Robin") with Kit
// ("2") and Mira ("3"), the forum routes for the running game "bird-cave",
// and stand-ins, found first through the loader's override prefix
// "ForumsTest", for the tabs' root pages and for the chat room types that
// the chat topic opens (they record the rooms asked for).
#include <algorithm>
#include <string>
#include <vector>

#include "../people/PeopleFixture.h"
#include "OFAnnouncementService.h"
#include "OFForumService.h"
#include "OFFramedNavigationController.h"
#include "OFNavigationController.h"
#include "SocialTestServerForumRoutes.h"
#include "Foundation/NSDictionary.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UITableView.h"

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

class ForumsOnDashboard : public PeopleOnDashboard {
public:
    static constexpr const char* kGameId = "bird-cave";

    explicit ForumsOnDashboard(const std::string& profile = "iphone") : PeopleOnDashboard(profile) {
        forums = installForumRoutes(server);
        OFForumService::initializeService();
        OFAnnouncementService::initializeService();
        VuzoVedev::setClientApplicationId(kGameId);
        OFControllerLoaderObjC::setOverrideClassNamePrefix("ForumsTest");
    }
    ~ForumsOnDashboard() {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        if (VuzoVedev::isDashboardHubOpen()) game->close();
        OFAnnouncementService::shutdownService();
        OFForumService::shutdownService();
        VuzoVedev::setClientApplicationId(savedGameId);
        VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
    }

    OFFramedNavigationController* framed() const { return dynamic_cast<OFFramedNavigationController*>(nav()); }

    // Pushes a screen on the open dashboard and lets it load.
    template <class T>
    T* push(UIViewController* screen) {
        if (!screen || !framed()) return nullptr;
        framed()->pushViewController(screen, true);
        driver().advance(0.6);
        settle();
        return dynamic_cast<T*>(screen);
    }
    template <class T>
    T* push(const std::string& name) {
        return push<T>(OFControllerLoaderObjC::loader()->load(name));
    }
    bool quiet() const {
        auto* stack = dynamic_cast<OFNavigationController*>(nav());
        return provider->pendingLoaders().empty() && provider->activeLoaderCount() == 0 &&
               !(stack && stack->loadingController());
    }
    // The requests in flight answer, the screens they lead to move in, and
    // what those ask for answers too.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            spinUntil([&] { return quiet(); });
            driver().advance(0.3);
            if (quiet()) break;
        }
        driver().advance(0.4);
    }
    void tap(UIView* view) {
        driver().tap(view);
        driver().advance(0.6);
        settle();
    }
    void tapRight() {
        UIBarButtonItem* item = top()->navigationItem()->rightBarButtonItem();
        ASSERT_NE(item, nullptr);
        item->target()->performSelector(item->action(), item);
        driver().advance(0.6);
        settle();
    }
    void pop() {
        nav()->popViewControllerAnimated(true);
        driver().advance(0.6);
        settle();
    }

    // The visible cells of a kind, top first.
    template <class Cell>
    static std::vector<Cell*> rows(UITableView* table) {
        std::vector<Cell*> out;
        for (UITableViewCell* c : table->visibleCells())
            if (auto* cell = dynamic_cast<Cell*>(c)) out.push_back(cell);
        std::sort(out.begin(), out.end(), [](Cell* a, Cell* b) { return a->frame().origin.y < b->frame().origin.y; });
        return out;
    }
    static UIAlertView* topAlert() {
        auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    size_t gets(const std::string& path) const { return requests("GET", path); }

    std::shared_ptr<ForumRoutes> forums;
    std::string savedGameId = VuzoVedev::clientApplicationId();
};
