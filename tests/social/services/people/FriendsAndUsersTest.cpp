// Players: the follow relation's requests, user look-ups, the user's fields
// from a reply, and the offline users table behind getUser.
#include "Foundation/NSNumber.h"
#include "OFFriendsService.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSMutableArray.h"
#include "OFPlayedGame.h"
#include "OFUser.h"
#include "OFUserGameStat.h"
#include "OFUserService.h"
#include "OFXmlElement.h"
#include "ServiceFixture.h"
#include "UIKit/UIDevice.h"

namespace {

using P = SocialTestServer::Params;

// Starts the friends and users services for the tests that talk to the loopback server. The
// OfflineUsers tests further down do without this fixture, because they need a client that has not
// been bootstrapped.
class FriendsAndUsersTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        OFFriendsService::initializeService();
        OFUserService::initializeService();
    }
    void TearDown() override {
        OFFriendsService::shutdownService();
        OFUserService::shutdownService();
        ServiceFixture::TearDown();
    }
};

// The direction of a relation is in the "scope" parameter: "people-of-interest" lists the players
// someone follows, "followers" lists those who follow them. Removing a follower and stopping to
// follow are both a DELETE on /users/<id>/following.xml, and "follower=yes" is the one thing that
// tells them apart. Losing that parameter would remove the wrong side of the relation.
TEST_F(FriendsAndUsersTest, FollowAndLookUpRequests) {
    using F = OFFriendsService;
    using U = OFUserService;
    // The identifier comes from the device the test runs on, so the expected value is read here
    // instead of being written into the table.
    const std::string udid = UIDevice::currentDevice()->uniqueIdentifier();
    // Empty ids are filled in per call: an empty game id becomes "app-7", and an empty user id
    // becomes "@me" in the e-mail and location paths. Coordinates are sent with six decimals, so
    // 51.5 becomes "51.500000" and -0.25 becomes "-0.250000". False flags are left out: "allowed"
    // and "im-not-following" appear as 1 or not at all.
    checkRequests({
        {"following anyone", [](ServiceCaller* c) { F::isLocalUserFollowingAnyone(c->onSuccess(), c->onFailure()); },
         "GET", "/users.xml", P{{"page", "1"}, {"per_page", "1"}, {"user_id", "me"}, {"scope", "people-of-interest"}}, 0, ""},
        {"remove follower", [](ServiceCaller* c) { F::removeLocalUsersFollower("7", c->onSuccess(), c->onFailure()); },
         "DELETE", "/users/7/following.xml", P{{"follower", "yes"}}, 2, "Removed Follower"},
        {"follow", [](ServiceCaller* c) { F::makeLocalUserFollow("2", c->onSuccess(), c->onFailure()); },
         "POST", "/users/2/following.xml", P{}, 2, "Followed"},
        {"stop following", [](ServiceCaller* c) { F::makeLocalUserStopFollowing("2", c->onSuccess(), c->onFailure()); },
         "DELETE", "/users/2/following.xml", P{}, 2, "Stopped Following"},
        {"followers, no user", [](ServiceCaller* c) { F::getUsersFollowingLocalUser(2, true, c->onSuccess(), c->onFailure()); },
         "GET", "/users.xml", P{{"page", "2"}, {"scope", "followers"}, {"im-not-following", "1"}}, 2, "Downloaded Followers"},
        {"followers of a user", [](ServiceCaller* c) { F::getUsersFollowingUser("5", false, 1, c->onSuccess(), c->onFailure()); },
         "GET", "/users.xml", P{{"page", "1"}, {"user_id", "5"}, {"scope", "followers"}}, 2, "Downloaded Followers"},
        {"friends with the game", [](ServiceCaller* c) { F::getUsersWithAppFollowedByLocalUser("", 3, c->onSuccess(), c->onFailure()); },
         "GET", "/users.xml",
         P{{"page", "3"}, {"user_id", "me"}, {"scope", "people-of-interest"}, {"with_client_application", "app-7"}}, 2, "Downloaded Friends"},
        {"followed, paged", [](ServiceCaller* c) { F::getUsersFollowedByLocalUser(4, c->onSuccess(), c->onFailure()); },
         "GET", "/users.xml", P{{"page", "4"}, {"user_id", "me"}, {"scope", "people-of-interest"}}, 2, "Downloaded Friends"},
        {"followed, alphabetical", [](ServiceCaller* c) { F::getAllUsersFollowedByUserAlphabetical("5", c->onSuccess(), c->onFailure()); },
         "GET", "/users.xml", P{{"full_alphabetical_list", "1"}, {"user_id", "5"}, {"scope", "people-of-interest"}}, 2, "Downloaded Friends"},
        {"with app, alphabetical", [](ServiceCaller* c) { F::getAllUsersWithAppFollowedByUserAlphabetical("", "5", c->onSuccess(), c->onFailure()); },
         "GET", "/users.xml",
         P{{"full_alphabetical_list", "1"}, {"with_client_application", "app-7"}, {"not_sectioned", "yes"}, {"user_id", "5"},
           {"scope", "people-of-interest"}}, 2, "Downloaded Friends"},
        {"invitable", [](ServiceCaller* c) { F::getInvitableFriends(2, c->onSuccess(), c->onFailure()); },
         "GET", "/invites/new/invitable_friends", P{{"page", "2"}}, 0, ""},
        {"by name", [](ServiceCaller* c) { U::findUsersByName("Bo b", 2, c->onSuccess(), c->onFailure()); },
         "GET", "/users.xml", P{{"name", "Bo b"}, {"page", "2"}}, 0, ""},
        {"for device", [](ServiceCaller* c) { U::findUsersForLocalDevice(c->onSuccess(), c->onFailure()); },
         "GET", "/users/for_device.xml", P{{"udid", udid}}, 0, ""},
        {"own e-mail", [](ServiceCaller* c) { U::getEmailForUser("", c->onSuccess(), c->onFailure()); },
         "GET", "/http_basic_credentials/@me.xml", P{}, 0, ""},
        {"location, allowed, the caller telling a failure", [](ServiceCaller* c) { U::setUserLocation("", 51.5, -0.25, true, c->onSuccess(), c->onFailure(), true); },
         "POST", "/users/@me/set_location.xml", P{{"lat", "51.500000"}, {"lng", "-0.250000"}, {"allowed", "1"}}, 0, "", true},
        {"location, not allowed", [](ServiceCaller* c) { U::setUserLocation("9", 1, 2, false, c->onSuccess(), c->onFailure()); },
         "POST", "/users/9/set_location.xml", P{{"lat", "1.000000"}, {"lng", "2.000000"}}, 0, ""},
    });
    // The "follow" row adds a relation to player "2" and the "stop following" row takes it away
    // again, so these two rows have to stay in that order for the set to end up empty.
    EXPECT_TRUE(server_.follows().empty()) << "followed, then stopped";
}

