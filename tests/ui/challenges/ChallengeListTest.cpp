// The challenge list against the loopback server: its tabs and what each
// asks for, the type rows that push a type's history, section titles, the
// compared-to player in every request, the no-data texts, and the rows'
// icons, texts and the unviewed count they lower.
#include <gtest/gtest.h>

#include <cmath>

#include "ChallengesFixture.h"
#include "OFChallenge.h"
#include "OFChallengeDefinitionStats.h"
#include "OFChallengeDefinitionStatsCell.h"
#include "OFChallengeSentCell.h"
#include "OFChallengeToUserCell.h"
#include "OFDeadEndErrorController.h"
#include "OFImageView.h"
#include "OFTabBarItem.h"
#include "OFTabbedPageHeaderController.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {

// Null when the list has no header controller or one of another class, as for the history list
// that a type row pushes.
OFTabbedPageHeaderController* challengeListHeaderOf(OFChallengeListController* list) {
    return dynamic_cast<OFTabbedPageHeaderController*>(list->tableHeaderController());
}

// Gives the names in tab bar order, so comparing with a vector checks order too. A list without
// tabs gives an empty vector.
std::vector<std::string> challengeListTabNames(OFChallengeListController* list) {
    std::vector<std::string> names;
    if (OFTabbedPageHeaderController* header = challengeListHeaderOf(list))
        for (const auto& item : header->tabBar()->items()) names.push_back(item->name());
    return names;
}

// Reads the titles from the section objects, not from the drawn header views. Null sections give
// an empty vector, and an entry of another class is skipped, so a wrong class shows up as a
// missing title.
std::vector<std::string> sectionTitles(OFChallengeListController* list) {
    std::vector<std::string> titles;
    if (NSMutableArray* sections = list->sections())
        for (NSObject* o : *sections)
            if (auto* s = dynamic_cast<OFTableSectionDescription*>(o)) titles.push_back(s->title());
    return titles;
}

// The empty string stands for no visible icon, whichever the cause: a missing view, a view of
// another class, a hidden one or one without an image. A row that must show no icon is therefore
// compared with "".
std::string iconName(UIView* view) {
    auto* icon = dynamic_cast<UIImageView*>(view);
    if (!icon || icon->isHidden() || !icon->image()) return "";
    return icon->image()->name();
}

std::string challengeListLabelText(UIView* view) {
    auto* label = dynamic_cast<UILabel*>(view);
    return label ? label->text() : "<none>";
}

}  // namespace

