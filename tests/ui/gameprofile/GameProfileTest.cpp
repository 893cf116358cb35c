// The game's page through the real client: its layout and art from the
// bundle, its profile from the client's service (the local game's stored
// profile, another game's from the loopback server), the dashboard opened as
// the game opens it, on the manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "OFBadgeButton.h"
#include "OFButtonPanel.h"
#include "OFButtonPanelEntry.h"
#include "OFChallengeListController.h"
#include "OFChallengeService.h"
#include "OFChallengeToUserCell.h"
#include "OFClientApplicationService.h"
#include "OFClientCallRecord.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfileController.h"
#include "OFGameProfilePageInfo.h"
#include "OFImageLoader.h"
#include "OFLeaderboardController.h"
#include "OFOAuthAPI.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFService.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFURLDispatcher.h"
#include "OFUser.h"
#include "SocialTestServer.h"
#include "SocialTestServerChallengeRoutes.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"

namespace {

class GameProfileConnectedHost : public OFProviderHost {
public:
    bool hasUserApprovedRivor() override { return true; }
    bool isConnectedToInternet() override { return true; }
};

struct Features {
    bool leaderboards = false, achievements = false, challenges = false;
};

OFGameProfilePageInfo* gameInfo(const std::string& id, const std::string& shortName, Features f) {
    OFGameProfilePageInfo* info = OFGameProfilePageInfo::defaultInfo(shortName + " Game", shortName);
    info->setResourceId(id);
    info->setHasLeaderboards(f.leaderboards);
    info->setHasAchievements(f.achievements);
    info->setHasChallenges(f.challenges);
    return info;
}

// Replies come over loopback on the client's threads while the screens run on
// the manual clock: the clock moves on a little each turn, the deadline is
// the machine's own.
template <class F>
bool gameProfileSpinUntil(UITestDriver& driver, F done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        driver.advance(0.02);
        NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    return true;
}

// The dashboard over the game, its player "77" signed in on the loopback
// server, the local game "bird" with the features asked for.
struct GameProfileClient {
    DashboardOverGame game;
    SocialTestServer server;
    GameProfileConnectedHost host;
    Ref<OFProvider> provider;

    explicit GameProfileClient(const char* profile = "iphone", DashboardPlayer player = {}, Features local = {})
        : game(profile, player) {
        // Signed requests carry the wall clock's time, which the server checks against its own.
        game.driver().wallClock().set(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        provider = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server.options().consumerKey, server.options().consumerSecret, server.url());
        }));
        provider->setHost(&host);
        server.addUser({"77", "Mira", 10});
        const SocialTestServer::Token token = server.issueAccessToken("77");
        provider->setAccessToken(token.token, token.secret);
        OFService::setProviderForActions(provider.get());
        OFClientApplicationService::initializeService();
        VuzoVedev::setLocalGameProfileInfo(gameInfo("bird", "Bird", local));
        OFGameProfileController::_resetForumRulesShown();
        OFClientCallRecord::clear();
    }
    ~GameProfileClient() {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        game.driver().advance(0.1);
        OFClientApplicationService::shutdownService();
        provider->shutdown();
        OFService::setProviderForActions(nullptr);
        provider->setHost(nullptr);
        VuzoVedev::setDashboardOrientation(3);
    }

    // A page loaded as the tab loads it, shown outside a dashboard.
    OFGameProfileController* page(const std::string& id = "") {
        auto* p = dynamic_cast<OFGameProfileController*>(OFControllerLoaderObjC::loader()->load("GameProfile"));
        if (!p) return nullptr;
        p->setClientApplicationId(id);
        p->view();
        p->viewWillAppear(false);
        p->viewDidAppear(false);
        return p;
    }
    UINavigationController* activeStack() const { return VuzoVedev::getActiveNavigationController(); }
};

