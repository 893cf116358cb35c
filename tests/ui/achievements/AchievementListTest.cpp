// The achievements list on the real services: the local game's list from the
// offline store (no request), its totals and share row, another player's
// comparison from the loopback server, and the two cells' states.
#include <string>
#include <vector>

#include "AchievementsFixture.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "OFAchievementCompareListCell.h"
#include "OFAchievementListController.h"
#include "OFAchievementProgressionList.h"
#include "OFControllerLoaderObjC.h"
#include "OFDefaultLeadingCell.h"
#include "OFLogging.h"
#include "OFPaginatedSeries.h"

namespace {
// The own-list test expects no request to this path, while the comparison test expects exactly
// one.
constexpr const char* kDefinitions = "/client_applications/@me/achievement_definitions.xml";

// Builds an achievement that goes straight into a cell and not into the store. Its id is "9"
// followed by the percent cut to a whole number, so 42.5 gives "942", while 0 and 0.5 both give
// "90". The ids are therefore not unique across cases, which is fine while each cell gets one
// achievement.
OFAchievement* achievement(const std::string& title, double percent, bool secret = false,
                           const std::string& comparedTo = "", bool theirs = false) {
    OFAchievement* a = NSCreate<OFAchievement>();
    a->setResourceId("9" + std::to_string(static_cast<int>(percent)));
    a->title = title;
    a->description = "About " + title;
    a->gamerscore = 25;
    a->percentComplete = percent;
    a->isSecret = secret;
    a->comparedToUserId = comparedTo;
    a->isUnlockedByComparedToUser = theirs;
    return a;
}
}  // namespace