// The yes or no is worked out from whether the returned list has an entry. That is why the request
// needs just one user per page.
TEST_F(FriendsAndUsersTest, FollowingAnyoneAnswersFromTheReply) {
    OFFriendsService::isLocalUserFollowingAnyone(caller_->onSuccess(), caller_->onFailure());
    ASSERT_TRUE(spinUntil([&] { return caller_->ended() > 0; }));
    // The result arrives as a boxed boolean, not as a series. The checked cast keeps a wrong type
    // from being read as an answer.
    auto* yes = dynamic_cast<NSNumber*>(caller_->last.get());
    ASSERT_TRUE(yes);
    EXPECT_TRUE(yes->boolValue()) << "the server lists two players";
    // From here on the server answers the same path with an empty list, which has to turn the
    // result into false.
    server_.route("GET", "/users.xml", [](const auto&, const auto&) { return SocialTestServer::Reply{200, "<users/>"}; });
    // A new caller is needed for the second question. The first one has already ended and still
    // holds its result, so waiting on it would return at once with the old answer.
    Ref<ServiceCaller> none = NSCreate<ServiceCaller>();
    OFFriendsService::isLocalUserFollowingAnyone(none->onSuccess(), none->onFailure());
    ASSERT_TRUE(spinUntil([&] { return none->ended() > 0; }));
    auto* no = dynamic_cast<NSNumber*>(none->last.get());
    ASSERT_TRUE(no);
    EXPECT_FALSE(no->boolValue());
}

// Both the empty id and the player's own id must be answered from the local user object. getUser
// returns null because no request was started, yet the success callback still runs and delivers a
// series holding that user.
TEST_F(FriendsAndUsersTest, TheSignedInPlayerIsAnsweredWithoutARequest) {
    OFUser* me = NSCreate<OFUser>();
    me->setResourceId("1");
    me->setName("Ann");
    VuzoVedev::setLocalUser(me);
    for (const char* id : {"", "1"}) {
        SCOPED_TRACE(id);
        Ref<ServiceCaller> c = NSCreate<ServiceCaller>();
        EXPECT_EQ(OFUserService::getUser(id, c->onSuccess(), c->onFailure()), nullptr);
        ASSERT_TRUE(spinUntil([&] { return c->ended() > 0; }));
        ASSERT_TRUE(c->series());
        EXPECT_EQ(static_cast<OFUser*>(c->series()->objectAtIndex(0))->name(), "Ann");
    }
    // The name alone could also have come from a server reply, so the empty log is what shows that
    // the local object answered.
    EXPECT_TRUE(server_.requestLog().empty());
}

