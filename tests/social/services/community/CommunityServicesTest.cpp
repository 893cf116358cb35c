// The community's services against the loopback server: settings, social
// posts, subscriptions, forums, conversations, discovery, favourites and
// announcements, each a table of requests; their replies as tables of fields.
#include "Foundation/NSData.h"
#include "OFAnnouncement.h"
#include "OFAnnouncementService.h"
#include "OFClientApplicationService.h"
#include "OFConversation.h"
#include "OFConversationService.h"
#include "OFForumService.h"
#include "OFForumTopic.h"
#include "OFGameDiscoveryImageHyperlink.h"
#include "OFGameDiscoveryService.h"
#include "OFSocialNotification.h"
#include "OFClientCallRecord.h"
#include "OFSocialNotificationApi.h"
#include "OFSocialNotificationService.h"
#include "OFSubscription.h"
#include "OFSubscriptionService.h"
#include "OFUserSetting.h"
#include "OFUserSettingService.h"
#include "OFXmlElement.h"
#include "ServiceFixture.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIDevice.h"

namespace {

using P = SocialTestServer::Params;

// Eight services share one server and one set of process-wide settings, such as the game's id and
// the dashboard orientation. A row that changes such a setting affects the rows after it, so the
// order inside a table can matter, and whatever a test changes has to be put back.
class CommunityServicesTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        OFUserSettingService::initializeService();
        OFSocialNotificationService::initializeService();
        OFSubscriptionService::initializeService();
        OFForumService::initializeService();
        OFConversationService::initializeService();
        OFGameDiscoveryService::initializeService();
        OFClientApplicationService::initializeService();
        OFAnnouncementService::initializeService();
    }
    void TearDown() override {
        OFUserSettingService::shutdownService();
        OFSocialNotificationService::shutdownService();
        OFSubscriptionService::shutdownService();
        OFForumService::shutdownService();
        OFConversationService::shutdownService();
        OFGameDiscoveryService::shutdownService();
        OFClientApplicationService::shutdownService();
        OFAnnouncementService::shutdownService();
        // The discovery table sets the orientation to 3 and leaves it there. Without this reset,
        // the row that expects "portrait" would depend on which test ran before it.
        VuzoVedev::setDashboardOrientation(1);
        ServiceFixture::TearDown();
    }
};

// Reads a reply the way a service would, with that service's known resources, but from a string
// and without a request. Pass the service that owns the element: the same XML may read differently
// with another one's table.
OFPaginatedSeries* communityReadWith(OFService* service, const std::string& xml) {
    return OFResource::resourcesFromXml(OFXmlElement::wellFormedElementFromData(xml.data(), xml.size()),
                                        service->knownResources());
}

TEST_F(CommunityServicesTest, UserSettingRequests) {
    using S = OFUserSettingService;
    // Taken from the device at run time, so the expected parameter holds on whatever machine runs
    // the test.
    const std::string udid = UIDevice::currentDevice()->uniqueIdentifier();
    // An empty application id stands for the running game, app-7 here, while "app-9" is used as
    // given. Flags travel as "0" and "1". For the newsletter the flag picks the method instead:
    // POST subscribes, DELETE unsubscribes, with no parameters in either case.
    checkRequests({
        {"index", [](ServiceCaller* c) { S::getIndex(c->onSuccess(), c->onFailure()); },
         "GET", "/users/@me/settings.xml", P{{"udid", udid}}, 2, "Downloaded Settings"},
        {"one", [](ServiceCaller* c) { S::getUserSettingWithKey("share_location", c->onSuccess(), c->onFailure()); },
         "GET", "/users/@me/settings/share_location.xml", P{}, 2, "Downloaded Settings"},
        {"key set NO", [](ServiceCaller* c) { S::setUserSettingWithKey("share_location", false, c->onSuccess(), c->onFailure()); },
         "POST", "/users/@me/settings.xml", P{{"user_setting[key]", "share_location"}, {"user_setting[value]", "0"}}, 2, "Updated Setting"},
        {"id set YES", [](ServiceCaller* c) { S::setUserSettingWithId("17", true, c->onSuccess(), c->onFailure()); },
         "POST", "/users/@me/settings.xml", P{{"user_setting[id]", "17"}, {"user_setting[value]", "1"}}, 2, "Updated Setting"},
        {"id set, the caller telling a failure", [](ServiceCaller* c) { S::setUserSettingWithId("18", false, c->onSuccess(), c->onFailure(), true); },
         "POST", "/users/@me/settings.xml", P{{"user_setting[id]", "18"}, {"user_setting[value]", "0"}}, 2, "Updated Setting", true},
        {"newsletter, own", [](ServiceCaller* c) { S::getSubscribingToDeveloperNewsLetter("", c->onSuccess(), c->onFailure()); },
         "GET", "/client_applications/app-7/news_letter_subscription.xml", P{}, 2, "Retrieving Data"},
        {"subscribe, other", [](ServiceCaller* c) { S::setSubscribeToDeveloperNewsLetter(true, "app-9", c->onSuccess(), c->onFailure()); },
         "POST", "/client_applications/app-9/news_letter_subscription.xml", P{}, 2, "Subscribing"},
        {"unsubscribe, own", [](ServiceCaller* c) { S::setSubscribeToDeveloperNewsLetter(false, "", c->onSuccess(), c->onFailure()); },
         "DELETE", "/client_applications/app-7/news_letter_subscription.xml", P{}, 2, "Unsubscribing"},
    });
    // The server files a value under whatever the request named, a key or an id, so "17" is an
    // entry of its own beside "share_location".
    EXPECT_EQ(server_.userSettings().at("share_location"), "0");
    EXPECT_EQ(server_.userSettings().at("17"), "1");
    // Only the other game remains: the last row unsubscribed app-7, which leaves no entry behind.
    EXPECT_EQ(server_.newsletterSubscriptions(), (std::set<std::string>{"app-9"}));
}