class AchievementList : public AchievementsFixture {
protected:
    // As the game's page or the launcher pushes it.
    OFAchievementListController* open(const std::string& userId = "") {
        // An empty id leaves both keys out, the same as opening the list with no user. Otherwise
        // the name is "Ann" whatever the id, also for "77" and "999".
        NSMutableDictionary* params = NSMutableDictionary::dictionary();
        if (!userId.empty()) {
            params->setObject(NSString::stringWithString(userId), "user_id");
            params->setObject(NSString::stringWithString("Ann"), "user_name");
        }
        auto* list = dynamic_cast<OFAchievementListController*>(
            OFControllerLoaderObjC::loader()->load("AchievementList", params, nullptr));
        if (!list) return nullptr;
        // The list goes into the stack and gets its appear calls first, and the post-push call
        // follows, as it would after a real push.
        show(list);
        list->postPushAchievementListController();
        settle();
        return list;
    }
    // Takes the section before the row, the reverse of indexPathForRow. The result is null when
    // the cell is not a table cell helper, so callers check it or cast it further.
    OFTableCellHelper* cellAt(OFAchievementListController* list, unsigned section, unsigned row) {
        return dynamic_cast<OFTableCellHelper*>(
            list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
    }
};

// The player's own list, however it is opened, reads from the store: the
// totals, the share row while online with something unlocked, progression rows.
TEST_F(AchievementList, ThePlayersOwnListComesFromTheStoreWithTotalsAndTheShareRow) {
    NSAutoreleasePool pool;
    struct Case {
        const char* what;
        const char* userId;
        bool online;
        bool unlockedAny;
        bool shareRow;
    };
    // Each of the last two cases takes away one condition of the share row: being online, or
    // having something unlocked.
    const Case cases[] = {
        {"no user", "", true, true, true},
        {"the player's own id", "77", true, true, true},
        {"offline", "", false, true, false},
        {"nothing unlocked", "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round has its own pool, so autoreleased objects of one list do not pile up until
        // the end of the test.
        NSAutoreleasePool inner;
        // Set before the list opens, because the share row depends on it. The offline case turns
        // it off and the next case turns it on again.
        VuzoVedev::setSuccessfullyBootstrapped(c.online);
        // From here on the store has no progress, and later rounds do not put it back. This case
        // therefore has to stay last: a following case that expects "1/" would read "0/".
        if (!c.unlockedAny) {
            // A store without any progress.
            OFAchievementService::setupOfflineSupport(true);
            ASSERT_NO_FATAL_FAILURE(storeDefinitions(false));
        }
        // The store may hold the game's own definitions beside the fixture's.
        const std::string total = std::to_string(OFAchievement::achievements()->count());
        // Cleared before the list opens, so the check for no requests at the end of the round
        // covers this round alone.
        server_->clearLog();
        OFAchievementListController* list = open(c.userId);
        ASSERT_TRUE(list);
        EXPECT_FALSE(list->isComparingToOtherUser());
        // With just the fixture's four definitions this is "1/4 Achievements Unlocked:4", a
        // section title followed by its row count. The achievement at 42.5 percent does not count
        // as unlocked. The share row is an untitled section of one row, which puts ":1 " in front.
        const std::string totals = std::string(c.unlockedAny ? "1/" : "0/") + total + " Achievements Unlocked:" + total;
        EXPECT_EQ(sectionsOf(list), c.shareRow ? ":1 " + totals : totals);
        EXPECT_EQ(list->achievementProgressionListLeading() != nullptr, c.shareRow);
        EXPECT_EQ(list->resourceControllerMap()[OFAchievement::staticClass()], "AchievementProgressionList");
        EXPECT_TRUE(list->usePlainTableSectionHeaders());
        // The share row takes section 0 when it is there and moves the achievements to section 1.
        const unsigned rowsSection = list->achievementProgressionListLeading() ? 1 : 0;
        EXPECT_TRUE(dynamic_cast<OFAchievementProgressionList*>(cellAt(list, rowsSection, 0)));
        EXPECT_TRUE(server_->requestsTo(kDefinitions).empty()) << "the local game's list asks nothing";
        // show() puts a new stack in nav_ without removing the old one's view, so the view has to
        // leave the dashboard here or it would stay under the next round's list.
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
}

// Another player: the server's page with both players' state, the game and
// the player in the leading row, the player in the banner.
TEST_F(AchievementList, AnotherPlayersListComparesThroughTheServer) {
    NSAutoreleasePool pool;
    server_->defineAchievement({"101", "First Flight", "About it", 10});
    server_->defineAchievement({"102", "Cave Diver", "About it", 20});
    // Each player has unlocked a different achievement, so the two rows show opposite states and
    // swapped columns would be noticed. This is the server's data, apart from the progress in the
    // offline store.
    server_->setAchievement({"77", "101", 100});
    server_->setAchievement({"2", "102", 100});
    OFAchievementListController* list = open("2");
    ASSERT_TRUE(list);
    // The achievements and the other player come from separate fetches, so having one does not
    // mean that the other has arrived.
    ASSERT_TRUE(waitUntil([&] { return list->sections() && list->comparingUserForBannerCell(); }));
    settle();
    EXPECT_TRUE(list->isComparingToOtherUser());
    EXPECT_EQ(list->comparingUserForBannerCell()->resourceId(), "2");
    EXPECT_TRUE(list->isBannerAvailableNow());
    // One request has to carry both sides of the comparison: the other player's id, and the game's
    // id "5" that the fixture gave the local profile.
    const auto pages = server_->requestsTo(kDefinitions);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].param("compared_to_user_id"), "2");
    EXPECT_EQ(pages[0].param("by_app"), "5");
    EXPECT_EQ(list->resourceControllerMap()[OFAchievement::staticClass()], "AchievementCompareList");
    EXPECT_EQ(list->achievementProgressionListLeading(), nullptr);

    // The leading cell is row 0 of the same section, so the achievements start at row 1.
    auto* leading = dynamic_cast<OFDefaultLeadingCell*>(cellAt(list, 0, 0));
    ASSERT_TRUE(leading);
    EXPECT_EQ(leading->headerLabel()->text(), "Bird Game");
    // Rows: "First Flight" the player's only, "Cave Diver" Ann's only.
    auto* mine = dynamic_cast<OFAchievementCompareListCell*>(cellAt(list, 0, 1));
    // The first column belongs to the other player and the second to the signed-in one. A column
    // shows the score when its player has unlocked the achievement and the lock icon when not.
    auto* hers = dynamic_cast<OFAchievementCompareListCell*>(cellAt(list, 0, 2));
    ASSERT_TRUE(mine && hers);
    EXPECT_EQ(mine->titleLabel()->text(), "First Flight");
    EXPECT_FALSE(mine->firstIconContainer()->isHidden()) << "Ann's lock";
    EXPECT_FALSE(mine->secondGamerScoreContainer()->isHidden());
    EXPECT_EQ(mine->secondGamerScoreLabel()->text(), "10");
    EXPECT_FALSE(hers->firstGamerScoreContainer()->isHidden());
    EXPECT_EQ(hers->firstGamerScoreLabel()->text(), "20");
    EXPECT_FALSE(hers->secondIconContainer()->isHidden()) << "the player's lock";
    // The title stops 10 points before the player's own column.
    EXPECT_FLOAT_EQ(mine->titleLabel()->frame().origin.x + mine->titleLabel()->frame().size.width,
                    mine->secondIconContainer()->frame().origin.x - 10);
}

// No user "999" was added to the server, so the user fetch fails while the achievements request
// still gets its page.
TEST_F(AchievementList, AFailedUserFetchIsLoggedAndTheListStillLoads) {
    NSAutoreleasePool pool;
    server_->defineAchievement({"101", "First Flight", "About it", 10});
    // The level is shared by the whole process, so the old one is kept and put back at the end.
    const int level = OFLogging::loggingLevel();
    OFLogging::setLoggingLevel(kOFLogRankDiagnostic);
    NSLogCapture log;
    OFAchievementListController* list = open("999");
    ASSERT_TRUE(list);
    // Waiting for the message proves that the fetch has ended. Without it, the null user below
    // could just mean that the reply was not in yet.
    ASSERT_TRUE(waitUntil([&] { return log.contains("Failed to get user."); }));
    ASSERT_TRUE(waitUntil([&] { return list->sections() != nullptr; }));
    settle();
    EXPECT_EQ(list->comparingUserForBannerCell(), nullptr);
    EXPECT_FALSE(list->isBannerAvailableNow());
    // The row is still a comparison cell: the mode follows the id the list was opened with, not
    // the fetched user.
    EXPECT_TRUE(dynamic_cast<OFAchievementCompareListCell*>(cellAt(list, 0, 1)));
    OFLogging::setLoggingLevel(level);
}

// The progression row's bar, texts and icon for each state.
TEST_F(AchievementList, ProgressionRowsShowTheBarOnlyWhenPartlyDone) {
    NSAutoreleasePool pool;
    struct Case {
        const char* what;
        double percent;
        bool secret;
        bool bar;
        const char* title;
        const char* bubble;
    };
    // The cases lie on both sides of each limit: 0.5 is too little for a bar, 100 is too much, and
    // values outside 0 to 100 behave like the nearer end. The bubble drops the fraction, so 42.5
    // reads "42%".
    const Case cases[] = {
        {"below one percent", 0.5, false, false, "Nest", ""},
        {"unlocked", 100, false, false, "Nest", ""},
        {"partly", 42.5, false, true, "Nest", "42%"},
        {"secret, not begun", 0, true, false, "Secret", ""},
        {"secret with progress", 30, true, true, "Nest", "30%"},
        {"above 100, drawn as done", 250, false, false, "Nest", ""},
        {"below 0, drawn as not begun", -20, false, false, "Nest", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* cell = dynamic_cast<OFAchievementProgressionList*>(
            OFControllerLoaderObjC::loader()->loadCell("AchievementProgressionList"));
        ASSERT_TRUE(cell);
        cell->changeResource(achievement("Nest", c.percent, c.secret));
        // The frames checked below are set by layout, so it has to run after the achievement is
        // assigned.
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->titleLabel()->text(), c.title);
        // Title and description are hidden together. A secret at 0 percent hides both, and one at
        // 30 percent shows both.
        EXPECT_EQ(cell->descriptionLabel()->text(), std::string(c.title) == "Secret"
                                                        ? "You must unlock this achievement to view its description."
                                                        : "About Nest");
        EXPECT_EQ(!cell->progressBar()->isHidden(), c.bar);
        EXPECT_EQ(!cell->progressBackground()->isHidden(), c.bar);
        EXPECT_EQ(!cell->progressionBubbleContainer()->isHidden(), c.bar);
        EXPECT_EQ(cell->textNeedsRearrangement(), !c.bar);
        EXPECT_EQ(cell->gamerScoreLabel()->text(), "25");
        if (c.bar) {
            const CGRect track = cell->progressBackground()->frame(), bar = cell->progressBar()->frame();
            // The bar is the track's width times the percent: at 42.5 percent a track 200 points
            // wide would give a bar of 85.
            EXPECT_FLOAT_EQ(bar.size.width, static_cast<float>(track.size.width * c.percent / 100));
            EXPECT_EQ(cell->progressAmountBubbleLabel()->text(), c.bubble);
            const CGRect bubble = cell->progressionBubbleContainer()->frame();
            // The bubble is centred on the right end of the bar, so it moves along with the
            // progress.
            EXPECT_FLOAT_EQ(bubble.origin.x + bubble.size.width / 2, bar.origin.x + bar.size.width);
            EXPECT_FLOAT_EQ(cell->titleLabel()->frame().origin.y, 5);
        } else {
            // Without a bar the texts move up to the icon's top.
            EXPECT_FLOAT_EQ(cell->titleLabel()->frame().origin.y, cell->unlockedIcon()->frame().origin.y);
            EXPECT_FLOAT_EQ(cell->descriptionLabel()->frame().origin.y,
                            cell->titleLabel()->frame().origin.y + cell->titleLabel()->frame().size.height);
        }
        // The list's rows take no taps: the gamer score shows, not the arrow.
        EXPECT_FALSE(cell->gamerScoreContainer()->isHidden());
        EXPECT_TRUE(cell->disclosureIcon()->isHidden());
    }
}

// The compare row: a secret achievement reads "Secret" until the player unlocks it.
TEST_F(AchievementList, CompareRowsHideASecretUntilThePlayerUnlocksIt) {
    NSAutoreleasePool pool;
    struct Case {
        const char* what;
        double percent;
        const char* comparedTo;
        const char* title;
        bool secondColumn;
    };
    // Unlike the progression row, 30 percent is not enough here to reveal the title. The last case
    // compares player 77 with himself, which leaves out the second column just as an empty id
    // does.
    const Case cases[] = {
        {"secret with progress", 30, "2", "Secret", true},
        {"secret unlocked", 100, "2", "Nest", true},
        {"no comparison", 30, "", "Secret", false},
        {"compared to the player", 30, "77", "Secret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* cell = dynamic_cast<OFAchievementCompareListCell*>(
            OFControllerLoaderObjC::loader()->loadCell("AchievementCompareList"));
        ASSERT_TRUE(cell);
        cell->changeResource(achievement("Nest", c.percent, true, c.comparedTo));
        EXPECT_EQ(cell->titleLabel()->text(), c.title);
        // Either container counts, since the column shows a lock or a score depending on whether
        // the achievement is unlocked.
        EXPECT_EQ(!cell->secondIconContainer()->isHidden() || !cell->secondGamerScoreContainer()->isHidden(),
                  c.secondColumn);
        // The row's height comes from the icon: its bottom edge plus 12 points. An icon at y 8
        // that is 40 high would give a row of 60.
        EXPECT_FLOAT_EQ(cell->frame().size.height,
                        cell->achievementIcon()->frame().origin.y + cell->achievementIcon()->frame().size.height + 12);
    }
}
