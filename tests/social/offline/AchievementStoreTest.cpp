// Achievement progress in the offline store: it only rises, the gamerscore
// is added once, the server's records settle rows (but not its "invalid"
// answers), and progress from before the first login is adopted.
#include <gtest/gtest.h>

#include "Foundation/NSDate.h"
#include "OfflineStoreFixture.h"
#include "OFAchievement.h"
#include "OFAchievementService.h"
#include "OFUnlockedAchievement.h"

namespace {
// Builds a definition whose version range, "0000.00.00" to "9999.99.99", spans any ordinary
// version, so a test that wants one filtered out must narrow the range itself. The default of 0
// percent stands for a definition on which the server lists no progress.
OFAchievement* storeDefinition(const std::string& id, unsigned gamerscore, double percent = 0) {
    OFAchievement* a = NSCreate<OFAchievement>();
    a->setResourceId(id);
    a->title = "title " + id;
    a->gamerscore = gamerscore;
    a->percentComplete = percent;
    a->startVersion = "0000.00.00";
    a->endVersion = "9999.99.99";
    return a;
}
}  // namespace

class AchievementStore : public OfflineStoreFixture {
protected:
    // True when exactly one row of this player and achievement has no sync date. False therefore
    // means either settled or absent. Both ids go into the SQL unquoted, so they must be numeric
    // text.
    static bool pending(const std::string& id, const std::string& user) {
        return count("SELECT COUNT(*) AS n FROM unlocked_achievements WHERE achievement_definition_id = " + id +
                     " AND user_id = " + user + " AND server_sync_at IS NULL") == 1;
    }
};

TEST_F(AchievementStore, ProgressOnlyRisesAndTheGamerscoreIsAddedOnce) {
    NSMutableArray* defs = NSMutableArray::array();
    defs->addObject(storeDefinition("501", 10));
    ASSERT_TRUE(OFAchievementService::synchAchievementsList(defs, {}));
    // The player starts with a gamerscore of 5, so the 10 points of 501 show up as 15 when added
    // once and as 25 when added twice.
    signIn("7", 5);

    // The steps run in order on one row, each starting from what the one before left. 30 and the
    // second 50 are not above the stored 50 and are refused; 100 raises the row and brings 5 + 10
    // = 15; the repeated 100 changes nothing.
    struct Step {
        double percent;
        bool written;
        double stored;
        int gamerscore;
    } steps[] = {
        {50, true, 50, 5}, {30, false, 50, 5}, {50, false, 50, 5}, {100, true, 100, 15}, {100, false, 100, 15},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(OFAchievementService::localUpdateAchievement("501", "7", s.percent), s.written) << s.percent;
        EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("501", "7"), s.stored) << s.percent;
        EXPECT_EQ(VuzoVedev::localUser()->gamerScore(), s.gamerscore) << s.percent;
        // Holds after refused updates too: a refusal must not settle the row that still waits for
        // the server.
        EXPECT_TRUE(pending("501", "7"));
    }
    EXPECT_FALSE(OFAchievementService::localUpdateAchievement("", "7", 10));
    EXPECT_FALSE(OFAchievementService::localUpdateAchievement("502", "", 10)) << "no user: not written";
}

TEST_F(AchievementStore, TheServersAnswersSettleRowsExceptInvalidOnes) {
    signIn("7");
    OFAchievementService::localUpdateAchievement("601", "7", 100);
    OFAchievementService::localUpdateAchievement("602", "7", 100);
    NSMutableArray* page = NSMutableArray::array();
    for (const char* id : {"601", "602"}) {
        OFUnlockedAchievement* u = NSCreate<OFUnlockedAchievement>();
        u->setAchievement(storeDefinition(id, 10));
        u->percentComplete = 100;
        // The two answers differ in nothing but this result, so it alone decides which row stays
        // pending.
        if (std::string(id) == "602") u->setResult("invalid");
        page->addObject(u);
    }
    OFAchievementService::syncOfflineAchievements(page);
    EXPECT_FALSE(pending("601", "7"));
    EXPECT_TRUE(pending("602", "7")) << "an invalid answer is sent again at the next login";
    // The collection must agree with the rows: 601 was settled by the answer and drops out, 602 is
    // still listed.
    const auto left = OFAchievementService::collectPendingAchievements("7");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].achievementId, "602");
}

