#pragma once
// The chat screens on the dashboard the game opens, against the loopback
// server: the people fixture's signed-in player "77" ("Robin") with Kit
// ("2") and Mira ("3"), the chat routes, and an activity poller of the
// client's own on the feed, which polls at the chat frequency (3 s) on the
// driver's manual clock once a room shows. The tabs' root pages are
// stand-ins found first through the loader's override prefix "ChatTest".
#include <algorithm>
#include <string>
#include <vector>

#include "../people/PeopleFixture.h"
#include "OFChatMessage.h"
#include "OFChatMessageService.h"
#include "OFChatRoomDefinitionService.h"
#include "OFChatRoomInstanceService.h"
#include "OFFramedNavigationController.h"
#include "OFNavigationController.h"
#include "OFPoller.h"
#include "SocialTestServerChatRoutes.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"

class ChatTestStandIn : public OFViewController {
    NS_CLASS(ChatTestStandIn, OFViewController)
};
class ChatTestMyRivorController : public ChatTestStandIn {
    NS_CLASS(ChatTestMyRivorController, ChatTestStandIn)
};
class ChatTestGameProfileController : public ChatTestStandIn {
    NS_CLASS(ChatTestGameProfileController, ChatTestStandIn)
};
class ChatTestGameDiscoveryController : public ChatTestStandIn {
    NS_CLASS(ChatTestGameDiscoveryController, ChatTestStandIn)
};

class ChatOnDashboard : public PeopleOnDashboard {
public:
    static constexpr const char* kFeed = "/users/@me/activities.xml";

    explicit ChatOnDashboard(const std::string& profile = "iphone") : PeopleOnDashboard(profile) {
        chat = installChatRoutes(server);
        OFChatMessageService::initializeService();
        OFChatRoomDefinitionService::initializeService();
        OFChatRoomInstanceService::initializeService();
        VuzoVedev::storePollingFrequencyInChat(3);
        poller = Ref<OFPoller>::adopt(
            NSMake<OFPoller>([&](OFPoller* p) { return p->initWithProvider(provider.get(), "users/@me/activities.xml"); }));
        poller->registerResourceClass(OFChatMessage::staticClass());
        VuzoVedev::_setPoller(poller.get());
        OFControllerLoaderObjC::setOverrideClassNamePrefix("ChatTest");
    }
    ~ChatOnDashboard() {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        UIKeyboard::reset();
        if (VuzoVedev::isDashboardHubOpen()) game->close();
        poller->stopPolling();
        VuzoVedev::_setPoller(nullptr);
        OFChatRoomInstanceService::shutdownService();
        OFChatRoomDefinitionService::shutdownService();
        OFChatMessageService::shutdownService();
        VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
    }

    OFFramedNavigationController* framed() const { return dynamic_cast<OFFramedNavigationController*>(nav()); }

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
    // The chat rooms as the game's launcher opens them.
    void launch() {
        VuzoVedev::launchDashboardWithListGlobalChatRoomsPage();
        driver().advance(0.7);
        settle();
    }
    template <class T>
    T* push(UIViewController* screen) {
        if (!screen || !framed()) return nullptr;
        framed()->pushViewController(screen, true);
        driver().advance(0.6);
        settle();
        return dynamic_cast<T*>(screen);
    }
    void tap(UIView* view) {
        driver().tap(view);
        driver().advance(0.6);
        settle();
    }
    void pop() {
        nav()->popViewControllerAnimated(true);
        driver().advance(0.6);
        settle();
    }
    size_t polls() const { return server.requestsTo(kFeed).size(); }
    // Lets the manual clock run `seconds` in small steps, each poll it starts answered.
    void wait(double seconds) {
        for (double t = 0; t < seconds; t += 0.25) {
            driver().advance(0.25);
            spinUntil([&] { return quiet() && !poller->isPolling(); });
        }
    }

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

    std::shared_ptr<ChatRoutes> chat;
    Ref<OFPoller> poller;
};