// What the panel shows: each placed button's name, its row's tile and
// whether it can be pressed.
struct Placed {
    std::string button, tile;
    bool enabled;
    bool operator==(const Placed&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Placed& p) {
    return o << p.button << "/" << p.tile << (p.enabled ? "" : "/off");
}

std::vector<Placed> placed(OFGameProfileController* page) {
    const std::vector<std::pair<std::string, UIButton*>> named = {
        {"leaderboards", page->leaderboardsButton()},     {"achievements", page->achievementsButton()},
        {"challenges", page->challengesButton()},         {"forums", page->discussionsButton()},
        {"fanClub", page->fanClubButton()},               {"whosPlaying", page->whosPlayingButton()},
        {"forumsLong", page->discussionsLongButton()},    {"fanClubLong", page->fanClubLongButton()},
        {"whosPlayingLong", page->whosPlayingLongButton()}};
    std::vector<Placed> out;
    for (const auto& slot : page->buttonPanel()->slots()) {
        auto* entry = NSCast<OFButtonPanelEntry>(slot.get());
        if (!entry) continue;
        auto* button = dynamic_cast<UIButton*>(entry->button());
        std::string name = "?";
        for (const auto& [n, b] : named)
            if (b == button) name = n;
        std::string tile = "none";
        UIImage* bg = button ? button->backgroundImageForState(UIControlStateNormal) : nullptr;
        for (const char* t : {"OFGameProfileButtonTop.png", "OFGameProfileButtonMiddle.png",
                              "OFGameProfileButtonBottom.png", "OFButtonBevel.png"}) {
            UIImage* image = OFImageLoader::loadImage(t);
            if (bg && image && bg->CGImage() == image->CGImage()) tile = std::string(t).substr(0, std::string(t).size() - 4);
        }
        out.push_back({name, tile, button && button->isEnabled()});
    }
    return out;
}

struct PlacementCase {
    const char* what;
    int orientation;
    Features features;
    bool userContent;
    bool longButtons;
    std::vector<Placed> expected;
};

}  // namespace

TEST(GameProfile, PanelPlacesTheGamesFeaturesByRowAndLayout) {
    const std::string top = "OFGameProfileButtonTop", middle = "OFGameProfileButtonMiddle",
                      bottom = "OFGameProfileButtonBottom", bevel = "OFButtonBevel";
    const std::vector<PlacementCase> cases = {
        {"leaderboards only, portrait", 1, {true, false, false}, false, false,
         {{"leaderboards", top, true}, {"fanClub", top, true}, {"whosPlaying", middle, true}}},
        {"leaderboards and forums, portrait", 1, {true, false, false}, true, false,
         {{"leaderboards", top, true}, {"forums", top, true}, {"fanClub", middle, true}, {"whosPlaying", middle, true}}},
        {"everything, portrait: the third row is the bottom", 1, {true, true, true}, true, false,
         {{"leaderboards", top, true}, {"achievements", top, true}, {"challenges", middle, true},
          {"forums", middle, true}, {"fanClub", bottom, true}, {"whosPlaying", bottom, true}}},
        {"everything, landscape: three columns, the second row is the bottom", 3, {true, true, true}, true, false,
         {{"leaderboards", top, true}, {"achievements", top, true}, {"challenges", top, true},
          {"forums", bottom, true}, {"fanClub", bottom, true}, {"whosPlaying", bottom, true}}},
        {"none of the grid's features: the long layout", 3, {}, true, true,
         {{"forumsLong", bevel, true}, {"fanClubLong", bevel, true}, {"whosPlayingLong", bevel, true}}},
        {"long layout without user-generated content", 3, {}, false, true,
         {{"fanClubLong", bevel, true}, {"whosPlayingLong", bevel, true}}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        NSAutoreleasePool pool;
        GameProfileClient client("iphone", {}, c.features);
        ASSERT_TRUE(client.game.ok());
        VuzoVedev::setDashboardOrientation(c.orientation);
        VuzoVedev::_setDeveloperDisabledUserGeneratedContent(!c.userContent);
        OFGameProfileController* page = client.page();
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->gameProfileInfo());
        EXPECT_EQ(page->gameProfileInfo()->resourceId(), "bird");
        EXPECT_EQ(page->usingLongButtons(), c.longButtons);
        EXPECT_EQ(placed(page), c.expected);
        // Every placed button has the panel's size for its layout.
        const CGSize size = OFGameProfileController::_buttonSizeForMaxButtons(c.longButtons ? 3 : 6);
        for (const auto& slot : page->buttonPanel()->slots()) {
            if (auto* entry = NSCast<OFButtonPanelEntry>(slot.get())) {
                EXPECT_EQ(entry->button()->frame().size.width, size.width);
                EXPECT_EQ(entry->button()->frame().size.height, size.height);
            }
        }
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    }
}

