#pragma once
// The inbox screens on the dashboard the game opens, against the loopback
// server: the people fixture's signed-in player "77" ("Robin") with Kit
// ("2") and Mira ("3"), whom Robin follows, and the inbox routes. The
// screens of other families the inbox opens ("Invitations", ...)
// and the tabs' root pages are stand-ins found first through the loader's
// override prefix "InboxTest".
#include <string>

#include "../support/ScreensOnDashboard.h"
#include "OFSubscriptionService.h"
#include "SocialTestServerInboxRoutes.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertView.h"

class InboxTestStandIn : public OFViewController {
    NS_CLASS(InboxTestStandIn, OFViewController)
public:
    std::string conversationId;
    Ref<OFUser> user;
    void setConversationId(const std::string& id) { conversationId = id; }
    void setUser(NSObject* u) { user = dynamic_cast<OFUser*>(u); }
};
class InboxTestInvitationsController : public InboxTestStandIn {
    NS_CLASS(InboxTestInvitationsController, InboxTestStandIn)
};
class InboxTestMyRivorController : public InboxTestStandIn {
    NS_CLASS(InboxTestMyRivorController, InboxTestStandIn)
};
class InboxTestGameProfileController : public InboxTestStandIn {
    NS_CLASS(InboxTestGameProfileController, InboxTestStandIn)
};
class InboxTestGameDiscoveryController : public InboxTestStandIn {
    NS_CLASS(InboxTestGameDiscoveryController, InboxTestStandIn)
};

class InboxOnDashboard : public ScreensOnDashboard {
public:
    explicit InboxOnDashboard(const std::string& profile = "iphone") : ScreensOnDashboard(profile) {
        inbox = installInboxRoutes(server);
        // The conversations the inbox opens have nothing said yet: their
        // screens load an empty history instead of meeting an error.
        server.routeMatching("GET", "/discussions/([^/]+)/posts\\.xml",
                             [](const SocialTestServer::LoggedRequest&, const std::string&) {
                                 return SocialTestServer::Reply{200, SocialTestServer::list("posts", {})};
                             });
        server.addFollow("77", "2");
        server.addFollow("77", "3");
        OFSubscriptionService::initializeService();
        VuzoVedev::setUnreadIMCount(0, 0, 0);
        OFControllerLoaderObjC::setOverrideClassNamePrefix("InboxTest");
    }
    ~InboxOnDashboard() {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        for (UIActionSheet* sheet : UIActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(0, false);
        if (VuzoVedev::isDashboardHubOpen()) game->close();
        OFSubscriptionService::shutdownService();
        VuzoVedev::setUnreadIMCount(0, 0, 0);
    }

    template <class T>
    T* pushNamed(const std::string& name) {
        return push<T>(OFControllerLoaderObjC::loader()->load(name));
    }
    size_t subscriptionRequests() const { return server.requestsTo("/subscriptions.xml").size(); }

    std::shared_ptr<InboxRoutes> inbox;
};

// A conversation with that player, and a starred thread.
inline InboxRoutes::Subscription conversationWith(const std::string& id, const std::string& userId,
                                                  const std::string& name, int unread,
                                                  const std::string& summary = "See you at the cave") {
    InboxRoutes::Subscription s;
    s.discussionId = id;
    s.conversation = true;
    s.title = "IM";
    s.summary = summary;
    s.unread = unread;
    s.otherUserId = userId;
    s.otherUserName = name;
    return s;
}
inline InboxRoutes::Subscription starredThread(const std::string& id, const std::string& title, int unread,
                                               bool locked = false) {
    InboxRoutes::Subscription s;
    s.discussionId = id;
    s.title = title;
    s.summary = "The last post of " + title;
    s.unread = unread;
    s.topicId = "t-1";
    s.locked = locked;
    return s;
}
