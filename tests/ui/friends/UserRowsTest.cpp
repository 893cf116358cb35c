// The player rows and who's playing: the row's game line by presence, its
// score and editing, the check box, and the who's-playing list against the
// loopback server with its rows, its empty text and the import message in
// place of an empty list when networks are not linked.
#include <gtest/gtest.h>

#include "FriendsFixture.h"
#include "Foundation/NSLog.h"
#include "OFDeadEndErrorController.h"
#include "OFFullScreenImportFriendsMessage.h"
#include "OFGamePlayer.h"
#include "OFPaginatedSeries.h"
#include "OFSelectableUserCell.h"
#include "OFTableSectionDescription.h"
#include "OFTableSequenceControllerLoadMoreCell.h"
#include "OFUserCell.h"
#include "OFWhosPlayingCell.h"
#include "OFWhosPlayingController.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"

namespace {

OFUser* onlineUser(const std::string& id, const std::string& name, bool online) {
    OFUser* user = peopleUser(id, name);
    user->setOnline(online);
    return user;
}

OFGamePlayer* playerOf(OFUser* user, int points) {
    auto* player = NSMakeAutoreleased<OFGamePlayer>([](OFGamePlayer* p) { return p->init(); });
    player->setUser(user);
    player->setApplicationGamerscoreFromString(std::to_string(points));
    return player;
}

}  // namespace

TEST(UserRows, GameLineScoreAndEditing) {
    FriendsOnDashboard s;
    const bool wasOnline = VuzoVedev::isOnline();
    // The local player is online while signed in with the server, whatever the record says.
    struct Case {
        OFUser* user;
        bool signedIn;
        const char* line;
        bool onlineShown;
    };
    const Case cases[] = {
        {onlineUser("2", "Kit", true), true, "playing Bird Cave", true},
        {onlineUser("3", "Mira", false), true, "Last played Bird Cave", false},
        {onlineUser("77", "Robin", true), false, "You are playing Bird Cave", false},
        {onlineUser("77", "Robin", false), true, "playing Bird Cave", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        VuzoVedev::setSuccessfullyBootstrapped(c.signedIn);
        auto* cell = dynamic_cast<OFUserCell*>(OFControllerLoaderObjC::loader()->loadCell("User"));
        ASSERT_NE(cell, nullptr);
        cell->onResourceChanged(c.user);
        EXPECT_EQ(cell->nameLabel()->text(), c.user->name());
        EXPECT_EQ(cell->lastPlayedGameLabel()->text(), c.line);
        EXPECT_EQ(!cell->onlineLabel()->isHidden(), c.onlineShown);
        EXPECT_EQ(!cell->presenceIcon()->isHidden(), c.onlineShown);
        EXPECT_EQ(cell->gamerScoreLabel()->text(), "1200");
        // Editing makes room for the delete control, and gives it back.
        cell->setEditing(true, false);
        EXPECT_EQ(cell->gamerScoreLabel()->alpha(), 0.0f);
        EXPECT_EQ(cell->rivorScoreIconImageView()->alpha(), 0.0f);
        cell->setEditing(false, false);
        EXPECT_EQ(cell->gamerScoreLabel()->alpha(), 1.0f);
        EXPECT_EQ(cell->rivorScoreIconImageView()->alpha(), 1.0f);
    }
    VuzoVedev::setSuccessfullyBootstrapped(wasOnline);
    // The server's names and games are text, never a format.
    OFUser* odd = onlineUser("9", "%@ %d", false);
    odd->setLastPlayedGameName("100% <b>Cave</b> %s");
    odd->setGamerScore(-5);
    auto* cell = dynamic_cast<OFUserCell*>(OFControllerLoaderObjC::loader()->loadCell("User"));
    cell->onResourceChanged(odd);
    EXPECT_EQ(cell->nameLabel()->text(), "%@ %d");
    EXPECT_EQ(cell->lastPlayedGameLabel()->text(), "Last played 100% <b>Cave</b> %s");
    EXPECT_EQ(cell->gamerScoreLabel()->text(), std::to_string(static_cast<unsigned>(-5)));

    // The pickers' row: a check box on and off.
    auto* selectable = dynamic_cast<OFSelectableUserCell*>(OFControllerLoaderObjC::loader()->loadCell("SelectableUser"));
    ASSERT_NE(selectable, nullptr);
    selectable->onResourceChanged(cases[0].user);
    EXPECT_EQ(selectable->lastPlayedGameLabel()->text(), "playing Bird Cave");
    for (bool checked : {true, false, true}) {
        selectable->setChecked(checked);
        EXPECT_EQ(selectable->checked(), checked);
        ASSERT_NE(selectable->checkbox()->image(), nullptr);
        EXPECT_EQ(selectable->checkbox()->image()->name(), checked ? "OFCheckBoxSelected.png" : "OFCheckBox.png");
    }
}

// A player whose last game the server did not name gets no game line in
// either row, online or not, rather than "Last played" with nothing after it.
TEST(UserRows, NoGameLineWithoutTheGamesName) {
    FriendsOnDashboard s;
    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        OFUser* user = onlineUser("3", "Mira", online);
        user->setLastPlayedGameName("");
        auto* row = dynamic_cast<OFUserCell*>(OFControllerLoaderObjC::loader()->loadCell("User"));
        ASSERT_NE(row, nullptr);
        row->onResourceChanged(user);
        EXPECT_EQ(row->lastPlayedGameLabel()->text(), "");
        auto* playing = dynamic_cast<OFWhosPlayingCell*>(OFControllerLoaderObjC::loader()->loadCell("WhosPlaying"));
        ASSERT_NE(playing, nullptr);
        playing->onResourceChanged(playerOf(user, 350));
        EXPECT_EQ(playing->lastPlayedGameLabel()->text(), "");
    }
}

