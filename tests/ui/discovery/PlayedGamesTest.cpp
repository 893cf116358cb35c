// The played-games list against the loopback server: what the loader's
// parameters choose, the local player's tabs with editing and removal,
// another player's and the friends' lists, the empty-list texts, and the
// game rows' columns, win mark, cart and disclosure.
#include <gtest/gtest.h>

#include "DiscoveryFixture.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"
#include "OFDeadEndErrorController.h"
#include "OFDefaultLeadingCell.h"
#include "OFGameProfileController.h"
#include "OFPlayedGame.h"
#include "OFPlayedGameCell.h"
#include "OFPlayedGameController.h"
#include "OFTabBarItem.h"
#include "OFTabbedPageHeaderController.h"
#include "OFUserGameStat.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"

namespace {
using Game = DiscoveryRoutes::Game;
using Stat = DiscoveryRoutes::Stat;

// Builds the loader's parameters as a dictionary of strings; if a key is given twice, the later
// value replaces the earlier one.
NSDictionary* params(std::initializer_list<std::pair<std::string, std::string>> entries) {
    NSMutableDictionary* out = NSMutableDictionary::dictionary();
    for (const auto& [key, value] : entries) out->setObject(NSString::stringWithString(value), key);
    return out;
}

// -1: no right bar button, else its system item.
int playedGamesRightButton(UIViewController* screen) {
    UIBarButtonItem* item = screen->navigationItem()->rightBarButtonItem();
    return item ? item->systemItem() : -1;
}

// Keeps a heading row if the list has one, so such lists start with the heading, as in "Rivor
// Games", "Sky Run", "Deep Dive". Expected row numbers must count it.
std::vector<std::string> playedGamesRows(OFPlayedGameController* list) {
    std::vector<std::string> out;
    for (const std::string& row : UITestDriver::visibleRows(list->tableView()))
        if (row.rfind("No More To Load", 0) != 0) out.push_back(row.substr(0, row.find(" |")));
    return out;
}

// Gives the names in bar order, or nothing when the header is not a tabbed one.
std::vector<std::string> playedGamesTabNames(OFPlayedGameController* list) {
    std::vector<std::string> names;
    if (auto* header = dynamic_cast<OFTabbedPageHeaderController*>(list->tableHeaderController()))
        for (const auto& item : header->tabBar()->items()) names.push_back(item->name());
    return names;
}

// Reports the tab's selection straight to the header instead of tapping it. A failed ASSERT in
// here ends just this helper; the calling test goes on and is still marked as failed.
void playedGamesChoose(DiscoveryOnDashboard& s, OFPlayedGameController* list, const std::string& tab) {
    auto* header = dynamic_cast<OFTabbedPageHeaderController*>(list->tableHeaderController());
    ASSERT_NE(header, nullptr);
    header->tabBarDidSelectTabNamed(header->tabBar(), tab);
    s.settle();
}

std::string leadingText(OFPlayedGameController* list) {
    auto* cell = dynamic_cast<OFDefaultLeadingCell*>(
        list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    return cell && cell->headerLabel() ? cell->headerLabel()->text() : "<none>";
}

std::string playedGamesEmptyText(OFPlayedGameController* list) {
    auto* deadEnd = dynamic_cast<OFDeadEndErrorController*>(list->emptyTableController());
    return deadEnd ? deadEnd->message() : "<none>";
}

// The default icon address matters because it is not empty: the row's cart and disclosure depend
// on whether a game has an icon. The store address is left for the caller to set.
Game game(const std::string& id, const std::string& name, std::vector<Stat> stats, const std::string& icon = "http://127.0.0.1:1/i.png") {
    Game g;
    g.id = id;
    g.name = name;
    g.iconUrl = icon;
    g.stats = std::move(stats);
    return g;
}
}  // namespace

TEST(PlayedGames, LoaderContextAndLauncherKeys) {
    DiscoveryOnDashboard s;
    // The array behind each `given` lives as long as `cases`, so the loop may read it. A Case
    // copied out to live longer would be left pointing at a dead array.
    struct Case {
        std::initializer_list<std::pair<std::string, std::string>> given;
        int scope;
        const char* page;
        const char* title;
    };
    // Scope 0 lists one player's games, 1 the friends' games and 2 a discovery page, which is why
    // the cases with scope 2 also carry a page name. An unknown context such as "elsewhere" falls
    // back to scope 0 with no page and no title.
    const Case cases[] = {
        {{{"context", "more_games"}}, 2, "developers_picks", "More Games"},
        {{{"context", "rivor_five"}}, 2, "rivor_five", "Rivor Five"},
        {{{"context", "my_games"}}, 0, "", "Rivor Games"},
        {{{"context", "friends_games"}}, 1, "", ""},
        {{{"context", "elsewhere"}}, 0, "", ""},
        // The launcher's keys, which a custom loader must read itself.
        {{{"scope", "target_service_index"}, {"target_discovery_page_name", "developers_picks"}, {"title", "More Games"}},
         2, "developers_picks", "More Games"},
        // A page name from outside is a page name only.
        {{{"target_discovery_page_name", "../users/77"}}, 0, "", ""},
    };
    for (const Case& c : cases) {
        // The loader is called directly with no dashboard open, so the scope, page and title
        // checked below must be set from the parameters at load, not when the screen is shown.
        auto* list = dynamic_cast<OFPlayedGameController*>(
            OFControllerLoaderObjC::loader()->load("PlayedGame", params(c.given), nullptr));
        ASSERT_NE(list, nullptr);
        // The first parameter's value labels a failure, so a case needs at least one entry in
        // `given`.
        EXPECT_EQ(list->scope(), c.scope) << c.given.begin()->second;
        EXPECT_EQ(list->targetDiscoveryPageName(), c.page) << c.given.begin()->second;
        EXPECT_EQ(list->title(), c.title) << c.given.begin()->second;
    }

    // The game's launcher opens the developer's picks on the open dashboard.
    s.discovery->setPage("developers_picks", {{"", "games", {DiscoveryRoutes::gameXml(game("g1", "Sky Run", {}))}, ""}});
    // The page is set up before this, so that it is ready when the launcher asks for it.
    s.openDashboard();
    VuzoVedev::launchDashboardWithMoreGamesPage();
    s.driver().advance(0.6);
    s.settle();
    auto* picks = dynamic_cast<OFPlayedGameController*>(s.top());
    ASSERT_NE(picks, nullptr);
    EXPECT_EQ(picks->targetDiscoveryPageName(), "developers_picks");
    EXPECT_EQ(picks->title(), "More Games");
    // One request shows that opening the page from the launcher does not load it twice.
    EXPECT_EQ(s.pageRequests("developers_picks"), 1u);
    EXPECT_EQ(playedGamesRows(picks), (std::vector<std::string>{"Sky Run"}));
}

TEST(PlayedGames, LocalPlayersTabsEditingAndRemoval) {
    DiscoveryOnDashboard s;
    // Both games belong to player "77", who is signed in. The last stat field is true for Sky Run
    // alone, the one game the favourites tab is expected to list.
    s.discovery->setGamesOf("77", {game("g1", "Sky Run", {{"77", 300, true, true}}),
                                   game("g2", "Deep Dive", {{"77", 120, true, false}})});
    s.openDashboard();
    // No parameters are given here: the local player as the screen's user is enough to get the
    // own-games list with its tabs and Edit button.
    auto* list = s.push<OFPlayedGameController>("PlayedGame", VuzoVedev::localUser());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(playedGamesTabNames(list), (std::vector<std::string>{"All Games", "Favorite Games"}));
    EXPECT_EQ(playedGamesRightButton(list), UIBarButtonSystemItemEdit);
    EXPECT_EQ(leadingText(list), "Rivor Games");
    EXPECT_EQ(playedGamesRows(list), (std::vector<std::string>{"Rivor Games", "Sky Run", "Deep Dive"}));
    // Takes the newest request, the one sent for the list just opened.
    const auto asked = s.server.requestsTo("/profiles/me/list_games").back();
    EXPECT_EQ(asked.param("per_page"), "10");

    // Edit, then Done; removing a game asks first and sends the removal on "OK".
    list->_toggleEditing();
    EXPECT_EQ(playedGamesRightButton(list), UIBarButtonSystemItemDone);
    // Row 2 is Deep Dive: the heading is row 0 and Sky Run row 1. Committing the deletion brings
    // up the question; nothing is removed until it is answered.
    list->tableViewCommitEditingStyle(list->tableView(), UITableViewCellEditingStyleDelete,
                                      NSIndexPath::indexPathForRow(2, 0));
    s.driver().advance(0.5);
    // Read while the question is still open, because the text comes from the cell at row 2 and
    // that row belongs to the game about to go.
    EXPECT_EQ(list->getResourceDeletePromptText(list->getCellAtIndexPath(NSIndexPath::indexPathForRow(2, 0))),
              "Deep Dive will be removed from your games list but it will be added again the next time you play it.");
    EXPECT_TRUE(s.driver().answerActionSheet("OK"));
    // The removal has to reach the server first, so this waits for the server's record. Finding
    // "g2" there also shows that the heading row was allowed for when the row was turned into a
    // game.
    EXPECT_TRUE(s.spinUntil([&] { return s.discovery->removedGames() == std::vector<std::string>{"g2"}; }));
    s.settle();
    // Leaves editing again, so that the button checks after the tab changes start from the normal
    // state.
    list->_toggleEditing();

    // The favourites: no Edit button, the favourites asked for.
    playedGamesChoose(s, list, "Favorite Games");
    EXPECT_TRUE(list->inFavoriteTab());
    EXPECT_EQ(playedGamesRightButton(list), -1);
    EXPECT_EQ(s.server.requestsTo("/profiles/me/list_games").back().param("only_favorites"), "1");
    // Deep Dive is missing for two reasons by now, having been removed and not being a favourite.
    // The request parameter checked above is what shows that favourites were asked for.
    EXPECT_EQ(playedGamesRows(list), (std::vector<std::string>{"Rivor Games", "Sky Run"}));
    playedGamesChoose(s, list, "All Games");
    // The Edit button has to come back on return, as the favourites tab took it away.
    EXPECT_EQ(playedGamesRightButton(list), UIBarButtonSystemItemEdit);
}

TEST(PlayedGames, OtherPlayersAndFriendsLists) {
    DiscoveryOnDashboard s;
    // Sky Run carries stats for both players, Kit with 500 and the signed-in player with 300,
    // since another player's list is compared with one's own.
    s.discovery->setGamesOf("2", {game("g1", "Sky Run", {{"2", 500}, {"77", 300}})});
    s.discovery->setFriendsGames({game("g3", "Moon Hop", {{"2", 40}})});
    s.openDashboard();
    // Pushing the screen with another user is all that changes here: the heading takes the
    // player's name and editing is refused.
    auto* kits = s.push<OFPlayedGameController>("PlayedGame", peopleUser("2", "Kit"));
    ASSERT_NE(kits, nullptr);
    EXPECT_EQ(leadingText(kits), "Kit's Games");
    EXPECT_EQ(playedGamesRightButton(kits), -1);
    EXPECT_FALSE(kits->allowEditing());
    // The path names the player whose games are listed and the parameter the one they are compared
    // with.
    EXPECT_EQ(s.server.requestsTo("/profiles/2/list_games").back().param("compared_to_user_id"), "me");
    playedGamesChoose(s, kits, "Favorite Games");
    EXPECT_EQ(playedGamesRightButton(kits), -1);
    EXPECT_EQ(playedGamesEmptyText(kits), "Kit has not added any favorite games yet.");

    // The user is the local player again, so it is the context parameter that turns this into the
    // friends' list.
    auto* friends = s.push<OFPlayedGameController>("PlayedGame", VuzoVedev::localUser(),
                                                   params({{"context", "friends_games"}}));
    ASSERT_NE(friends, nullptr);
    // The friends' list has no tabs, so there is no header controller at all; the heading row is
    // still there.
    EXPECT_EQ(friends->tableHeaderController(), nullptr);
    EXPECT_EQ(leadingText(friends), "Friends' Games");
    EXPECT_EQ(playedGamesRows(friends), (std::vector<std::string>{"Friends' Games", "Moon Hop"}));
    EXPECT_EQ(s.server.requestsTo("/apps.xml").back().param("scope"), "people-of-interest");
}

TEST(PlayedGames, NoDataTexts) {
    // The text is chosen by a static method from its arguments alone, so no dashboard or server is
    // needed.
    struct Case {
        int scope;
        bool favorites, local;
        const char* text;
    };
    // Columns are scope, favourites tab, local player and text. The name "Kit" is passed in all
    // cases but shows up in the last one only, where the list is another player's. An own list
    // that is empty without the favourites tab is reported as a failed download.
    const Case cases[] = {
        {1, false, true, "You have not added any VuzoVedev friends yet. Find friends on the friends tab."},
        {0, false, true, "Failed to download games list"},
        {0, true, true,
         "You don't have any favorite games. To favorite this game go to the game tab and press the Fan Club button."},
        {0, true, false, "Kit has not added any favorite games yet."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OFPlayedGameController::noDataFoundMessage(c.scope, c.favorites, c.local, "Kit"), c.text);
}

TEST(PlayedGames, GameRows) {
    DiscoveryOnDashboard s;  // the signed-in player is "77"
    // One row of the table: the game's stats, icon and friend count go in, and the rest is what
    // the cell must show for them.
    struct Case {
        const char* what;
        std::vector<Stat> stats;
        std::string icon;
        int friends;
        // Expected: columns shown, first and second score texts, win mark
        // (0 none, 1 first, 2 second), cart, disclosure, friends line.
        int columns;
        const char *first, *second;
        int win;
        bool cart, disclosure;
        const char* friendsText;
    };
    const Case cases[] = {
        {"mine alone", {{"77", 300}}, "http://x/i.png", 0, 1, "300", "", 0, false, false, ""},
        {"theirs alone", {{"2", 500}}, "http://x/i.png", 1, 1, "500", "", 0, false, false, "1 friend has this game"},
        {"they lead", {{"2", 500}, {"77", 300}}, "http://x/i.png", 3, 2, "500", "300", 1, false, false,
         "3 friends have this game"},
        {"I lead, listed first", {{"77", 700}, {"2", 500}}, "", 0, 2, "500", "700", 2, false, false, ""},
        {"a tie", {{"2", 400}, {"77", 400}}, "", 0, 2, "400", "400", 0, false, false, ""},
        {"I lack it", {{"2", 500}, {"77", 0, false}}, "http://x/i.png", 0, 1, "500", "0", 0, true, false, ""},
        {"I lack it, no icon", {{"2", 500}, {"77", 0, false}}, "", 0, 2, "500", "0", 1, false, false, ""},
        {"no stats", {}, "http://x/i.png", 0, 0, "", "", 0, false, true, ""},
        {"no stats, no icon", {}, "", 0, 0, "", "", 0, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cell for each case, so nothing shown for the previous game can carry over into the
        // next check.
        auto* cell = dynamic_cast<OFPlayedGameCell*>(OFControllerLoaderObjC::loader()->loadCell("PlayedGame"));
        ASSERT_NE(cell, nullptr);
        auto* g = NSMakeAutoreleased<OFPlayedGame>([](OFPlayedGame* x) { return x->initWithId("g1"); });
        g->setName("Sky Run");
        g->setClientApplicationId("g1");
        g->setIconUrl(c.icon);
        g->setFriendsWithApp(c.friends);
        NSMutableArray* stats = NSMutableArray::array();
        for (const Stat& st : c.stats) {
            auto* entry = NSMakeAutoreleased<OFUserGameStat>([](OFUserGameStat* x) { return x->init(); });
            entry->setUserId(st.userId);
            entry->setUserGamerScore(static_cast<int>(st.gamerScore));
            entry->setUserHasGame(st.hasGame);
            stats->addObject(entry);
        }
        g->setUserGameStats(stats);
        cell->changeResource(g);
        // Adds two booleans, giving 0, 1 or 2 visible columns.
        const int columns = !cell->firstStatView()->isHidden() + !cell->secondStatView()->isHidden();
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(cell->comparisonDividerIcon()->isHidden(), c.stats.size() < 2);
        if (c.columns > 0) {
            EXPECT_EQ(cell->firstGamerScoreLabel()->text(), c.first);
        }
        if (c.stats.size() > 1) {
            EXPECT_EQ(cell->secondGamerScoreLabel()->text(), c.second);
        }
        // A score icon may have no image, which counts as not winning, so the image is tested
        // before its name is read.
        const bool firstWins = cell->firstGamerScoreIcon()->image() &&
                               cell->firstGamerScoreIcon()->image()->name() == "OFTableRivorPointsWin.png";
        const bool secondWins = cell->secondGamerScoreIcon()->image() &&
                                cell->secondGamerScoreIcon()->image()->name() == "OFTableRivorPointsWin.png";
        // Marks on both icons would be read as 1 here and could pass for a win of the first, so
        // the next check rules that out.
        EXPECT_EQ(firstWins ? 1 : secondWins ? 2 : 0, c.win);
        EXPECT_FALSE(firstWins && secondWins);
        EXPECT_EQ(!cell->shoppingCartButton()->isHidden(), c.cart);
        // Hiding the cart is not enough; it must also stop taking touches when it does not apply.
        EXPECT_EQ(cell->shoppingCartButton()->isUserInteractionEnabled(), c.cart);
        EXPECT_EQ(cell->accessoryType() == UITableViewCellAccessoryDisclosureIndicator, c.disclosure);
        // The line is hidden at zero friends, and the text differs for one: "1 friend has" against
        // "3 friends have".
        EXPECT_EQ(cell->friendsWithAppLabel()->isHidden(), c.friends == 0);
        if (c.friends) {
            EXPECT_EQ(cell->friendsWithAppLabel()->text(), c.friendsText);
        }
        // The row's height stays the same in all cases, whatever columns or lines are hidden.
        EXPECT_EQ(cell->frame().size.height, 56);
    }
}

TEST(PlayedGames, RowsOpenTheGameOrItsStorePage) {
    DiscoveryOnDashboard s;
    // Only g1 gets the routes of a game page, as it is the one game opened that way.
    installGameProfileRoutes(s.server, {{"g1", "Sky Run", "Sky"}});
    Game owned = game("g1", "Sky Run", {{"2", 500}, {"77", 300}});
    // The signed-in player has a stat here, but with the owned flag off; that flag is what sends
    // the tap to the store page instead of the game's page.
    Game lacking = game("g2", "Deep Dive", {{"2", 500}, {"77", 0, false}});
    lacking.storeUrl = "https://store.example/deep-dive";
    Game sneaky = game("g3", "Moon Hop", {{"2", 5}, {"77", 0, false}});
    sneaky.storeUrl = "file:///etc/passwd";
    s.discovery->setPage("developers_picks", {{"", "games", {DiscoveryRoutes::gameXml(owned), DiscoveryRoutes::gameXml(lacking),
                                                             DiscoveryRoutes::gameXml(sneaky)}, ""}});
    std::vector<std::string> opened;
    // Records addresses instead of opening them, and returns true to report success. The setter
    // hands back the opener used before, which is kept for the end of the test.
    auto saved = UIApplication::setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    s.openDashboard();
    auto* list = s.push<OFPlayedGameController>("PlayedGame", VuzoVedev::localUser(), params({{"context", "more_games"}}));
    ASSERT_NE(list, nullptr);
    // This list has no heading row, so row 0 is already a game. The steps below pick games by row
    // number, so the test stops if the order differs.
    ASSERT_EQ(playedGamesRows(list), (std::vector<std::string>{"Sky Run", "Deep Dive", "Moon Hop"}));
    const size_t depth = s.depth();

    // A game the player owns opens its page.
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), NSIndexPath::indexPathForRow(0, 0));
    s.driver().advance(0.6);
    s.settle();
    auto* profile = dynamic_cast<OFGameProfileController*>(s.top());
    ASSERT_NE(profile, nullptr) << (s.top() ? s.top()->className() : "none") << " depth " << s.depth();
    EXPECT_EQ(profile->clientApplicationId(), "g1");
    // Brings the list back to the top without an animation, ready for the next row to be selected.
    s.nav()->popViewControllerAnimated(false);
    s.settle();

    // Another opens its store page, placed by page and row.
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), NSIndexPath::indexPathForRow(1, 0));
    s.driver().advance(0.6);
    s.settle();
    auto* store = dynamic_cast<OFApplicationDescriptionController*>(s.top());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->resourceId(), "g2");
    // The placement is put together from the page name and the row: page developers_picks and row
    // 1 give the ending "developers_picks_1".
    EXPECT_EQ(store->appBannerPlacement(), "playedGameController_developers_picks_1");
    s.nav()->popViewControllerAnimated(false);
    s.settle();
    EXPECT_EQ(s.depth(), depth);

    // The cart: the store page from the row, and the store's address only when it is a web address.
    auto* cart = dynamic_cast<OFPlayedGameCell*>(list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_NE(cart, nullptr);
    ASSERT_FALSE(cart->shoppingCartButton()->isHidden());
    s.driver().tap(cart->shoppingCartButton());
    s.driver().advance(0.6);
    s.settle();
    store = dynamic_cast<OFApplicationDescriptionController*>(s.top());
    ASSERT_NE(store, nullptr);
    // The same store page opened from the cart names the cell as its placement, with neither page
    // nor row, so the two ways in can be told apart.
    EXPECT_EQ(store->appBannerPlacement(), "playedGameCell");
    s.nav()->popViewControllerAnimated(false);
    s.settle();
    // Called directly on both cells, since a tap on the cart leads to the store page inside the
    // dashboard and not to the outside address. Deep Dive's address is passed on, Moon Hop's is
    // not, which leaves one entry.
    cart->showAppStorePage();
    dynamic_cast<OFPlayedGameCell*>(list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)))
        ->showAppStorePage();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example/deep-dive"}));
    // The recorder refers to the local `opened`, so the earlier opener is put back before that
    // goes away.
    UIApplication::setURLOpener(saved);
}