TEST_F(CommunityServicesTest, SettingsReadFromBothElementNames) {
    // The value is stored first so that the read below has something to find: true goes out as "1"
    // and comes back as the string "1".
    OFUserSettingService::setUserSettingWithKey("share_presence", true, caller_->onSuccess(), caller_->onFailure());
    ASSERT_TRUE(spinUntil([&] { return caller_->ended() == 1; }));
    // A fresh caller starts its counts at zero. Reusing the first would satisfy the wait at once
    // with the earlier answer.
    Ref<ServiceCaller> one = NSCreate<ServiceCaller>();
    OFUserSettingService::getUserSettingWithKey("share_presence", one->onSuccess(), one->onFailure());
    ASSERT_TRUE(spinUntil([&] { return one->ended() == 1; }));
    ASSERT_TRUE(one->series());
    ASSERT_EQ(one->series()->count(), 1u);
    // The checked cast gives null if the element was read as another class, which is what the next
    // assertion is about.
    auto* setting = dynamic_cast<OFUserSetting*>(one->series()->objectAtIndex(0));
    ASSERT_TRUE(setting) << "a \"setting\" element is a user setting";
    EXPECT_EQ(setting->key(), "share_presence");
    EXPECT_EQ(setting->value(), "1");
}

TEST_F(CommunityServicesTest, SocialPostsNameTheirNetworksAndImage) {
    // The post is made by a function and not stored in the row, so each one is created inside the
    // loop, just before it is sent.
    struct Case {
        const char* what;
        std::function<OFSocialNotification*()> make;
        // Numbers passed to addSendToNetwork one by one. With {0, 1, 1, 5} the request names
        // Fbconnect and Twitter once each: the repeated 1 adds nothing and 5 yields no parameter.
        // An empty list sends no networks[] at all.
        std::vector<int> networks;
        // An image given by name is sent as image_name, without an image_id. In the other two
        // cases image_id is sent instead, even when it is empty, and an empty url is likewise sent
        // and not left out.
        P expected;
    } cases[] = {
        {"named image, both networks",
         [] { return NSMakeAutoreleased<OFSocialNotification>([](OFSocialNotification* n) { return n->initWithText("Ran 300 m", "medal", "http://x/y"); }); },
         {0, 1, 1, 5},
         P{{"msg", "Ran 300 m"}, {"image_type", "notification_images"}, {"networks[]", "Fbconnect"}, {"networks[]", "Twitter"},
           {"image_name", "medal"}, {"url", "http://x/y"}}},
        {"text only",
         [] { return NSMakeAutoreleased<OFSocialNotification>([](OFSocialNotification* n) { return n->initWithText("Hi"); }); },
         {1},
         P{{"msg", "Hi"}, {"image_type", ""}, {"networks[]", "Twitter"}, {"image_id", ""}, {"url", ""}}},
        {"image by id",
         [] { return NSMakeAutoreleased<OFSocialNotification>([](OFSocialNotification* n) { return n->initWithText("Hi", "avatar", "42", ""); }); },
         {},
         P{{"msg", "Hi"}, {"image_type", "avatar"}, {"image_id", "42"}, {"url", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both logs are cleared for each case, since the checks below expect exactly one request
        // and one action and then look at index 0.
        server_.clearLog();
        clearActions();
        // The post is autoreleased, so the loop uses it without releasing it; it stays valid as
        // long as the surrounding pool does.
        OFSocialNotification* post = c.make();
        for (int n : c.networks) post->addSendToNetwork(n);
        Ref<ServiceCaller> caller = NSCreate<ServiceCaller>();
        OFSocialNotificationService::sendSocialNotification(post, caller->onSuccess(), caller->onFailure());
        ASSERT_TRUE(spinUntil([&] { return caller->ended() == 1; }));
        auto log = server_.requestsTo("/notifications.xml");
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, "POST");
        // Order counts in this comparison: the networks stand between image_type and the image
        // itself.
        EXPECT_EQ(ownParameters(log[0]), c.expected);
        auto issued = actions();
        ASSERT_EQ(issued.size(), 1u);
        EXPECT_EQ(issued[0].requestType, 1);
        // The notice is built from the post's own text, so the first case reads "Published Game
        // Event: Ran 300 m".
        EXPECT_EQ(issued[0].noticeText, "Published Game Event: " + post->text());
        EXPECT_EQ(issued[0].noticeCategory, 7);
        EXPECT_EQ(issued[0].noticeType, 1);
    }
    // The lookup goes by image name under the running game's id and expects no notice text.
    checkRequests({
        {"image url", [](ServiceCaller* c) { OFSocialNotificationService::getImageUrlForNotificationImageNamed("medal", c->onSuccess(), c->onFailure()); },
         "GET", "/client_applications/app-7/notification_images/show.xml", P{{"image_name", "medal"}}, 0, ""},
    });
}

// Forum threads, announcements and conversations all read their posts from
// /discussions/<id>/posts.xml, so a change to that path touches three services. Texts with "&" and
// "<" are expected back unchanged, which covers their encoding on the way. Where a call takes no
// page, as in the discovery index and now playing, page 1 is expected.
TEST_F(CommunityServicesTest, ForumConversationDiscoveryFavouriteAndSubscriptionRequests) {
    checkRequests({
        {"topics, own", [](ServiceCaller* c) { OFForumService::getTopicsForApplication("", c->onSuccess(), c->onFailure()); },
         "GET", "/client_applications/app-7/forums.xml", P{}, 0, ""},
        {"threads", [](ServiceCaller* c) { OFForumService::getThreadsForTopic("t1", 2, c->onSuccess(), c->onFailure()); },
         "GET", "/topics/t1/discussions.xml", P{{"page", "2"}}, 0, ""},
        {"posts", [](ServiceCaller* c) { OFForumService::getPostsForThread("d1", 1, c->onSuccess(), c->onFailure()); },
         "GET", "/discussions/d1/posts.xml", P{{"page", "1"}}, 0, ""},
        {"new thread", [](ServiceCaller* c) { OFForumService::postNewThreadInTopic("t1", "Hello", "First & best", c->onSuccess(), c->onFailure()); },
         "POST", "/topics/t1/discussions.xml", P{{"discussion[subject]", "Hello"}, {"discussion[body]", "First & best"}}, 0, ""},
        {"reply", [](ServiceCaller* c) { OFForumService::replyToThread("d1", "me too", c->onSuccess(), c->onFailure()); },
         "POST", "/discussions/d1/posts.xml", P{{"post[body]", "me too"}}, 0, ""},
        {"subscribe", [](ServiceCaller* c) { OFForumService::subscribeToThread("d1", "t1", c->onSuccess(), c->onFailure()); },
         "POST", "/discussions/d1/subscribe.xml", P{{"topic_id", "t1"}}, 0, ""},
        {"subscribe, the caller telling a failure", [](ServiceCaller* c) { OFForumService::subscribeToThread("d1", "t1", c->onSuccess(), c->onFailure(), true); },
         "POST", "/discussions/d1/subscribe.xml", P{{"topic_id", "t1"}}, 0, "", true},
        {"unsubscribe, the caller telling a failure", [](ServiceCaller* c) { OFForumService::unsubscribeFromThread("d1", "t1", c->onSuccess(), c->onFailure(), true); },
         "POST", "/discussions/d1/unsubscribe.xml", P{{"topic_id", "t1"}}, 0, "", true},
        {"announcement posts", [](ServiceCaller* c) { OFAnnouncementService::getPostsForAnnouncement("a1", 1, c->onSuccess(), c->onFailure()); },
         "GET", "/discussions/a1/posts.xml", P{{"page", "1"}}, 0, ""},
        {"start conversation", [](ServiceCaller* c) { OFConversationService::startConversationWithUser("2", c->onSuccess(), c->onFailure()); },
         "POST", "/discussions.xml", P{{"discussion[other_user_id]", "2"}}, 0, ""},
        {"start conversation, the caller telling a failure", [](ServiceCaller* c) { OFConversationService::startConversationWithUser("3", c->onSuccess(), c->onFailure(), true); },
         "POST", "/discussions.xml", P{{"discussion[other_user_id]", "3"}}, 0, "", true},
        {"history", [](ServiceCaller* c) { OFConversationService::getConversationHistory("c5", 3, c->onSuccess(), c->onFailure()); },
         "GET", "/discussions/c5/posts.xml", P{{"page", "3"}}, 0, ""},
        {"message", [](ServiceCaller* c) { OFConversationService::postMessage("hey", "c5", c->onSuccess(), c->onFailure()); },
         "POST", "/discussions/c5/posts.xml", P{{"post[body]", "hey"}}, 0, ""},
        {"delete conversation", [](ServiceCaller* c) { OFConversationService::deleteConversation("c5", c->onSuccess(), c->onFailure()); },
         "POST", "/discussions/c5/delete.xml", P{{"client_application_id", "app-7"}}, 0, ""},
        {"discovery index", [](ServiceCaller* c) { OFGameDiscoveryService::getIndex(c->onSuccess(), c->onFailure()); },
         "GET", "/game_discovery_categories", P{{"page", "1"}, {"orientation", "portrait"}, {"client_application_id", "app-7"}}, 0, ""},
        {"discovery page", [](ServiceCaller* c) {
             // This runs when the row is called, not when the table is built, so the index row
             // above still sees portrait. The now playing row below relies on the value staying 3:
             // placed before this one, it would get portrait.
             VuzoVedev::setDashboardOrientation(3);
             OFGameDiscoveryService::getDiscoveryPageNamed("developers_picks", 2, c->onSuccess(), c->onFailure()); },
         "GET", "/game_discovery_categories/developers_picks.xml",
         P{{"page", "2"}, {"orientation", "landscape"}, {"client_application_id", "app-7"}}, 0, ""},
        {"now playing", [](ServiceCaller* c) { OFGameDiscoveryService::getNowPlayingFeaturedPlacement(c->onSuccess(), c->onFailure()); },
         "GET", "/game_discovery_categories/now_playing_featured_placement.xml",
         P{{"page", "1"}, {"orientation", "landscape"}, {"client_application_id", "app-7"}}, 0, ""},
        {"favourite with review", [](ServiceCaller* c) { OFClientApplicationService::makeGameFavorite("", "Great <3", c->onSuccess(), c->onFailure()); },
         "POST", "/client_applications/app-7/users/review.xml",
         P{{"client_application_user[review]", "Great <3"}, {"client_application_user[favorite]", "1"}}, 2, ""},
        {"unfavourite", [](ServiceCaller* c) { OFClientApplicationService::unfavoriteGame("app-9", c->onSuccess(), c->onFailure()); },
         "POST", "/client_applications/app-9/users/review.xml", P{{"client_application_user[favorite]", "0"}}, 2, ""},
        {"remove from list", [](ServiceCaller* c) { OFClientApplicationService::removeGameFromLocalUsersList("app-9", c->onSuccess(), c->onFailure()); },
         "DELETE", "/profile/games/app-9", P{}, 3, ""},
        {"subscriptions", [](ServiceCaller* c) { OFSubscriptionService::getSubscriptionsPage(4, c->onSuccess(), c->onFailure()); },
         "GET", "/subscriptions.xml", P{{"page", "4"}}, 0, ""},
        {"recent announcements", [](ServiceCaller* c) { OFAnnouncementService::recentAnnouncementsForApplication("app-9", c->onSuccess(), c->onFailure()); },
         "GET", "/client_applications/app-9/forums/announcements.xml", P{}, 0, ""},
    });

    // The fan club visit has no invocations: wait for the server.
    server_.clearLog();
    // The table above has left its own actions behind; without this, the count of one and the
    // index 0 below would refer to them.
    clearActions();
    OFClientApplicationService::viewedFanClub("");
    // The assertion also guards log[0] below, which needs at least one logged request.
    ASSERT_TRUE(server_.waitForRequests("/client_application_users/fan_club", 1));
    auto log = server_.requestsTo("/client_application_users/fan_club");
    EXPECT_EQ(ownParameters(log[0]), (P{{"client_application_id", "app-7"}}));
    ASSERT_EQ(actions().size(), 1u);
    EXPECT_EQ(actions()[0].requestType, 3);
}

// A path that needs an id is never sent without one: the caller hears a
// failure and the server nothing ("client_applications//forums.xml" while the
// game's id is unknown, "topics//discussions.xml" for a topic without one).
TEST_F(CommunityServicesTest, RequestsWhosePathNeedsAnIdAreNotSentWithoutOne) {
    // The rows hold no expected values, because the outcome is the same for all of them: one
    // failure, no success, no action and no request.
    const struct {
        const char* what;
        std::function<void(ServiceCaller*)> call;
    } rows[] = {
        {"topics, the game's id unknown", [](ServiceCaller* c) {
             // Cleared inside the call so that this row alone runs without a game id; the loop
             // sets it back afterwards. With the id known, an empty argument here would mean the
             // running game and the request would be sent.
             VuzoVedev::setClientApplicationId("");
             OFForumService::getTopicsForApplication("", c->onSuccess(), c->onFailure()); }},
        {"threads", [](ServiceCaller* c) { OFForumService::getThreadsForTopic("", 1, c->onSuccess(), c->onFailure()); }},
        {"new thread", [](ServiceCaller* c) { OFForumService::postNewThreadInTopic("", "Idea", "Night cave", c->onSuccess(), c->onFailure()); }},
        {"posts", [](ServiceCaller* c) { OFForumService::getPostsForThread("", 1, c->onSuccess(), c->onFailure()); }},
        {"history", [](ServiceCaller* c) { OFConversationService::getConversationHistory("", 1, c->onSuccess(), c->onFailure()); }},
        {"recent announcements", [](ServiceCaller* c) { OFAnnouncementService::recentAnnouncementsForApplication("", c->onSuccess(), c->onFailure()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        server_.clearLog();
        clearActions();
        Ref<ServiceCaller> caller = NSCreate<ServiceCaller>();
        row.call(caller);
        // Waits for either outcome, so that an unexpected success shows up in the counts below and
        // not as a timeout.
        ASSERT_TRUE(spinUntil([&] { return caller->ended() > 0; }));
        EXPECT_EQ(caller->failures, 1);
        EXPECT_EQ(caller->successes, 0);
        // No action was issued either, so the refusal happens before the request is built and not
        // at the server.
        EXPECT_TRUE(actions().empty());
        // Any logged request is a failure, and printing its method and path shows which malformed
        // path got out.
        for (const auto& r : server_.requestLog()) ADD_FAILURE() << r.method << " " << r.path;
        // Restored after every row, although one row clears it, so the next row starts from a
        // known id.
        VuzoVedev::setClientApplicationId("app-7");
        // The request layer's alerts for the refusals go: the next row, and the next test, start without them.
        for (UIAlertView* shown : UIAlertView::visibleAlerts()) shown->dismissWithClickedButtonIndex(0, false);
        // The condition is never true, so this just runs the loop for 0.05 s and lets the
        // dismissals take effect.
        spinUntil([] { return false; }, 0.05);
    }
}

// Follows one download from reply to stored list, then a failed download, then clearing. The four
// announcements come in two sections but are stored as one sorted list, with the unread count kept
// in step.
TEST_F(CommunityServicesTest, AnnouncementsDownloadSortAndCountUnread) {
    // Builds one announcement whose subject, post id and body all derive from its id, so "Body a3"
    // later proves that the body stayed with its own announcement through the sort.
    auto announcement = [](const char* id, const char* created, bool unread, bool sticky) {
        return std::string("<discussion><id>") + id + "</id><subject>S" + id + "</subject><created_at>" + created +
               "</created_at><unread>" + (unread ? "true" : "false") + "</unread><sticky>" +
               (sticky ? "true" : "false") + "</sticky><post><id>p" + id + "</id><body>Body " + id + "</body></post>" +
               "</discussion>";
    };
    // The oldest entry, a3, is the sticky one and still has to come first. The others sort by date
    // across the two sections: a2 of March, a4 of February, a1 of January. Of the four, a4 alone
    // is already read, which makes three unread.
    const std::string reply = SocialTestServer::resourceSections({
        {"Game", "game", {announcement("a1", "2026-01-01T00:00:00Z", true, false),
                          announcement("a2", "2026-03-01T00:00:00Z", true, false)}, ""},
        {"Developer", "dev", {announcement("a3", "2025-01-01T00:00:00Z", true, true),
                              announcement("a4", "2026-02-01T00:00:00Z", false, false)}, ""},
    });
    server_.route("GET", "/client_applications/app-7/forums/announcements.xml",
                  [reply](const auto&, const auto&) { return SocialTestServer::Reply{200, reply}; });
    // The download takes no invocations, so the test watches for the stored list to appear.
    OFAnnouncementService::downloadAnnouncements();
    ASSERT_TRUE(spinUntil([&] { return OFAnnouncementService::sharedInstance()->announcements() != nullptr; }));
    OFPaginatedSeries* stored = OFAnnouncementService::sharedInstance()->announcements();
    std::vector<std::string> order;
    // The unchecked cast relies on the stored series holding nothing but announcements, with the
    // section headings gone.
    for (NSObject* o : *stored->objects()) order.push_back(static_cast<OFAnnouncement*>(o)->resourceId());
    EXPECT_EQ(order, (std::vector<std::string>{"a3", "a2", "a4", "a1"})) << "sticky first, then newest first";
    EXPECT_EQ(static_cast<OFAnnouncement*>(stored->objectAtIndex(0))->body(), "Body a3");
    // The count is held in two places, the service and the application-wide state. Both are
    // checked here and again after clearing, because they have to change together.
    EXPECT_EQ(OFAnnouncementService::unreadAnnouncements(), 3u);
    EXPECT_EQ(VuzoVedev::unreadAccouncementCount(), 3);
    auto log = server_.requestsTo("/client_applications/app-7/forums/announcements.xml");
    ASSERT_EQ(log.size(), 1u);
    // The date is the sole parameter of the request's own, so index 0 below is certain to be it.
    ASSERT_EQ(ownParameters(log[0]).size(), 1u);
    EXPECT_EQ(ownParameters(log[0])[0].first, "since");
    // No announcement seen yet: a date far back, in the HTTP date format.
    const std::string since = log[0].param("since");
    // A date such as "Thu, 01 Jan 1970 00:00:00 +0000" has 31 characters. The length and the zone
    // are checked and not the day itself.
    EXPECT_EQ(since.size(), 31u) << since;
    EXPECT_EQ(since.substr(since.size() - 6), " +0000") << since;

    // A failed download leaves what is stored.
    SocialTestServer::Fault down;
    // From here on the path answers with status 500, in place of the reply routed above.
    down.status = 500;
    server_.setFault("/client_applications/app-7/forums/announcements.xml", down);
    OFAnnouncementService::downloadAnnouncements();
    // The log still holds the first download, so the failed one is the second request.
    ASSERT_TRUE(server_.waitForRequests("/client_applications/app-7/forums/announcements.xml", 2));
    // The server has seen the request at this point, but the client may not have handled the
    // answer. The pause gives the failure time to arrive; without it the checks below could pass
    // before anything had happened.
    spinFor(0.3);
    // Compares the pointer, so the list must be the very same object and not an equal one built
    // again.
    EXPECT_EQ(OFAnnouncementService::sharedInstance()->announcements(), stored);
    EXPECT_EQ(OFAnnouncementService::unreadAnnouncements(), 3u);

    // Drops the list along with both counts. The pointer kept in stored should not be used after
    // this, as the service no longer holds the list.
    OFAnnouncementService::clearLocalAnnouncements();
    EXPECT_EQ(OFAnnouncementService::unreadAnnouncements(), 0u);
    EXPECT_EQ(VuzoVedev::unreadAccouncementCount(), 0);
    EXPECT_EQ(OFAnnouncementService::sharedInstance()->announcements(), nullptr);
}

TEST_F(CommunityServicesTest, RepliesFillTheirFields) {
    // The replies below give the local player the id 0, and this user has to match it. A
    // conversation finds its other user by leaving out the local one, so with a different local
    // user the names expected below would change.
    VuzoVedev::setLocalUser(OFUser::invalidUser());
    const std::string subscriptions =
        "<subscriptions>"
        "<subscription><id>s1</id><discussion_type>Conversation</discussion_type><unread_count>7</unread_count>"
        "<locked>true</locked><title>Chat</title><updated_at>2026-01-02T03:04:05Z</updated_at>"
        "<conversation><id>c1</id><user><id>0</id><name>Me</name></user><other_user><id>9</id><name>Zed</name></other_user>"
        "<posts_count>12</posts_count></conversation></subscription>"
        "<subscription><id>s2</id><discussion_type>Blog</discussion_type>"
        "<discussion><id>d1</id><subject>Tips</subject><locked>1</locked><posts_count>4</posts_count></discussion>"
        "</subscription>"
        "</subscriptions>";
    OFPaginatedSeries* series = communityReadWith(OFSubscriptionService::sharedInstance(), subscriptions);
    ASSERT_TRUE(series);
    ASSERT_EQ(series->count(), 2u);
    // The casts here are unchecked: the count above ensures that the entries exist, and the
    // service's table decides their class.
    auto* conv = static_cast<OFSubscription*>(series->objectAtIndex(0));
    EXPECT_TRUE(conv->isConversation());
    EXPECT_EQ(conv->unreadCount(), 7);
    EXPECT_EQ(conv->getUnreadCountAsString(), "7");
    // The time is handed on as the text of the reply, with no reformatting.
    EXPECT_EQ(conv->lastActivityAsString(), "2026-01-02T03:04:05Z");
    ASSERT_TRUE(conv->conversation());
    ASSERT_TRUE(conv->conversation()->otherUser());
    EXPECT_EQ(conv->conversation()->otherUser()->name(), "Zed") << "the local player is not the other user";
    EXPECT_EQ(conv->conversation()->messageCount(), 12);
    auto* forum = static_cast<OFSubscription*>(series->objectAtIndex(1));
    EXPECT_TRUE(forum->isForumThread()) << "an unknown type keeps the forum type";
    ASSERT_TRUE(forum->discussion());
    // The reply says "1" here, while the first subscription says "true". Both spellings count as
    // true, and the string form below is "true" either way, not the text received.
    EXPECT_TRUE(forum->discussion()->isLocked());
    EXPECT_EQ(forum->discussion()->getIsLockedAsString(), "true");

    // A conversation whose "user" is someone else and whose "other_user" is the local player.
    OFPaginatedSeries* reversed = communityReadWith(
        OFConversationService::sharedInstance(),
        "<resources><conversation><id>c2</id><user><id>5</id><name>Eve</name></user>"
        "<other_user><id>0</id><name>Me</name></other_user></conversation></resources>");
    ASSERT_TRUE(reversed);
    // The roles are swapped compared with the first conversation, and the result follows the ids:
    // 5 is not the local player, so "user" is chosen and not "other_user".
    EXPECT_EQ(static_cast<OFConversation*>(reversed->objectAtIndex(0))->otherUser()->name(), "Eve");

    // Two banners with opposite targets. The first has an action name that is present but empty
    // and a purchase id; the second has an action name and no purchase id.
    OFPaginatedSeries* banners = communityReadWith(
        OFGameDiscoveryService::sharedInstance(),
        "<resources><game_discovery_image_hyperlink><id>b1</id><seconds_to_display>7.5</seconds_to_display>"
        "<target_discovery_action_name></target_discovery_action_name>"
        "<target_application_ipurchase_id>123</target_application_ipurchase_id></game_discovery_image_hyperlink>"
        "<game_discovery_image_hyperlink><id>b2</id><target_discovery_action_name>puzzle</target_discovery_action_name>"
        "</game_discovery_image_hyperlink></resources>");
    ASSERT_TRUE(banners);
    ASSERT_EQ(banners->count(), 2u);
    auto* b1 = static_cast<OFGameDiscoveryImageHyperlink*>(banners->objectAtIndex(0));
    EXPECT_FLOAT_EQ(b1->secondsToDisplay(), 7.5f);
    // An empty action name counts as none, so the element being there does not make the banner a
    // category link.
    EXPECT_FALSE(b1->isCategoryLink());
    EXPECT_TRUE(b1->isIPurchaseLink());
    auto* b2 = static_cast<OFGameDiscoveryImageHyperlink*>(banners->objectAtIndex(1));
    EXPECT_TRUE(b2->isCategoryLink());
    EXPECT_FALSE(b2->isIPurchaseLink());

    // A topic tree takes its levels from where it hangs.
    OFPaginatedSeries* topics = communityReadWith(
        OFForumService::sharedInstance(),
        "<resources><topic><id>t1</id><name>All</name><children><topic><id>t2</id><name>Sub</name>"
        "<children><topic><id>t3</id><parent_id>t2</parent_id></topic></children></topic></children></topic></resources>");
    ASSERT_TRUE(topics);
    auto* root = static_cast<OFForumTopic*>(topics->objectAtIndex(0));
    ASSERT_TRUE(root->hasChildren());
    // The level is set after the tree has been read, so the children have to follow it: 2 at the
    // root gives 3 for the topic below and 4 for the one below that.
    root->setIndentLevel(2);
    auto* sub = static_cast<OFForumTopic*>(root->children()->objectAtIndex(0));
    auto* leaf = static_cast<OFForumTopic*>(sub->children()->objectAtIndex(0));
    EXPECT_EQ(sub->indentLevel(), 3);
    EXPECT_EQ(leaf->indentLevel(), 4);
    // This topic carries a parent_id in the reply and the root carries none.
    EXPECT_TRUE(leaf->hasParent());
    EXPECT_FALSE(root->hasParent());
}

TEST(SocialNotificationApi, PostsKeepOneEntryPerNetworkAndTheDelegateHearsOnlyWhenSet) {
    // This test has no fixture, so it brings its own pool for the autoreleased post. Declared
    // first, the pool goes last, after the reference to the post.
    NSAutoreleasePool pool;
    Ref<OFSocialNotification> post = NSMakeAutoreleased<OFSocialNotification>(
        [](OFSocialNotification* n) { return n->initWithText("Hi", "medal", ""); });
    // Adding 1, 1, 0 gives {1, 0}: the repeat is dropped and the order of first adding is kept,
    // not sorted.
    post->addSendToNetwork(1);
    post->addSendToNetwork(1);
    post->addSendToNetwork(0);
    EXPECT_EQ(post->sendToNetworks(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(post->url().empty()) << "an empty linked URL is none";
    // The type follows from passing an image name; the caller did not give one.
    EXPECT_EQ(post->imageType(), "notification_images");

    // Overrides the success call alone, so a failure reaches the inherited version and records
    // nothing.
    struct Heard : OFSocialNotificationApiDelegate {
        void didSendSocialNotification() override { events.push_back("sent"); }
        std::vector<std::string> events;
    } heard;
    OFSocialNotificationApi::sendSuccess();  // no delegate: nothing
    // The API is given the address of a local object, so it has to be detached before this test
    // returns.
    OFSocialNotificationApi::setDelegate(&heard);
    OFSocialNotificationApi::sendSuccess();
    OFSocialNotificationApi::sendFailure();  // the delegate does not answer it
    EXPECT_EQ(heard.events, (std::vector<std::string>{"sent"}));
    // Detaching takes effect at once: the next success leaves the count at one.
    OFSocialNotificationApi::setDelegate(nullptr);
    OFSocialNotificationApi::sendSuccess();
    EXPECT_EQ(heard.events.size(), 1u);

    // Starts from an empty record, so the check below speaks for this send alone.
    OFClientCallRecord::clear();
    OFSocialNotificationApi::setCustomUrl("http://bird.example/play");
    // The post opens the dashboard's screen (its own tests follow it there);
    // nothing is recorded in place of it any more.
    OFSocialNotificationApi::sendWithPrepopulatedText("I ran 300 m", "", "medal");
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
    // The custom URL is process-wide and would otherwise carry over into later posts.
    OFSocialNotificationApi::setCustomUrl("");
    OFClientCallRecord::clear();
}

}  // namespace