TEST(ChallengeList, OpensOnPendingAndTheHistoryTabListsTypesWhoseRowsPushTheirHistory) {
    ChallengesOnDashboard d;
    // Kit ("2") is the challenger here, and the record on the next line makes Robin ("77") the one
    // challenged.
    d.challenges->addChallenge({"c1", "d-multi", "2", "Fly 500 m", ""});
    d.challenges->addRecord({"cu1", "c1", "77"});
    // Both types of this game get stats because the types list is expected to leave out a type
    // that has none: the empty-list test defines types, sets no stats and expects no rows.
    d.challenges->setStats({"d-multi", 3, 1, 0});
    d.challenges->setStats({"d-one", 0, 2, 1});
    OFChallengeListController* list = d.openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(challengeListTabNames(list), (std::vector<std::string>{"Pending", "History"}));
    EXPECT_EQ(sectionTitles(list), (std::vector<std::string>{"Pending Challenges"}));
    // Named in the bar above it.
    EXPECT_EQ(list->title(), "Challenges");
    EXPECT_NE(d.driver().findByText("Challenges"), nullptr);
    auto pending = d.server.requestsTo("/challenges_users.xml");
    // Exactly one request, so opening the list must not load it twice. The ASSERT also guards the
    // index below.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(pending[0].verified) << pending[0].refusal;
    EXPECT_EQ(pending[0].param("incomplete"), "1");
    EXPECT_EQ(pending[0].param("client_application_id"), FriendsOnDashboard::kGameId);
    // The list was opened without a player to compare with, so the parameter must be absent, not
    // sent empty.
    EXPECT_FALSE(pending[0].hasParam("compared_user_id"));
    EXPECT_EQ(ChallengesOnDashboard::rows<OFChallengeToUserCell>(list).size(), 1u);

    // "History": the game's types, under the list's own section header view.
    challengeListHeaderOf(list)->tabBarDidSelectTabNamed(challengeListHeaderOf(list)->tabBar(), "History");
    d.settle();
    EXPECT_EQ(list->listType(), OFChallengeListController::kTypes);
    auto types = d.server.requestsTo("/challenge_definitions.xml");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].param("client_application_id"), FriendsOnDashboard::kGameId);
    EXPECT_EQ(sectionTitles(list), (std::vector<std::string>{"Challenge Types"}));
    // Asks the list for the view directly, so that its label, tag 1, can be checked apart from
    // what is on screen. The search by text below then covers the screen.
    UIView* sectionHeader = list->tableViewViewForHeaderInSection(list->tableView(), 0);
    ASSERT_NE(sectionHeader, nullptr);
    EXPECT_EQ(challengeListLabelText(sectionHeader->viewWithTag(1)), "Challenge Types");
    EXPECT_NE(d.driver().findByText("Challenge Types"), nullptr);
    auto typeRows = ChallengesOnDashboard::rows<OFTableCellHelper>(list);
    // The fixture defines three types, but "d-other" belongs to another game, which leaves
    // "d-multi" in row 0 and "d-one" in row 1.
    ASSERT_EQ(typeRows.size(), 2u);

    // A type's row: its history, without tabs, for the same game.
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), NSIndexPath::indexPathForRow(1, 0));
    // The server's log keeps growing and already holds the pending request from the opening, so a
    // count of two means that the pushed history list has asked.
    ASSERT_TRUE(d.spinUntil([&] { return d.server.requestsTo("/challenges_users.xml").size() >= 2; }));
    d.settle();
    auto* history = dynamic_cast<OFChallengeListController*>(d.top());
    ASSERT_NE(history, nullptr);
    // The top controller must be a new one; if the push had not happened, the first list would
    // still pass the cast above.
    ASSERT_NE(history, list);
    EXPECT_EQ(history->listType(), OFChallengeListController::kHistory);
    EXPECT_EQ(history->clientApplicationId(), FriendsOnDashboard::kGameId);
    EXPECT_EQ(history->tableHeaderController(), nullptr);
    auto asked = d.server.requestsTo("/challenges_users.xml");
    // Entry 0 is the pending request made on opening and entry 1 the history's, so the checks
    // below look at entry 1.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].param("history"), "1");
    // Row 1 was selected, and the second type is "d-one"; "d-multi" here would mean that the row
    // was mapped to the wrong type.
    EXPECT_EQ(asked[1].param("challenge_definition_id"), "d-one");
    EXPECT_EQ(asked[1].param("client_application_id"), FriendsOnDashboard::kGameId);

    // Back, "Pending" again: the pending challenges.
    challengeListHeaderOf(list)->tabBarDidSelectTabNamed(challengeListHeaderOf(list)->tabBar(), "Pending");
    d.settle();
    // The history list was not popped: the tab call went straight to the first list, and this
    // checks that list's own type.
    EXPECT_EQ(list->listType(), OFChallengeListController::kPending);
}

// Opens the types list compared with Kit, changes the player to Mira through the picker callback,
// then switches tabs. The server's log shows which player went with each load.
TEST(ChallengeList, ComparedToPlayerGoesWithEveryRequestAndItsChangeReloads) {
    ChallengesOnDashboard d;
    // The fifth number is the compared player's wins. The stats also give the list a row, so it is
    // not empty.
    d.challenges->setStats({"d-multi", 3, 1, 0, 5});
    OFChallengeListController* list = d.openList(OFChallengeListController::kTypes, FriendsOnDashboard::kGameId,
                                                 peopleUser("2", "Kit"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->getComparisonUser(), nullptr);
    auto asked = d.server.requestsTo("/challenge_definitions.xml");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].param("compared_user_id"), "2");

    // Calls the callback a player picker would call, on the framed controller and not on the list.
    // The list must notice the change and load again by itself.
    d.framed()->pickerFinishedWithSelectedUser(peopleUser("3", "Mira"));
    d.settle();
    asked = d.server.requestsTo("/challenge_definitions.xml");
    // One load from the opening and one from the change of player. A third would mean that the
    // change reloaded the list twice.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].param("compared_user_id"), "3");

    challengeListHeaderOf(list)->tabBarDidSelectTabNamed(challengeListHeaderOf(list)->tabBar(), "Pending");
    d.settle();
    auto pending = d.server.requestsTo("/challenges_users.xml");
    // The list opened on the types, so the tab switch makes the first pending request. It must
    // carry Mira, the player chosen last, not Kit, with whom the list was opened.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].param("compared_user_id"), "3");
}

