// Profiles, game pages and store descriptions: their requests, and the
// running game's own page answered without one.
#include "OFApplicationDescription.h"
#include "OFApplicationDescriptionService.h"
#include "OFClientApplicationService.h"
#include "OFGameProfilePageInfo.h"
#include "OFProfileService.h"
#include "OFUser.h"
#include "OFXmlElement.h"
#include "ServiceFixture.h"

namespace {

using P = SocialTestServer::Params;

// Installs a running game with id "app-7" and a signed-in player with id "1" on top of the base
// fixture. The tests use these two ids for "own" and use "app-9" and "5" for "other", so changing
// either one here changes the paths and parameters expected below.
class ProfilesTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        OFClientApplicationService::initializeService();
        OFProfileService::initializeService();
        OFApplicationDescriptionService::initializeService();
        // The id has to match the "app-7" in the expected requests, and the name "Bird Game" is
        // what the second test looks for to know that this very object came back.
        OFGameProfilePageInfo* own = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
        own->setResourceId("app-7");
        VuzoVedev::setLocalGameProfileInfo(own);
        // With this player set, asking for the games of user "1" is expected to go to
        // /profiles/me, while user "5" keeps an id in the path.
        OFUser* me = NSCreate<OFUser>();
        me->setResourceId("1");
        VuzoVedev::setLocalUser(me);
    }
    void TearDown() override {
        OFClientApplicationService::shutdownService();
        OFProfileService::shutdownService();
        OFApplicationDescriptionService::shutdownService();
        ServiceFixture::TearDown();
    }
};

TEST_F(ProfilesTest, Requests) {
    using A = OFClientApplicationService;
    using R = OFProfileService;
    const std::string dl = "Downloaded Game Information";
    // An empty id stands for the running game or the signed-in player. "compared_to_user_id" is
    // expected where the profile is another player's: "1" gives /profiles/me/list_games without
    // it, "5" gives /profiles/5/list_games with it. A false favourites flag is left out of the
    // query instead of being sent as 0.
    checkRequests({
        {"own review", [](ServiceCaller* c) { A::getPlayerReviewForGame("", "", c->onSuccess(), c->onFailure()); },
         "GET", "/client_applications/app-7/users/1.xml", P{}, 2, "Downloading"},
        {"own game compared", [](ServiceCaller* c) { A::getGameProfilePageComparisonInfo("", "5", c->onSuccess(), c->onFailure()); },
         "GET", "/apps/app-7.xml", P{{"game_profile_page_info", "1"}, {"compared_user_id", "5"}}, 2, "Downloading Game Information"},
        {"other game", [](ServiceCaller* c) { A::getGameProfilePageInfo("app-9", c->onSuccess(), c->onFailure()); },
         "GET", "/apps/app-9.xml", P{{"game_profile_page_info", "1"}}, 2, "Downloading Game Information"},
        {"friends' games", [](ServiceCaller* c) { A::getPlayedGamesForLocalUsersFriends(2, c->onSuccess(), c->onFailure()); },
         "GET", "/apps.xml", P{{"page", "2"}, {"scope", "people-of-interest"}}, 2, dl},
        {"own games by own id", [](ServiceCaller* c) { R::getPlayedGamesForUser("1", false, 1, 10, c->onSuccess(), c->onFailure()); },
         "GET", "/profiles/me/list_games", P{{"page", "1"}, {"per_page", "10"}}, 2, dl},
        {"another's favourites", [](ServiceCaller* c) { R::getPlayedGamesForUser("5", true, 2, 20, c->onSuccess(), c->onFailure()); },
         "GET", "/profiles/5/list_games",
         P{{"page", "2"}, {"per_page", "20"}, {"compared_to_user_id", "me"}, {"only_favorites", "1"}}, 2, dl},
        {"own profile", [](ServiceCaller* c) { R::getLocalPlayerProfile(c->onSuccess(), c->onFailure()); },
         "GET", "/profiles/me/", P{}, 0, ""},
        {"another's profile", [](ServiceCaller* c) { R::getProfileForUser("5", c->onSuccess(), c->onFailure()); },
         "GET", "/profiles/5/", P{{"compared_to_user_id", "me"}}, 0, ""},
        {"gamerscore", [](ServiceCaller* c) { R::getGamerscoreForUser("", c->onSuccess(), c->onFailure()); },
         "GET", "/profiles/me/gamerscore", P{}, 0, ""},
        {"description", [](ServiceCaller* c) {
             OFApplicationDescriptionService::sharedInstance()->getShowWithId("app-9", c->onSuccess(), c->onFailure()); },
         "GET", "/client_applications/app-9/application_descriptions.xml", P{}, 2, "Downloaded Application Description"},
    });
}

// Both ways of naming the running game, the empty id and "app-7", must be answered from the page
// object set in SetUp. The second half checks how a store description is read from XML and needs
// no server.
TEST_F(ProfilesTest, TheRunningGamesPageAnswersWithoutARequest) {
    for (const char* id : {"", "app-7"}) {
        SCOPED_TRACE(id);
        Ref<ServiceCaller> c = NSCreate<ServiceCaller>();
        OFClientApplicationService::getGameProfilePageInfo(id, c->onSuccess(), c->onFailure());
        // ended() rises after a failure as well as a success, so the series check that follows is
        // what shows the call succeeded.
        ASSERT_TRUE(spinUntil([&] { return c->ended() > 0; }));
        ASSERT_TRUE(c->series());
        ASSERT_EQ(c->series()->count(), 1u);
        // The cast is a checked one, so a series holding some other type fails the next assertion
        // instead of being read as a page.
        auto* info = dynamic_cast<OFGameProfilePageInfo*>(c->series()->objectAtIndex(0));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->name(), "Bird Game");
        EXPECT_TRUE(info->ownedByLocalPlayer());
    }
    // The answers alone do not prove that nothing was sent. This pause gives a late request time
    // to show up in the log before the log is expected to be empty.
    spinFor(0.1);
    EXPECT_TRUE(server_.requestLog().empty());

    // The icon element is present but has no content, which must read as an empty URL. The price
    // is compared as text, so "0.99" must come through exactly as written.
    const std::string xml =
        "<resources><application_description><name>Bird</name><icon_url></icon_url><price>0.99</price>"
        "</application_description></resources>";
    OFPaginatedSeries* read = OFResource::resourcesFromXml(OFXmlElement::wellFormedElementFromData(xml.data(), xml.size()),
                                                           OFApplicationDescriptionService::sharedInstance()->knownResources());
    ASSERT_TRUE(read);
    auto* d = static_cast<OFApplicationDescription*>(read->objectAtIndex(0));
    EXPECT_TRUE(d->iconUrl().empty()) << "an empty icon URL is none";
    EXPECT_EQ(d->price(), "0.99");
}

}  // namespace