// Offline the grid's server features are off; with neither leaderboards nor
// achievements in the offline store, the player is told so by the game's name.
TEST(GameProfile, OfflineDisablesWhatNeedsTheServerAndSaysWhenNothingWorks) {
    GameProfileClient client("iphone", {.approved = true, .loggedIn = true, .online = false}, {true, true, true});
    ASSERT_TRUE(client.game.ok());
    VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
    OFGameProfileController* page = client.page();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->wasOfflineLastRefresh());
    const std::string top = "OFGameProfileButtonTop", bottom = "OFGameProfileButtonBottom";
    EXPECT_EQ(placed(page), (std::vector<Placed>{{"leaderboards", top, false},
                                                 {"achievements", top, false},
                                                 {"challenges", top, false},
                                                 {"forums", bottom, false},
                                                 {"fanClub", bottom, false},
                                                 {"whosPlaying", bottom, false}}));
    const std::vector<UIAlertView*> alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "No offline support");
    EXPECT_EQ(alerts[0]->message(), "No offline functionality has been enabled for Bird");
    // Rebuilt again while still offline (the dashboard's switch does): no second alert.
    page->refreshView();
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
}

// Offline the full-width layout's buttons, the same community pages, are off too.
TEST(GameProfile, OfflineTheFullWidthButtonsAreOffToo) {
    GameProfileClient client("iphone", {.approved = true, .loggedIn = true, .online = false}, {});
    ASSERT_TRUE(client.game.ok());
    VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
    OFGameProfileController* page = client.page();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->usingLongButtons());
    const std::string bevel = "OFButtonBevel";
    EXPECT_EQ(placed(page), (std::vector<Placed>{{"forumsLong", bevel, false},
                                                 {"fanClubLong", bevel, false},
                                                 {"whosPlayingLong", bevel, false}}));
    for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
}

// The rules are shown before the first forum of the process only; the badges
// of the local game follow the client's counts.
TEST(GameProfile, ForumRulesOncePerProcessAndTheLocalGamesBadges) {
    GameProfileClient client("iphone", {}, {true, false, true});
    ASSERT_TRUE(client.game.ok());
    VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
    VuzoVedev::setUnviewedChallengesCount(3);
    OFGameProfileController* first = client.page();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->challengesButton()->badgeNumber(), 3);
    first->pressedDiscussions();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->title(), "");
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->message(),
              "We will never ask for your password or contact information in forums or chat. Posting of profanity, "
              "hateful, or threatening material may result in account suspension or removal.");
    ASSERT_TRUE(client.game.driver().answerAlert("Ok"));
    first->pressedDiscussions();
    client.page()->pressedDiscussions();
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

    // Counts posted later: the buttons show them and the tab shows their sum.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        OFNSNotificationUnreadAnnouncementCountChanged, nullptr,
        NSDictionary::dictionaryWithObject(NSNumber::numberWithInt(2), OFNSNotificationInfoUnreadAnnouncementCount));
    EXPECT_EQ(first->fanClubButton()->badgeNumber(), 0);  // not a tab's page: not observing
    first->setOwningTabBarItem(nullptr);
    EXPECT_EQ(first->title(), VuzoVedev::applicationShortDisplayName());
    NSNotificationCenter::defaultCenter()->postNotificationName(
        OFNSNotificationUnviewedChallengeCountChanged, nullptr,
        NSDictionary::dictionaryWithObject(NSNumber::numberWithInt(5), OFNSNotificationInfoUnviewedChallengeCount));
    NSNotificationCenter::defaultCenter()->postNotificationName(
        OFNSNotificationUnreadAnnouncementCountChanged, nullptr,
        NSDictionary::dictionaryWithObject(NSNumber::numberWithInt(-4), OFNSNotificationInfoUnreadAnnouncementCount));
    EXPECT_EQ(first->challengesButton()->badgeNumber(), 5);
    EXPECT_EQ(first->fanClubButton()->badgeNumber(), 0);
}