// Each case opens a list with nothing in it and checks the text twice: in the controller that
// stands in for the empty table, and as a label shown on screen.
TEST(ChallengeList, EmptyListsSayWhyForEachTypeGameAndComparison) {
    struct Case {
        int type;
        const char* game;
        bool compared;
        std::string expected;
    };
    const std::string game = "Bird Cave";
    // The type alone does not settle the text: the game and the comparison count too. An empty
    // game id gives the same pending text as this game's id, while another game's id gives one
    // that names no game.
    const Case cases[] = {
        {OFChallengeListController::kHistory, FriendsOnDashboard::kGameId, true,
         "There have not been any challenges between you and Bea."},
        {OFChallengeListController::kTypes, FriendsOnDashboard::kGameId, true,
         "There are no available challenge types for " + game + " at this moment."},
        {OFChallengeListController::kPending, FriendsOnDashboard::kGameId, true,
         "You don't have any pending challenges for Bea."},
        {OFChallengeListController::kPending, ChallengesOnDashboard::kOtherGameId, false,
         "You have no pending challenges for this game."},
        {OFChallengeListController::kHistory, ChallengesOnDashboard::kOtherGameId, false,
         "You have not sent or received any challenges of this type."},
        {OFChallengeListController::kTypes, ChallengesOnDashboard::kOtherGameId, false,
         "You have not sent or received any challenges of this type."},
        {OFChallengeListController::kPending, FriendsOnDashboard::kGameId, false,
         "You don't have any pending challenges for " + game + "."},
        {OFChallengeListController::kPending, "", false, "You don't have any pending challenges for " + game + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new fixture for each case, with no challenges, records or stats added. The types it
        // defines do not fill the types list, since they have no stats.
        ChallengesOnDashboard d;
        // Set before the list opens, because several of the expected texts contain this name.
        VuzoVedev::setApplicationDisplayName(game);
        // A null player makes openList push the list without a comparison; "5" is Bea, whom the
        // compared texts name.
        OFChallengeListController* list = d.openList(c.type, c.game, c.compared ? peopleUser("5", "Bea") : nullptr);
        ASSERT_NE(list, nullptr);
        auto* empty = dynamic_cast<OFDeadEndErrorController*>(list->emptyTableController());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->message(), c.expected);
        UIView* shown = d.driver().findByText(c.expected);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(UITestDriver::isShown(shown));
    }
}