TEST(UserRows, WhosPlayingRowShowsTheLocalPlayerAsPlaying) {
    FriendsOnDashboard s;
    struct Case {
        OFUser* user;
        const char* line;
        bool onlineShown;
    };
    const Case cases[] = {
        {onlineUser("2", "Kit", true), "Playing Bird Cave", true},
        {onlineUser("3", "Mira", false), "Last played Bird Cave", false},
        {onlineUser("77", "Robin", false), "Playing Bird Cave", true},
    };
    // The local player reads as playing even when signed out.
    const bool wasOnline = VuzoVedev::isOnline();
    VuzoVedev::setSuccessfullyBootstrapped(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto* cell = dynamic_cast<OFWhosPlayingCell*>(OFControllerLoaderObjC::loader()->loadCell("WhosPlaying"));
        ASSERT_NE(cell, nullptr);
        cell->onResourceChanged(playerOf(c.user, 350));
        EXPECT_EQ(cell->lastPlayedGameLabel()->text(), c.line);
        EXPECT_EQ(!cell->onlineLabel()->isHidden(), c.onlineShown);
        EXPECT_EQ(cell->appGamerScoreLabel()->text(), "350");
        EXPECT_EQ(cell->gamerScoreLabel()->text(), "1200");
    }
    VuzoVedev::setSuccessfullyBootstrapped(wasOnline);
}

TEST(WhosPlaying, ListsTheFriendsWhoPlayWithTheirPoints) {
    FriendsOnDashboard s;
    const std::string game = VuzoVedev::clientApplicationId();
    s.server.addFollow("77", "2");
    s.server.addFollow("77", "3");
    s.server.addFollow("77", "4");
    s.friends->setPlaysGame("2", game);
    s.friends->setPlaysGame("3", game);
    s.friends->setGamePoints("3", 480);
    s.friends->setOnline("2", true);
    // A game line names its game: without one the row has none.
    s.friends->setLastPlayedGame("2", "Bird Cave");
    s.openDashboard();
    auto* list = s.push<OFWhosPlayingController>("WhosPlaying", VuzoVedev::localUser());
    ASSERT_NE(list, nullptr);
    const auto asked = s.server.requestsTo("/users.xml").back();
    EXPECT_EQ(asked.param("with_client_application"), game);
    EXPECT_EQ(asked.param("user_id"), "me");
    EXPECT_EQ(asked.param("page"), "1");
    std::vector<std::string> rows;
    for (const std::string& row : UITestDriver::visibleRows(list->tableView()))
        if (row.rfind("No More To Load", 0) != 0) rows.push_back(row);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("Kit"), std::string::npos);
    EXPECT_NE(rows[0].find("Playing "), std::string::npos);
    EXPECT_NE(rows[1].find("Mira"), std::string::npos);
    EXPECT_NE(rows[1].find("480"), std::string::npos);
}