// The game opens its challenges over "This Game" while its stored profile
// does not (yet) say it has challenges: the new challenge's row lowers the
// count, and the tab, which counted it, follows it down to none, as it
// follows the fan club's count.
TEST(GameProfile, ThisGameTabBadgeFollowsTheChallengeCountWhateverTheProfileSays) {
    GameProfileClient client("iphone", {}, {true, false, false});
    ASSERT_TRUE(client.game.ok());
    client.server.addUser({"2", "Kit", 20});
    std::shared_ptr<ChallengeRoutes> challenges = installChallengeRoutes(client.server);
    challenges->define({"d1", "Cave Sprint", "bird", true, ""});
    challenges->addChallenge({"c1", "d1", "2", "Fly 500 m", ""});
    challenges->addRecord({"cu1", "c1", "77"});
    OFChallengeService::initializeService();
    struct Restore {
        ~Restore() {
            VuzoVedev::setUnviewedChallengesCount(0);
            VuzoVedev::setUnreadAnnouncementCount(0);
            OFChallengeService::shutdownService();
        }
    } restore;
    VuzoVedev::setUnviewedChallengesCount(1);

    VuzoVedev::launchDashboardWithChallengesPage();
    client.game.driver().advance(0.7);
    OFTabBarItem* thisGame = nullptr;
    for (const Ref<OFTabBarItem>& item : client.game.dashboard()->tabBar()->items())
        if (item->viewControllerName() == "GameProfile") thisGame = item.get();
    ASSERT_TRUE(thisGame);
    auto shown = [&] {
        OFBadgeView* badge = thisGame->badgeView();
        return badge && !badge->isHidden() ? badge->value() : 0;
    };
    UINavigationController* stack = client.activeStack();
    ASSERT_TRUE(stack);
    auto* list = dynamic_cast<OFChallengeListController*>(stack->topViewController());
    ASSERT_TRUE(list);
    auto* root = dynamic_cast<OFGameProfileController*>(stack->viewControllers()[0]);
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->gameProfileInfo());
    EXPECT_FALSE(root->gameProfileInfo()->hasChallenges());

    auto rowShown = [&] {
        for (UITableViewCell* c : list->tableView()->visibleCells())
            if (dynamic_cast<OFChallengeToUserCell*>(c)) return true;
        return false;
    };
    // Until the list's answer shows the row (which may already have come on
    // a slow machine), the tab counts the unviewed challenge.
    EXPECT_EQ(shown(), rowShown() ? 0 : 1);
    EXPECT_TRUE(gameProfileSpinUntil(client.game.driver(), rowShown));
    EXPECT_EQ(VuzoVedev::unviewedChallengesCount(), 0);
    EXPECT_EQ(shown(), 0);

    // The fan club's count adds to it; the challenges' then leave it at that.
    VuzoVedev::setUnreadAnnouncementCount(2);
    EXPECT_EQ(shown(), 2);
    VuzoVedev::setUnviewedChallengesCount(3);
    EXPECT_EQ(shown(), 5);
    VuzoVedev::setUnviewedChallengesCount(0);
    VuzoVedev::setUnreadAnnouncementCount(0);
    EXPECT_EQ(shown(), 0);
}