// A record holds the result of the player who was challenged, so for challenges that Robin sent
// the icon must show the opposite. The five records cover won, lost and tied challenges and one
// with no result yet.
TEST(ChallengeList, RowsShowTheResultFromTheLocalPlayersSideAndWhoSentIt) {
    ChallengesOnDashboard d("ipad");
    // Robin is "77". Kit's challenges to Robin and Robin's to others.
    d.challenges->addChallenge({"c1", "d-multi", "2", "Fly 500 m", "Beat this!"});
    d.challenges->addChallenge({"c2", "d-multi", "77", "Fly 800 m", ""});
    d.challenges->addChallenge({"c3", "d-multi", "77", "Fly 900 m", ""});
    d.challenges->addChallenge({"c4", "d-multi", "2", "Fly 100 m", ""});
    d.challenges->addChallenge({"c5", "d-multi", "77", "Fly 50 m", "Easy one"});
    // The third field is the player challenged and the fourth that player's result. In "cu2" Kit
    // wins Robin's challenge, so Robin's row shows a loss; in "cu3" Mira loses, so it shows a win.
    d.challenges->addRecord({"cu1", "c1", "77", "win", true, 2, true});
    d.challenges->addRecord({"cu2", "c2", "2", "win", true, 1, true});
    d.challenges->addRecord({"cu3", "c3", "3", "lose", true, 1, true});
    d.challenges->addRecord({"cu4", "c4", "77", "tie", true, 1, true});
    d.challenges->addRecord({"cu5", "c5", "4", "", false, 0, false});
    // The history list takes its type from a stats object. openList has no parameter for one, so
    // the steps below repeat what it does and add this. Only the id is filled in.
    OFChallengeDefinitionStats* stats = NSCreate<OFChallengeDefinitionStats>();
    stats->setResourceId("d-multi");
    d.openDashboard();
    auto* list = dynamic_cast<OFChallengeListController*>(OFControllerLoaderObjC::loader()->load("ChallengeList"));
    ASSERT_NE(list, nullptr);
    // Type, game and stats are set before the push, so that they are in place when the list loads.
    list->setListType(OFChallengeListController::kHistory);
    list->setClientApplicationId(FriendsOnDashboard::kGameId);
    list->setChallengeDefinitionStats(stats);
    d.framed()->pushViewController(list, false);
    d.driver().advance(0.6);
    d.settle();
    EXPECT_EQ(sectionTitles(list), (std::vector<std::string>{"Challenge History"}));

    struct Expected {
        const char* icon;
        // True for the challenges whose challenger is Robin, "77"; these are also the rows that
        // say "To" and not "From".
        bool sentMarker;
        const char* who;
        // The sender's message when there is one, otherwise the challenge's description: "c1" has
        // both and shows "Beat this!", "c2" has no message and shows "Fly 800 m".
        const char* message;
    };
    const Expected expected[] = {
        {"OFChallengeIconWon.png", false, "From Kit", "Beat this!"},   // Robin won
        {"OFChallengeIconLost.png", true, "To Kit", "Fly 800 m"},      // Kit won Robin's challenge
        {"OFChallengeIconWon.png", true, "To Mira", "Fly 900 m"},      // Mira lost it
        {"OFChallengeIconTied.png", false, "From Kit", "Fly 100 m"},   // a tie stays a tie
        {"", true, "To Ash", "Easy one"},                              // sent, not completed
    };
    auto cells = ChallengesOnDashboard::rows<OFChallengeToUserCell>(list);
    // The loop below indexes the expected rows by cell, so the counts must agree first. rows()
    // sorts the cells from the top, which makes the order of the rows part of the check.
    ASSERT_EQ(cells.size(), std::size(expected));
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        OFChallengeToUserCell* cell = cells[i];
        EXPECT_EQ(iconName(cell->viewWithTag(5)), expected[i].icon);
        EXPECT_EQ(UITestDriver::isShown(cell->viewWithTag(1)), expected[i].sentMarker);
        EXPECT_EQ(challengeListLabelText(cell->viewWithTag(8)), expected[i].who);
        // The same in each row, since all five challenges are of the type "d-multi".
        EXPECT_EQ(challengeListLabelText(cell->viewWithTag(2)), "Cave Sprint");
        EXPECT_EQ(challengeListLabelText(cell->viewWithTag(3)), expected[i].message);
        EXPECT_NE(dynamic_cast<OFImageView*>(cell->viewWithTag(4)), nullptr);
    }
}

