// The Game Center bridge on a platform without Game Center: it is never in
// use, mapping lookups follow the mapping file, and Game Center scores merge
// into network pages by value with ties to the network.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "GameKit/GKLocalPlayer.h"
#include "GameKit/GKScore.h"
#include "OFHighScore.h"
#include "OFPaginatedSeries.h"
#include "VuzoVedevGameCenter.h"

namespace {
// The id is derived from the value, so 1000 gives "n1000". To make a score count as one that Game
// Center also holds, a case passes the same number as gameCenterSeconds here and as the date of
// gc().
OFHighScore* bridgeNetwork(int64_t value, unsigned gameCenterSeconds = 0) {
    OFHighScore* s = NSMakeAutoreleased<OFHighScore>([&](OFHighScore* o) { return o->initForSubmissionWithScore(value); });
    s->setResourceId("n" + std::to_string(value));
    s->gameCenterSeconds = gameCenterSeconds;
    return s;
}
// The player id is built from the value as well, so 900 gives "G:900".
GKScore* gc(int64_t value, double date) {
    GKScore* s = GKScore::scoreWithCategory("cat");
    s->setValue(value);
    s->setDate(date);
    s->setPlayerID("G:" + std::to_string(value));
    return s;
}
// "n1000/1 g900/2 ..." of the merged page: origin, value, rank.
std::string describe(OFPaginatedSeries* page) {
    // The page must not be null and must hold OFHighScore objects, since the cast is unchecked. An
    // entry with an empty gameCenterId prints as "n" and any other as "g", which shows where each
    // merged score came from.
    std::string out;
    for (unsigned i = 0; i < page->count(); ++i) {
        auto* s = static_cast<OFHighScore*>(page->objectAtIndex(i));
        out += (out.empty() ? "" : " ") + std::string(s->gameCenterId.empty() ? "n" : "g") + std::to_string(s->score) +
               "/" + std::to_string(s->rank);
    }
    return out;
}
}  // namespace

TEST(GameCenterBridge, GameCenterIsNeverInUseHere) {
    NSAutoreleasePool pool;
    EXPECT_FALSE(GKLocalPlayer::isGameCenterAvailable());
    EXPECT_FALSE(VuzoVedevGameCenter::isUsingGameCenter());
    EXPECT_FALSE(VuzoVedevGameCenter::isLoggedIntoGameCenter());
    std::string error;
    // The next line reads the error without running a loop, so the handler has to be called before
    // this call returns.
    GKLocalPlayer::localPlayer()->authenticateWithCompletionHandler([&](const std::string& e) { error = e; });
    EXPECT_EQ(error, "Game Center is unavailable");
    // Cleared so that the message of the authentication attempt cannot satisfy the check on the
    // score report.
    error.clear();
    gc(1, 1)->reportScoreWithCompletionHandler([&](const std::string& e) { error = e; });
    EXPECT_FALSE(error.empty()) << "a report never succeeds silently";
}

TEST(GameCenterBridge, TheMappingFileDecidesWhatIsMirrored) {
    NSAutoreleasePool pool;
    VuzoVedevGameCenter::setMappings(nullptr);
    // The game's own file maps its cave boards and achievements.
    NSDictionary* bundle = nullptr;
    {
        // The file is read from the source tree, so the ids checked below are those the game ships
        // and must be changed together with it.
        VuzoVedevGameCenter::setMappings(NSDictionary::dictionaryWithContentsOfFile(
            std::string(BIRD_SOURCE_DIR) + "/resources/OFGameCenter.plist"));
        bundle = VuzoVedevGameCenter::mappings();
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(VuzoVedevGameCenter::getGameCenterLeaderboardCategory("834956"), "com.studio.BirdGame.caveVeryEasy");
        EXPECT_EQ(VuzoVedevGameCenter::getGameCenterAchievementId("974032"), "com.studio.BirdGame.firstFlight");
        // An id without a mapping gives an empty string, which callers can take as "not mirrored".
        EXPECT_EQ(VuzoVedevGameCenter::getGameCenterLeaderboardCategory("1"), "");
    }
    // A file without the two keys mirrors nothing.
    NSMutableDictionary* bare = NSMutableDictionary::dictionary();
    // The dictionary is not empty but has an unrelated key, so both lookups have to cope with
    // their own key being absent from a mapping that is set.
    bare->setObject(NSString::stringWithString("x"), "Other");
    VuzoVedevGameCenter::setMappings(bare);
    EXPECT_EQ(VuzoVedevGameCenter::getGameCenterLeaderboardCategory("834956"), "");
    EXPECT_EQ(VuzoVedevGameCenter::getGameCenterAchievementId("974032"), "");
    VuzoVedevGameCenter::setMappings(nullptr);
    EXPECT_EQ(VuzoVedevGameCenter::getGameCenterAchievementId("974032"), "");
}