// Another game's page: pushed on the open dashboard, inside a comparison with
// another player, its profile downloaded from the server; without a dashboard
// the dashboard opens on "MyRivor" with the page pushed.
TEST(GameProfile, AnotherGamesPageIsPushedComparedOrOpensTheDashboard) {
    GameProfileClient client;
    ASSERT_TRUE(client.game.ok());
    installGameProfileRoutes(client.server, {{"kite", "Kite Flyer", "Kite", true, true, false, false}});

    // No dashboard open: it opens on the "Me" tab with the page pushed.
    OFGameProfileController::showGameProfileWithClientApplicationId("kite");
    client.game.driver().advance(0.7);
    EXPECT_TRUE(VuzoVedev::isShowingFullScreen());
    EXPECT_EQ(VuzoVedev::lastLaunchDescription(), (std::vector<std::string>{"MyRivor", "OFGameProfileController"}));
    UINavigationController* me = client.activeStack();
    ASSERT_TRUE(me);
    auto* first = dynamic_cast<OFGameProfileController*>(me->topViewController());
    ASSERT_TRUE(first);
    // Its game's download ends before the dashboard closes, so that the count
    // below holds the second page's request alone.
    ASSERT_TRUE(gameProfileSpinUntil(client.game.driver(), [&] { return first->gameProfileInfo() != nullptr; }));
    client.game.close();
    const size_t asked = client.server.requestsTo("/apps/kite.xml").size();

    VuzoVedev::launchDashboardWithDelegate(nullptr, "GameProfile");
    client.game.driver().advance(0.7);
    OFGameProfileController::showGameProfileWithClientApplicationId("kite");
    client.game.driver().advance(0.7);
    UINavigationController* stack = client.activeStack();
    ASSERT_TRUE(stack);
    auto* page = dynamic_cast<OFGameProfileController*>(stack->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->clientApplicationId(), "kite");
    ASSERT_TRUE(gameProfileSpinUntil(client.game.driver(), [&] { return page->gameProfileInfo() != nullptr; })) << [&] {
        std::string log;
        for (const auto& r : client.server.requestLog()) log += r.method + " " + r.path + " " + std::to_string(r.status) + " " + r.refusal + "\n";
        return log;
    }();
    client.game.driver().advance(0.5);
    const auto requests = client.server.requestsTo("/apps/kite.xml");
    ASSERT_EQ(requests.size(), asked + 1);
    EXPECT_TRUE(requests.back().verified) << requests.back().refusal;
    EXPECT_EQ(requests.back().param("game_profile_page_info"), "1");
    EXPECT_EQ(page->title(), "Kite");
    auto* framed = dynamic_cast<OFFramedNavigationController*>(stack);
    ASSERT_TRUE(framed);
    ASSERT_TRUE(framed->currentGameContext());
    EXPECT_EQ(framed->currentGameContext()->resourceId(), "kite");
    EXPECT_EQ(placed(page).front().button, "leaderboards");

    // With the local player a plain push (no comparison); with another player
    // the page is pushed inside the comparison with that player.
    OFGameProfileController::showGameProfileWithClientApplicationId("kite", VuzoVedev::localUser());
    client.game.driver().advance(0.7);
    ASSERT_TRUE(dynamic_cast<OFGameProfileController*>(stack->topViewController()));
    EXPECT_EQ(framed->comparisonUser(), nullptr);
    OFUser* other = NSCreate<OFUser>();
    other->setResourceId("5");
    other->setName("Ann");
    OFGameProfileController::showGameProfileWithClientApplicationId("kite", other);
    client.game.driver().advance(0.7);
    ASSERT_TRUE(dynamic_cast<OFGameProfileController*>(stack->topViewController()));
    ASSERT_TRUE(framed->comparisonUser());
    EXPECT_EQ(framed->comparisonUser()->resourceId(), "5");
    EXPECT_EQ(stack->viewControllers().size(), 4u);  // "This Game" and the three pages


    // An unknown game: the download fails and the panel offers what needs no profile.
    OFGameProfileController::showGameProfileWithClientApplicationId("nope");
    client.game.driver().advance(0.7);
    auto* unknown = dynamic_cast<OFGameProfileController*>(stack->topViewController());
    ASSERT_TRUE(unknown);
    ASSERT_TRUE(gameProfileSpinUntil(client.game.driver(), [&] { return !client.server.requestsTo("/apps/nope.xml").empty() && unknown->usingLongButtons(); }));
    EXPECT_EQ(unknown->gameProfileInfo(), nullptr);
}