TEST(WhosPlaying, EmptyListTextOrTheImportMessage) {
    for (bool unlinked : {false, true}) {
        SCOPED_TRACE(unlinked);
        FriendsOnDashboard s;
        if (unlinked) s.friends->setUnlinkedCredentials({"twitter", "fbconnect"});
        s.openDashboard();
        auto* list = s.push<OFWhosPlayingController>("WhosPlaying", VuzoVedev::localUser());
        ASSERT_NE(list, nullptr);
        if (!unlinked) {
            auto* deadEnd = dynamic_cast<OFDeadEndErrorController*>(list->emptyTableController());
            ASSERT_NE(deadEnd, nullptr);
            EXPECT_EQ(deadEnd->message(), "None of your friends have played this game.  Why don't you tell them about it?");
            continue;
        }
        auto* message = dynamic_cast<OFFullScreenImportFriendsMessage*>(list->emptyTableController());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->owner(), list);
        EXPECT_EQ(message->messageLabel()->text(),
                  "None of your friends have played this game.  Why don't you tell them about it? Import your friends "
                  "from Twitter or Facebook to see what VuzoVedev games they're playing, compare progress, and more.");
    }
}

// What the server may send for who plays a game: its players, or plain users
// (as a server without the game's records answers), or players with a record
// of a kind the list has no row for. Each player shows in its own row; what
// has no row is left out and logged, and the rest still shows.
TEST(WhosPlaying, EveryKindOfRowTheServerSendsShowsOrIsLeftOut) {
    using E = SocialTestServer;
    const std::string kit = E::userXml({"2", "Kit", 1200}), mira = E::userXml({"3", "Mira", 1200});
    const std::string credential =
        "<users_credential>" + E::element("credential_type", "twitter") + E::element("is_linked", "false") + "</users_credential>";
    auto player = [](const std::string& user, int points) {
        return "<game_player>" + E::element("app_gamerscore", std::to_string(points)) + user + "</game_player>";
    };
    struct Case {
        const char* name;
        std::string reply;
        const char* cellClass;
        const char* skipped;  // the class logged as left out, or none
    };
    const Case cases[] = {
        {"players", E::list("game_players", {player(kit, 10), player(mira, 480)}, E::paginationHeader(1, 1, 2, 2)),
         "OFWhosPlayingCell", nullptr},
        {"users", E::list("users", {kit, mira}, E::paginationHeader(1, 1, 2, 2)), "OFUserCell", nullptr},
        {"players and a stray record",
         E::list("game_players", {player(kit, 10), credential, player(mira, 480)}, E::paginationHeader(1, 1, 3, 3)),
         "OFWhosPlayingCell", "OFUsersCredential"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FriendsOnDashboard s;
        const std::string reply = c.reply;
        s.server.route("GET", "/users.xml", [reply](const E::LoggedRequest&, const std::string&) { return E::Reply{200, reply}; });
        NSLogCapture log;
        s.openDashboard();
        auto* list = s.push<OFWhosPlayingController>("WhosPlaying", VuzoVedev::localUser());
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->sections(), nullptr);
        ASSERT_EQ(list->sections()->count(), 1u);
        auto* section = static_cast<OFTableSectionDescription*>(list->sections()->objectAtIndex(0));
        ASSERT_NE(section->page(), nullptr);
        EXPECT_EQ(section->page()->count(), 2u);
        for (UITableViewCell* cell : list->tableView()->visibleCells()) {
            if (!dynamic_cast<OFTableSequenceControllerLoadMoreCell*>(cell)) {
                EXPECT_EQ(cell->className(), c.cellClass);
            }
        }
        std::vector<std::string> rows;
        for (const std::string& row : UITestDriver::visibleRows(list->tableView()))
            if (row.rfind("No More To Load", 0) != 0) rows.push_back(row);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_NE(rows[0].find("Kit"), std::string::npos);
        EXPECT_NE(rows[1].find("Mira"), std::string::npos);
        const bool logged = log.contains("OFWhosPlayingController has no cell for a row of class OFUsersCredential");
        EXPECT_EQ(logged, c.skipped != nullptr);
    }
}