TEST(ChallengeList, UnviewedChallengeOfThisGameLowersTheCountOncePerRecordNeverBelowNone) {
    struct Case {
        const char* definition;
        long before;
        long after;
    };
    // A received challenge of this game, with a count of 3 and of 0; one of
    // another game leaves the count alone.
    const Case cases[] = {{"d-multi", 3, 2}, {"d-multi", 0, 0}, {"d-other", 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.definition) + " from " + std::to_string(c.before));
        ChallengesOnDashboard d;
        d.challenges->addChallenge({"c1", c.definition, "2", "Fly 500 m", ""});
        d.challenges->addRecord({"cu1", "c1", "77"});
        // Must come before the list opens, because showing the row is what lowers the count. The
        // fixture's destructor puts the earlier value back.
        VuzoVedev::setUnviewedChallengesCount(c.before);
        // The empty game id keeps the list from being limited to one game, so the row of "d-other"
        // appears as well and can show that it leaves the count alone.
        OFChallengeListController* list = d.openList(OFChallengeListController::kPending, "");
        ASSERT_NE(list, nullptr);
        auto cells = ChallengesOnDashboard::rows<OFChallengeToUserCell>(list);
        ASSERT_EQ(cells.size(), 1u);
        // The record was added without a result, so the row shows the icon for a new challenge.
        EXPECT_EQ(iconName(cells[0]->viewWithTag(5)), "OFChallengeIconNew.png");
        EXPECT_EQ(challengeListLabelText(cells[0]->viewWithTag(8)), "From Kit");
        EXPECT_FALSE(UITestDriver::isShown(cells[0]->viewWithTag(1)));
        // Showing the row takes 3 to 2 for this game's challenge, 0 stays 0 instead of going to
        // -1, and 3 stays 3 for the other game's.
        EXPECT_EQ(VuzoVedev::unviewedChallengesCount(), c.after);
        // The same record shown again lowers nothing more.
        auto* record = dynamic_cast<OFChallengeToUser*>(cells[0]->resource());
        ASSERT_NE(record, nullptr);
        // Gives the cell the record it already shows, as a repeated display would. A count lowered
        // per display and not per record would go from 2 to 1 here.
        cells[0]->changeResource(record);
        EXPECT_EQ(VuzoVedev::unviewedChallengesCount(), c.after);
    }
}

// The cell is loaded by itself and filled with objects built in memory, so neither the server's
// data nor the opened list's rows play a part in the texts.
TEST(ChallengeList, SentChallengeRowShowsItsTypeAndText) {
    ChallengesOnDashboard d;
    OFChallengeListController* list = d.openList();
    ASSERT_NE(list, nullptr);
    OFChallengeDefinition* definition = NSCreate<OFChallengeDefinition>();
    definition->setTitle("Cave Sprint");
    OFChallenge* challenge = NSCreate<OFChallenge>();
    challenge->setChallengeDefinition(definition);
    challenge->setChallengeDescription("Fly 800 m");
    auto* cell = dynamic_cast<OFChallengeSentCell*>(OFControllerLoaderObjC::loader()->loadCell("ChallengeSent"));
    ASSERT_NE(cell, nullptr);
    cell->changeResource(challenge);
    EXPECT_EQ(challengeListLabelText(cell->viewWithTag(2)), "Cave Sprint");
    // No user message was set on this challenge; the text comes from its description.
    EXPECT_EQ(challengeListLabelText(cell->viewWithTag(3)), "Fly 800 m");
    auto* icon = dynamic_cast<OFImageView*>(cell->viewWithTag(1));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->image(), nullptr);
    // The definition was given nothing but a title, and this is the image the row must show in
    // that case.
    EXPECT_EQ(icon->image()->name(), "OFMultiPeopleChallengeIcon.png");
}