// Opened from the game, "This Game" shows the panel at its root; a screen a
// launcher pushes on that tab is given the local game and the stack's game is
// the local one; the game page's action URL pushes that game's page.
TEST(GameProfile, ThisGameTabShowsThePanelAndPreparesItsPushes) {
    GameProfileClient client("iphone", {}, {true, true, false});
    ASSERT_TRUE(client.game.ok());
    installGameProfileRoutes(client.server, {{"kite", "Kite Flyer", "Kite", true, false, false, false}});
    // The leaderboards list, made by the launcher from its screen name.
    VuzoVedev::launchDashboardWithListLeaderboardsPage();
    client.game.driver().advance(0.7);
    UINavigationController* stack = client.activeStack();
    ASSERT_TRUE(stack);
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    auto* root = dynamic_cast<OFGameProfileController*>(stack->viewControllers()[0]);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->title(), VuzoVedev::applicationShortDisplayName());
    EXPECT_EQ(placed(root).front().button, "leaderboards");
    auto* list = dynamic_cast<OFLeaderboardController*>(stack->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->gameProfileInfo());
    EXPECT_EQ(list->gameProfileInfo()->resourceId(), "bird");
    auto* framed = dynamic_cast<OFFramedNavigationController*>(stack);
    ASSERT_TRUE(framed && framed->currentGameContext());
    EXPECT_EQ(framed->currentGameContext()->resourceId(), "bird");


    OFURLDispatcher::defaultDispatcher()->dispatchAction(NSURL::URLWithString("vuzovedev://x/openGamePage?appid=kite"));
    client.game.driver().advance(0.7);
    auto* page = dynamic_cast<OFGameProfileController*>(client.activeStack()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->clientApplicationId(), "kite");
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
    ASSERT_TRUE(gameProfileSpinUntil(client.game.driver(), [&] { return page->gameProfileInfo() != nullptr; }));
    EXPECT_EQ(client.server.requestsTo("/apps/kite.xml").size(), 1u);
}

// At logout the dashboard shows "This Game" at its root with the panel built offline.
TEST(GameProfile, LogoutShowsThePanelRebuiltOffline) {
    GameProfileClient client("iphone", {}, {true, false, false});
    ASSERT_TRUE(client.game.ok());
    VuzoVedev::launchDashboardWithDelegate(nullptr, "MyRivor");
    client.game.driver().advance(0.7);
    VuzoVedev::setSuccessfullyBootstrapped(false);
    VuzoVedev::switchToOfflineDashboard();
    client.game.driver().advance(0.7);
    UINavigationController* stack = client.activeStack();
    ASSERT_TRUE(stack);
    ASSERT_EQ(stack->viewControllers().size(), 1u);
    auto* root = dynamic_cast<OFGameProfileController*>(stack->topViewController());
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->wasOfflineLastRefresh());
    ASSERT_FALSE(placed(root).empty());
    for (const Placed& p : placed(root)) EXPECT_FALSE(p.enabled) << p;
}

// The game's leaderboards launcher opens the list on "This Game" only when the
// game has leaderboards; the list carries the title the tab's rule looks for
// and its bar shows it.
TEST(GameProfile, ThisGameTabPushesTheLeaderboardsOnlyForAGameWithLeaderboards) {
    for (const bool has : {false, true}) {
        SCOPED_TRACE(has ? "with leaderboards" : "without leaderboards");
        GameProfileClient client("iphone", {}, {has, false, false});
        ASSERT_TRUE(client.game.ok());
        VuzoVedev::launchDashboardWithListLeaderboardsPage();
        client.game.driver().advance(0.7);
        UINavigationController* stack = client.activeStack();
        ASSERT_TRUE(stack);
        ASSERT_EQ(stack->viewControllers().size(), has ? 2u : 1u);
        if (!has) continue;
        EXPECT_EQ(stack->topViewController()->title(), "Leaderboards");
        ASSERT_TRUE(stack->navigationBar()->topItem());
        EXPECT_EQ(stack->navigationBar()->topItem()->title(), "Leaderboards");
    }
}