// Reads two users from a reply. The flags are written in different forms, "true", "0" and "1", and
// all of them must be understood. The second user has id 0 and is marked online, so that the flag
// from the reply can be told apart from the client's own state.
TEST_F(FriendsAndUsersTest, UserFieldsFromAReply) {
    // With no local user set, the isLocalUser() results below have no signed-in player's id to
    // match against: id 2 gives false and id 0 gives true.
    VuzoVedev::setLocalUser(nullptr);
    const std::string xml =
        "<users><user><id>2</id><name>Bob</name><profile_picture_url></profile_picture_url>"
        "<profile_picture_source></profile_picture_source><following_local_user>true</following_local_user>"
        "<followed_by_local_user>0</followed_by_local_user><online>1</online><gamer_score>250</gamer_score>"
        "<lat>51.5</lat><lng>-0.25</lng><uses_facebook_profile_picture>1</uses_facebook_profile_picture></user>"
        "<user><id>0</id><name>Placeholder</name><online>1</online></user></users>";
    OFPaginatedSeries* series = OFResource::resourcesFromXml(
        OFXmlElement::wellFormedElementFromData(xml.data(), xml.size()), OFFriendsService::sharedInstance()->knownResources());
    ASSERT_TRUE(series);
    ASSERT_EQ(series->count(), 2u);
    auto* bob = static_cast<OFUser*>(series->objectAtIndex(0));
    EXPECT_TRUE(bob->profilePictureUrl().empty()) << "an empty picture URL is none";
    EXPECT_TRUE(bob->profilePictureSource().empty());
    // The two follow flags point in opposite directions and are given opposite values in the
    // reply, so mixing them up would fail both checks.
    EXPECT_TRUE(bob->followsLocalUser()) << "this user follows the signed-in player";
    EXPECT_FALSE(bob->followedByLocalUser());
    EXPECT_TRUE(bob->online());
    EXPECT_FALSE(bob->isLocalUser());
    EXPECT_EQ(bob->gamerScore(), 250);
    EXPECT_TRUE(bob->usesFacebookProfilePicture());
    // The text forms match what a request carries: 51.5 is written with six decimals, and a true
    // flag becomes "1".
    EXPECT_EQ(bob->getLatitudeAsString(), "51.500000");
    EXPECT_EQ(bob->getFollowsLocalUserAsString(), "1");
    auto* zero = static_cast<OFUser*>(series->objectAtIndex(1));
    EXPECT_TRUE(zero->isLocalUser()) << "id 0 stands for the signed-in player";
    EXPECT_TRUE(zero->storedOnline());
    EXPECT_FALSE(zero->online()) << "the client's own state (not bootstrapped), not the stored flag";
}