// Alone, the columns are Robin's wins and losses. Compared, the first column becomes the other
// player's wins and the second Robin's, and the higher of the two gets the icon and the green
// number.
TEST(ChallengeList, TypeRowsCountWinsLossesAndTiesAndMarkTheComparisonsWinner) {
    struct Row {
        const char* definition;
        int wins, losses, ties, comparedWins;
        // Shown: the first column's header and number, the second's, and
        // which column has the winner icon (0 none, 1 first, 2 second).
        const char* firstNumber;
        // The second column changes its meaning with the comparison, so its header must change
        // too: "Losses" alone, "Wins" when compared.
        const char* secondHeader;
        const char* secondNumber;
        // Stays 0 without a comparison, even where one number is higher, and also when both
        // players have equal wins.
        int winner;
    };
    struct Case {
        bool compared;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {false, {{"d-multi", 3, 1, 2, 5, "3", "Losses", "1", 0}}},
        {true,
         {{"d-multi", 3, 1, 2, 5, "5", "Wins", "3", 1},    // Kit has more
          {"d-one", 4, 0, 0, 1, "1", "Wins", "4", 2},      // Robin has more
          {"d-even", 2, 2, 1, 2, "2", "Wins", "2", 0}}},   // even: no icon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compared ? "compared with Kit" : "alone");
        ChallengesOnDashboard d("ipad");
        // A third type of this game, needed for the row with equal wins.
        d.challenges->define({"d-even", "Even Keel", FriendsOnDashboard::kGameId, true, ""});
        for (const Row& r : c.rows) d.challenges->setStats({r.definition, r.wins, r.losses, r.ties, r.comparedWins});
        OFChallengeListController* list = d.openList(OFChallengeListController::kTypes, FriendsOnDashboard::kGameId,
                                                     c.compared ? peopleUser("2", "Kit") : nullptr);
        ASSERT_NE(list, nullptr);
        auto cells = ChallengesOnDashboard::rows<OFChallengeDefinitionStatsCell>(list);
        // Rows are matched by position, so the types must be listed in the order in which they
        // were defined: "d-multi", "d-one", "d-even".
        ASSERT_EQ(cells.size(), c.rows.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            const Row& r = c.rows[i];
            OFChallengeDefinitionStatsCell* cell = cells[i];
            SCOPED_TRACE(r.definition);
            EXPECT_EQ(cell->winsHeader()->text(), "Wins");
            // For "d-multi", with 3 wins of Robin's and 5 of Kit's, this is "3" alone and "5" when
            // compared, where Robin's 3 moves to the second column.
            EXPECT_EQ(cell->winsLabel()->text(), r.firstNumber);
            EXPECT_EQ(cell->lossesOrComparisonHeader()->text(), r.secondHeader);
            EXPECT_EQ(cell->lossesOrComparisonLabel()->text(), r.secondNumber);
            EXPECT_EQ(cell->tiesLabel()->text(), std::to_string(r.ties));
            EXPECT_EQ(UITestDriver::isShown(cell->winnerIcon()), r.winner != 0);

            // Each header over its number, but the winner's: moved right by
            // w - 2, the icon w further left, where w is half the icon's
            // width, rounded, plus 3; the winner's number in the dark green.
            const float w = std::round(cell->winnerIcon()->image()->size().width * 0.5f) + 3;
            // The ties label is never a winner's number, so its colour serves as the ordinary one.
            const UIColor* plain = cell->tiesLabel()->textColor();
            const std::pair<UILabel*, UILabel*> columns[] = {{cell->winsHeader(), cell->winsLabel()},
                                                             {cell->lossesOrComparisonHeader(), cell->lossesOrComparisonLabel()}};
            // Counts from 1 to match the winner field. With a winner of 0 neither column matches,
            // so both must look plain.
            for (int column = 1; column <= 2; ++column) {
                auto [header, number] = columns[column - 1];
                const UIColor* colour = number->textColor();
                if (column != r.winner) {
                    EXPECT_FLOAT_EQ(header->center().x, number->center().x) << column;
                    EXPECT_TRUE(colour->isEqual(plain)) << column;
                    continue;
                }
                // With an icon 20 wide, w is 13: the header's centre lies 11 right of the
                // number's, and the icon's 26 left of the header's, so 15 left of the number's.
                // Header and icon thus lie evenly about a point 2 left of the number.
                EXPECT_FLOAT_EQ(header->center().x, number->center().x - 2 + w);
                EXPECT_FLOAT_EQ(cell->winnerIcon()->center().x, header->center().x - 2 * w);
                EXPECT_FLOAT_EQ(cell->winnerIcon()->center().y, header->center().y);
                // Colour parts are fractions of 1, so they are scaled to 255 and compared with a
                // small tolerance for rounding.
                EXPECT_NEAR(colour->red() * 255, 6, 0.01);
                EXPECT_NEAR(colour->green() * 255, 37, 0.01);
                EXPECT_NEAR(colour->blue() * 255, 11, 0.01);
                EXPECT_FLOAT_EQ(colour->alpha(), 1);
            }
        }
    }
}