TEST_F(AchievementStore, TheBootstrapsProgressOverwritesAHigherPendingValue) {
    OFAchievementService::localUpdateAchievement("701", "7", 80);
    OFAchievementService::localUpdateAchievement("702", "7", 60);
    NSMutableArray* defs = NSMutableArray::array();
    // 701 reports 40 against a local 80, while 702 reports 0 against a local 60. The pair
    // separates real progress from the server, which wins even when lower, from none at all.
    defs->addObject(storeDefinition("701", 10, 40));
    defs->addObject(storeDefinition("702", 10, 0));
    ASSERT_TRUE(OFAchievementService::synchAchievementsList(defs, "7"));
    // Here the stored value goes down, which localUpdateAchievement refuses to do. The row now
    // holds what the server holds, so it is no longer pending.
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("701", "7"), 40);
    EXPECT_FALSE(pending("701", "7"));
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("702", "7"), 60) << "no progress listed: left alone";
    EXPECT_TRUE(pending("702", "7"));
    // The sync must also record its own time for the player; the start of the epoch would mean
    // that no date was kept.
    EXPECT_NE(OFAchievementService::getLastSyncDateForUserId("7"), "1970-01-01 00:00:00");
}

TEST_F(AchievementStore, ProgressBeforeTheFirstLoginIsAdoptedKeepingTheHigherValue) {
    // The three ids cover the cases of a merge: 801 exists under "0" alone, 802 is higher under
    // "7" (70 against 30), and 803 is higher under "0" (90 against 20).
    OFAchievementService::localUpdateAchievement("801", "0", 100);
    OFAchievementService::localUpdateAchievement("802", "0", 30);
    OFAchievementService::localUpdateAchievement("802", "7", 70);
    OFAchievementService::localUpdateAchievement("803", "0", 90);
    OFAchievementService::localUpdateAchievement("803", "7", 20);
    // No sign-in takes place in this test, so collecting for "7" is expected to do the adopting as
    // well as the listing.
    const auto pendingList = OFAchievementService::collectPendingAchievements("7");
    std::map<std::string, double> got;
    for (const auto& p : pendingList) got[p.achievementId] = p.percentComplete;
    EXPECT_EQ(got, (std::map<std::string, double>{{"801", 100}, {"802", 70}, {"803", 90}}));
    // Merged rows must leave "0" just like moved ones, or the same progress would remain there a
    // second time.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM unlocked_achievements WHERE user_id = 0"), 0);
}

TEST_F(AchievementStore, LocalListsReadDefinitionsWithTheLastPlayersProgress) {
    NSMutableArray* defs = NSMutableArray::array();
    OFAchievement* hidden = storeDefinition("902", 5);
    // A start version far above the running one keeps 902 out of the local list although it is
    // stored.
    hidden->startVersion = "9000.00.00";
    defs->addObject(storeDefinition("901", 5));
    defs->addObject(hidden);
    ASSERT_TRUE(OFAchievementService::synchAchievementsList(defs, {}));
    signIn("7");
    OFAchievementService::localUpdateAchievement("901", "7", 100);
    // The call takes no user id, so the sign-in above is what ties the list to the progress of
    // "7".
    NSArray* list = OFAchievementService::getAchievementsLocal();
    // Without this flag an empty list would pass, since the checks in the loop would not run.
    bool found901 = false;
    for (unsigned i = 0; i < list->count(); ++i) {
        auto* a = static_cast<OFAchievement*>(list->objectAtIndex(i));
        EXPECT_NE(a->resourceId(), "902") << "not in this version";
        if (a->resourceId() == "901") {
            found901 = true;
            EXPECT_DOUBLE_EQ(a->percentComplete, 100);
            EXPECT_NE(a->unlockDate.get(), nullptr);
        }
    }
    EXPECT_TRUE(found901);
    EXPECT_TRUE(OFAchievementService::hasAchievements());
    ASSERT_NE(OFAchievementService::getAchievement("902"), nullptr) << "one by id regardless of version";
}