TEST(GameCenterBridge, GameCenterScoresMergeIntoNetworkPages) {
    NSAutoreleasePool pool;
    // Scores are made while the table is built and are autoreleased, so the pool above has to live
    // as long as the loop. In the second case network 1000 and Game Center 1000 share second 77
    // and become one entry; 700 then takes rank 3, where counting both would have given it rank 4.
    // The third case shares the second but not the value, so both scores stay.
    struct Case {
        const char* name;
        std::vector<OFHighScore*> page;
        std::vector<GKScore*> gameCenter;
        bool descending;
        const char* expected;
    } cases[] = {
        {"900 between 1000 and 800",
         {bridgeNetwork(1000), bridgeNetwork(800)},
         {gc(900, 50)},
         true,
         "n1000/1 g900/2 n800/3"},
        {"the same submission counts once",
         {bridgeNetwork(1000, 77), bridgeNetwork(800)},
         {gc(1000, 77), gc(700, 78)},
         true,
         "n1000/1 n800/2 g700/3"},
        {"same date, other value: both stay", {bridgeNetwork(1000, 77)}, {gc(999, 77)}, true, "n1000/1 g999/2"},
        {"an equal value goes to the network first", {bridgeNetwork(900, 1)}, {gc(900, 2)}, true, "n900/1 g900/2"},
        {"ascending: lower is better", {bridgeNetwork(30), bridgeNetwork(50)}, {gc(40, 9), gc(10, 8)}, false,
         "g10/1 n30/2 g40/3 n50/4"},
        {"no network page", {}, {gc(5, 1), gc(7, 2)}, true, "g7/1 g5/2"},
        {"nothing from Game Center", {bridgeNetwork(3)}, {}, true, "n3/1"},
    };
    for (const Case& c : cases) {
        NSMutableArray* objects = NSMutableArray::array();
        for (OFHighScore* s : c.page) objects->addObject(s);
        NSMutableArray* gcScores = NSMutableArray::array();
        for (GKScore* s : c.gameCenter) gcScores->addObject(s);
        // A case without network scores passes a null page instead of an empty series, so the
        // merge has to build its page from the Game Center scores alone: 5 and 7 descending give
        // "g7/1 g5/2".
        OFPaginatedSeries* page = c.page.empty() ? nullptr : OFPaginatedSeries::paginatedSeriesFromArray(objects);
        OFPaginatedSeries* merged = VuzoVedevGameCenter::combineGameCenterScores(gcScores, page, c.descending);
        EXPECT_EQ(describe(merged), c.expected) << c.name;
    }
    // The copies keep what the network said and leave the page untouched.
    OFHighScore* original = bridgeNetwork(1000);
    original->setDisplayText("1,000 m");
    NSMutableArray* one = NSMutableArray::array();
    one->addObject(original);
    // Null Game Center scores are accepted too, and the result is still a page of new objects, as
    // the pointer comparison below shows.
    OFPaginatedSeries* merged =
        VuzoVedevGameCenter::combineGameCenterScores(nullptr, OFPaginatedSeries::paginatedSeriesFromArray(one), true);
    auto* copy = static_cast<OFHighScore*>(merged->objectAtIndex(0));
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->displayText(), "1,000 m");
    EXPECT_EQ(copy->resourceId(), "n1000");
    // Ranks are written on the copies: the source score keeps its -1 while its copy is ranked 1.
    EXPECT_EQ(original->rank, -1);
    EXPECT_EQ(copy->rank, 1);
}
