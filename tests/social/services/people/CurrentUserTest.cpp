// The signed-in player's facade: the badge from the user options, and the
// social actions reaching the server and coming back to the delegate.
#include "OFClientApplicationService.h"
#include "OFCurrentUser.h"
#include "OFFriendsService.h"
#include "OFUser.h"
#include "OFUsersCredentialService.h"
#include "ServiceFixture.h"

namespace {

// Turns each callback into one word in a single list, so a test can check which answers came, how
// many and in what order with one comparison. Successes and failures share the list, so a failure
// also ends a wait and then shows up as the wrong word.
struct RecordingCurrentUserDelegate : OFCurrentUserDelegate {
    void didCheckConnectedToSocialNetwork(bool connected) override { events.push_back(connected ? "connected" : "not connected"); }
    void didFailCheckConnectedToSocialNetwork() override { events.push_back("check failed"); }
    void didUnfriend() override { events.push_back("unfriended"); }
    void didFailUnfriend() override { events.push_back("unfriend failed"); }
    void didSendFriendRequest() override { events.push_back("followed"); }
    void didFavoriteCurrentGame() override { events.push_back("favourite"); }
    void didFailFavoriteCurrentGame() override { events.push_back("favourite failed"); }
    std::vector<std::string> events;
};

class CurrentUserTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        OFFriendsService::initializeService();
        OFClientApplicationService::initializeService();
        OFUsersCredentialService::initializeService();
        // The facade is handed the address of a fixture member, so the registration must not
        // outlast the fixture. TearDown therefore clears it before it shuts the services down.
        OFCurrentUser::setDelegate(&delegate);
    }
    void TearDown() override {
        OFCurrentUser::setDelegate(nullptr);
        OFFriendsService::shutdownService();
        OFClientApplicationService::shutdownService();
        OFUsersCredentialService::shutdownService();
        ServiceFixture::TearDown();
    }
    // The count is a running total, because the list is not emptied between steps. A test that
    // performs several actions must ask for one more event each time: 1 after the first, 2 after
    // the second and so on.
    bool waitForEvents(std::size_t n) { return spinUntil([&] { return delegate.events.size() >= n; }); }
    RecordingCurrentUserDelegate delegate;
};

// The badge is 1 challenge + 2 pending friends + 3 inbox messages (1 + 1 + 1) + 4 announcements =
// 10. The four parts differ, so leaving one out gives 9, 8, 7 or 6 and the failing total tells
// which one is missing.
TEST_F(CurrentUserTest, BadgeAddsTheFourCounts) {
    VuzoVedev::setUnviewedChallengesCount(1);
    VuzoVedev::setPendingFriendsCount(2);
    VuzoVedev::setUnreadIMCount(1, 1, 1);
    VuzoVedev::setUnreadAnnouncementCount(4);
    EXPECT_EQ(VuzoVedev::unreadInboxTotal(), 3);
    EXPECT_EQ(OFCurrentUser::VuzoVedevBadgeCount(), 10);
    EXPECT_EQ(OFCurrentUser::unviewedChallengesCount(), 1);
}

// Runs the actions one after another and waits for the delegate after each. The order matters: the
// unfriending undoes the follow made just before it, and the event numbers build on each other.
TEST_F(CurrentUserTest, SocialActionsReachTheServerAndTheDelegate) {
    OFUser* bob = NSCreate<OFUser>();
    bob->setResourceId("2");
    OFCurrentUser::sendFriendRequest(bob);
    ASSERT_TRUE(waitForEvents(1));
    // The pair reads follower first, then followed: player "1" follows player "2". Comparing the
    // whole set also shows that no other relation was created.
    EXPECT_EQ(server_.follows(), (std::set<std::pair<std::string, std::string>>{{"1", "2"}}));
    OFCurrentUser::unfriend(bob);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_TRUE(server_.follows().empty());
    OFCurrentUser::favoriteCurrentGame("Lovely");
    ASSERT_TRUE(waitForEvents(3));
    // The favourite and its review text travel together, so one request must carry both
    // parameters.
    auto fav = server_.requestsTo("/client_applications/app-7/users/review.xml");
    ASSERT_EQ(fav.size(), 1u);
    EXPECT_EQ(fav[0].param("client_application_user[review]"), "Lovely");
    EXPECT_EQ(fav[0].param("client_application_user[favorite]"), "1");

    // Linked networks: a sectioned list holding a Twitter credential.
    server_.route("GET", "/users_credentials", [](const SocialTestServer::LoggedRequest& r, const std::string&) {
        // The credential type depends on the query: "twitter" is returned when linked credentials
        // alone are asked for, "http_basic" otherwise. A check sent without that parameter would
        // get a different reply.
        std::string type = r.param("only_include_linked_credentials") == "1" ? "twitter" : "http_basic";
        return SocialTestServer::Reply{
            200, SocialTestServer::resourceSections(
                     {{"Linked", "linked", {"<users_credential><credential_type>" + type +
                                            "</credential_type></users_credential>"}, ""}})};
    });
    OFCurrentUser::checkConnectedToSocialNetwork();
    ASSERT_TRUE(waitForEvents(4));
    // Comparing the full list shows that every action so far produced exactly one event, with no
    // failure message mixed in.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"followed", "unfriended", "favourite", "connected"}));
    auto check = server_.requestsTo("/users_credentials");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].param("only_include_linked_credentials"), "1");

    // Failures reach the delegate's failure messages.
    SocialTestServer::Fault down;
    down.status = 500;
    // The fault is set for one path, the follow relation of player "2", which is the path the next
    // call uses.
    server_.setFault("/users/2/following.xml", down);
    OFCurrentUser::unfriend(bob);
    ASSERT_TRUE(waitForEvents(5));
    // The four earlier events are still in the list, so only the newest one is compared.
    EXPECT_EQ(delegate.events.back(), "unfriend failed");
}

// Holds the server's answer, removes the delegate while the request is still open and then lets
// the answer go. No event may reach the recorder, which is still alive and would note one.
TEST_F(CurrentUserTest, ClearingTheDelegateSilencesAndCancels) {
    OFUser* bob = NSCreate<OFUser>();
    bob->setResourceId("2");
    // The answer waits until the delegate is gone.
    SocialTestServer::Fault held;
    held.hold = true;
    server_.setFault("/users/2/following.xml", held);
    OFCurrentUser::sendFriendRequest(bob);
    // Waiting until the server really holds the request makes sure the delegate is removed between
    // request and answer, not before the request has gone out.
    ASSERT_TRUE(spinUntil([&] { return server_.heldCount("/users/2/following.xml") == 1; }));
    OFCurrentUser::setDelegate(nullptr);
    server_.releaseHeld("/users/2/following.xml");
    // Shows that the request did arrive, so the empty event list below cannot come from nothing
    // having been sent.
    ASSERT_TRUE(server_.waitForRequests("/users/2/following.xml", 1));
    // An event that must not come cannot be waited for, so the test allows a full second for a
    // stray one.
    spinFor(1.0);
    EXPECT_TRUE(delegate.events.empty());
}

}  // namespace
