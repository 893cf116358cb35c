// The random player's score check (scripts/random-play --check-scores) on a
// run's folder made here: the game's log lines as the game writes them, the
// server's store written by the loopback server's own class (real SQLite),
// and the server log's posted scores. The check holds the server to what it
// keeps: each player's best on each board, whatever the player logged below
// it on the way, and a score logged before any login goes to the player who
// logs in next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SocialTestServer.h"
#include "TestPaths.h"

namespace {

struct ScoreCheckLogged {
    std::string player, board;
    long long score;
};

struct ScoreCheckCase {
    const char* name;
    std::vector<ScoreCheckLogged> logged;             // in the game's log, in order
    std::vector<SocialTestServer::Score> kept;        // in the server's store
    std::vector<std::pair<std::string, long long>> posted;  // (board, score) as the server log prints them
    std::string failure;                              // the kind expected, "" for none
};

const char* const kCheckedBoard = "741557";
const char* const kOtherBoard = "741567";

TEST(RandomPlayScoreCheck, HoldsTheServerToEachPlayersBestOnEachBoard) {
    const std::vector<ScoreCheckCase> cases = {
        {"a lower score bettered before it was sent is not owed",
         {{"1001", kCheckedBoard, 100}, {"1001", kCheckedBoard, 250}},
         {{"1001", kCheckedBoard, 250, ""}},
         {{kCheckedBoard, 250}},
         ""},
        {"both sent, both kept",
         {{"1001", kCheckedBoard, 100}, {"1001", kCheckedBoard, 250}},
         {{"1001", kCheckedBoard, 100, ""}, {"1001", kCheckedBoard, 250, ""}},
         {{kCheckedBoard, 100}, {kCheckedBoard, 250}},
         ""},
        {"the best lost while a lower one arrived",
         {{"1001", kCheckedBoard, 100}, {"1001", kCheckedBoard, 250}},
         {{"1001", kCheckedBoard, 100, ""}},
         {{kCheckedBoard, 100}},
         "score-lost"},
        {"another player's lower score on the same board lost",
         {{"1001", kCheckedBoard, 300}, {"1002", kCheckedBoard, 50}},
         {{"1001", kCheckedBoard, 300, ""}},
         {{kCheckedBoard, 300}},
         "score-lost"},
        {"an equal score of someone else does not stand for the player's",
         {{"1001", kCheckedBoard, 120}},
         {{"7", kCheckedBoard, 120, ""}},
         {},
         "score-lost"},
        {"a score logged before any login goes to the player who logs in next",
         {{"0", kCheckedBoard, 80}, {"1003", kOtherBoard, 40}},
         {{"1003", kCheckedBoard, 80, ""}, {"1003", kOtherBoard, 40, ""}},
         {{kCheckedBoard, 80}, {kOtherBoard, 40}},
         ""},
        {"and is owed by that player",
         {{"0", kCheckedBoard, 80}, {"1003", kOtherBoard, 40}},
         {{"1003", kOtherBoard, 40, ""}},
         {{kOtherBoard, 40}},
         "score-lost"},
        {"one score posted twice",
         {{"1001", kCheckedBoard, 100}},
         {{"1001", kCheckedBoard, 100, ""}},
         {{kCheckedBoard, 100}, {kCheckedBoard, 100}},
         "score-twice"},
    };
    for (const ScoreCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir run;
        std::filesystem::create_directories(run.file("social"));
        {
            SocialTestServer::Options options;
            options.databasePath = run.file("social/social-server.sqlite");
            SocialTestServer server(options);
            for (const char* board : {kCheckedBoard, kOtherBoard}) server.defineLeaderboard({board, "Distance", true});
            for (const auto& s : c.kept) server.addScore(s);
        }
        {
            std::ofstream game(run.file("game.log"));
            for (const auto& l : c.logged)
                game << "OFHighScoreService: high score " << l.score << " recorded for leaderboard " << l.board
                     << " by player " << l.player << "\n";
            std::ofstream log(run.file("server.log"));
            for (const auto& [board, score] : c.posted)
                log << "POST /client_applications/@me/high_scores.xml -> 200 verified (rfc5849)\n"
                    << "scores: high_scores[][leaderboard_id]=" << board << " high_scores[][score]=" << score << "\n";
        }
        ChildProcess check({"/bin/bash", std::string(BIRD_SOURCE_DIR) + "/scripts/random-play", "--server",
                            SOCIAL_SERVER_PATH, "--check-scores", run.path()});
        ASSERT_TRUE(check.wait(60));
        if (c.failure.empty()) {
            EXPECT_EQ(check.status(), 0) << check.out() << check.err();
            EXPECT_EQ(check.out(), "") << check.err();
        } else {
            EXPECT_EQ(check.status(), 1) << check.out() << check.err();
            // One failure line, of the kind expected.
            EXPECT_EQ(check.out().rfind(c.failure + " ", 0), 0u) << check.out() << check.err();
            EXPECT_EQ(check.out().find('\n'), check.out().size() - 1) << check.out();
        }
    }
}

}  // namespace
