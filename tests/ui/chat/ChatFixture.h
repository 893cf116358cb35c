#pragma once
// The chat screens on the dashboard the game opens, against the loopback
// server: the people fixture's signed-in player "77" ("Robin") with Kit
// ("2") and Mira ("3"), the chat routes, and an activity poller of the
// client's own on the feed, which polls at the chat frequency (3 s) on the
// driver's manual clock once a room shows. The tabs' root pages are
// stand-ins found first through the loader's override prefix "ChatTest".
#include <string>

#include "../support/ScreensOnDashboard.h"
#include "OFChatMessage.h"
#include "OFChatMessageService.h"
#include "OFChatRoomDefinitionService.h"
#include "OFChatRoomInstanceService.h"
#include "OFPoller.h"
#include "SocialTestServerChatRoutes.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UINavigationItem.h"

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

class ChatOnDashboard : public ScreensOnDashboard {
public:
    static constexpr const char* kFeed = "/users/@me/activities.xml";

    explicit ChatOnDashboard(const std::string& profile = "iphone") : ScreensOnDashboard(profile) {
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
        dismissAlerts();
        UIKeyboard::reset();
        if (VuzoVedev::isDashboardHubOpen()) game->close();
        poller->stopPolling();
        VuzoVedev::_setPoller(nullptr);
        OFChatRoomInstanceService::shutdownService();
        OFChatRoomDefinitionService::shutdownService();
        OFChatMessageService::shutdownService();
        VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
    }

    // The chat rooms as the game's launcher opens them.
    void launch() {
        VuzoVedev::launchDashboardWithListGlobalChatRoomsPage();
        driver().advance(0.7);
        settle();
    }
    size_t polls() const { return server.requestsTo(kFeed).size(); }
    // Lets the manual clock run `seconds` in small steps, each poll it starts answered.
    void wait(double seconds) {
        for (double t = 0; t < seconds; t += 0.25) {
            driver().advance(0.25);
            spinUntil([&] { return quiet() && !poller->isPolling(); }, 10);
        }
    }

    std::shared_ptr<ChatRoutes> chat;
    Ref<OFPoller> poller;
};