// Uses a fresh client home without a bootstrap, so the client is offline and getUser has to turn
// to the local table. The same lookup is tried in its direct form, its callback form and through
// getUser.
TEST(OfflineUsers, LocalPlayersComeFromTheOfflineTableByBoundValues) {
    // Declared first and so destroyed last: autoreleased objects stay alive until the home and the
    // callers below are gone.
    NSAutoreleasePool pool;
    FreshClientHome home;
    FreshClientHome::start();
    OFUserService::setupOfflineSupport(true);
    // The quote would end the string literal if the name were pasted into the SQL text. Reading
    // back exactly the same name shows that it was passed as a value.
    const std::string tricky = "Bob'); DROP TABLE users; --";
    OFUserService::createLocalUser("42", tricky, "http://x/p.png");
    OFUser* bob = OFUserService::getLocalUser("42");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->name(), tricky);
    EXPECT_EQ(bob->profilePictureUrl(), "http://x/p.png");
    // The whole text is compared with the id column and matches no row. Pasted into the statement,
    // it would have been a condition that is true for every row.
    EXPECT_EQ(OFUserService::getLocalUser("42 OR 1=1"), nullptr);

    // The callback form reports to one of two separate callers, so the success for "42" and the
    // failure for "43" can be waited for together without being mixed up.
    Ref<ServiceCaller> found = NSCreate<ServiceCaller>(), missing = NSCreate<ServiceCaller>();
    OFUserService::getLocalUser("42", found->onSuccess(), found->onFailure());
    OFUserService::getLocalUser("43", missing->onSuccess(), missing->onFailure());
    ASSERT_TRUE(spinUntil([&] { return found->ended() && missing->ended(); }));
    EXPECT_EQ(found->successes, 1);
    // A successful local lookup delivers a plain array with one user, where the online lookups
    // deliver a series.
    auto* one = dynamic_cast<NSArray*>(found->last.get());
    ASSERT_TRUE(one);
    ASSERT_EQ(one->count(), 1u);
    EXPECT_EQ(static_cast<OFUser*>(one->objectAtIndex(0))->name(), tricky);
    EXPECT_EQ(missing->failures, 1) << "an unknown id runs the failure";
    EXPECT_EQ(missing->lastFailure, nullptr);

    // Offline (no bootstrap here), getUser asks the table.
    ASSERT_FALSE(VuzoVedev::isOnline());
    Ref<ServiceCaller> offline = NSCreate<ServiceCaller>();
    // Null again means that no request was started. It does not mean the user is unknown: the
    // answer comes later through the success callback.
    EXPECT_EQ(OFUserService::getUser("42", offline->onSuccess(), offline->onFailure()), nullptr);
    ASSERT_TRUE(spinUntil([&] { return offline->ended() > 0; }));
    EXPECT_EQ(offline->successes, 1);

    // Recreating empties the table.
    OFUserService::setupOfflineSupport(true);
    // Id "42" was found a moment ago, so a null here shows that the second setup dropped the
    // stored rows.
    EXPECT_EQ(OFUserService::getLocalUser("42"), nullptr);
}

// Cat is listed under "Online Now" and again under "C". The flattened list must hold her once, at
// her alphabetical place: Ann, Cat, Cy. Simply keeping the first copy of each player would give
// Cat, Ann, Cy instead.
TEST_F(FriendsAndUsersTest, FriendsListedOnceThoughAlsoOnline) {
    auto user = [](const char* id, const char* name) {
        return std::string("<user><id>") + id + "</id><name>" + name + "</name></user>";
    };
    server_.route("GET", "/users.xml", [&](const auto&, const auto&) {
        return SocialTestServer::Reply{
            200, SocialTestServer::resourceSections({{"Online Now", "online", {user("3", "Cat")}, ""},
                                                     {"A", "a", {user("4", "Ann")}, ""},
                                                     {"C", "c", {user("3", "Cat"), user("5", "Cy")}, ""}})};
    });
    OFFriendsService::getAllUsersFollowedByUserAlphabetical("", caller_->onSuccess(), caller_->onFailure());
    ASSERT_TRUE(spinUntil([&] { return caller_->ended() > 0; }));
    ASSERT_TRUE(caller_->series());
    // Flattens the sections into one list of users, and this step is where the repeated entry has
    // to disappear.
    NSMutableArray* users = OFUser::_extractUsersFromPaginatedSeries(caller_->series());
    std::vector<std::string> names;
    for (NSObject* o : *users) names.push_back(static_cast<OFUser*>(o)->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Cat", "Cy"}));
}

// A write that ends its statement ("done", which the query resets to 0) is
// a success; a row breaking NOT NULL is not written and answers so.
TEST(OfflineUsers, WritingALocalPlayerAnswersWhetherTheRowWasWritten) {
    NSAutoreleasePool pool;
    FreshClientHome home;
    FreshClientHome::start();
    OFUserService::setupOfflineSupport(true);
    // Three writes cover the three outcomes: a new row, a row replaced under the same id and a row
    // that is refused. The second write gives no picture and still succeeds, so a missing picture
    // is no reason to refuse a row.
    EXPECT_TRUE(OFUserService::createLocalUser("42", "Ann", "http://x/a.png"));
    EXPECT_TRUE(OFUserService::createLocalUser("42", "Ann again", {})) << "a second write replaces the row";
    // The null check comes first because the next line uses the returned user directly.
    ASSERT_TRUE(OFUserService::getLocalUser("42"));
    EXPECT_EQ(OFUserService::getLocalUser("42")->name(), "Ann again");
    EXPECT_FALSE(OFUserService::createLocalUser({}, "Nobody", {})) << "no id: NOT NULL refuses the row";
    // The refused write must not have left a row that an empty id would find.
    EXPECT_EQ(OFUserService::getLocalUser(""), nullptr);
}

}  // namespace
