// A score's whole road, with the game itself as the player's program: a run
// played while the server cannot be reached is kept in the offline store, the
// game is killed on its summary screen, and the next start (the player having
// approved the network before) logs in and hands the loopback server exactly
// what was recorded. A score whose answer was lost is sent again and still
// held once.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "ImageFixtures.h"
#include "RefusingPort.h"
#include "ScratchGameBundle.h"
#include "Foundation/NSDictionary.h"
#include "SocialTestServer.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// "Play", "Fly!", the tutorial's three taps, then one tap that starts the run
// and nothing after it: the bird falls and the summary screen follows.
const char* const kScoreRoadShortRun =
    "80 b 1 240 186\n82 e 1 240 186\n"
    "110 b 1 396 34\n112 e 1 396 34\n"
    "170 b 1 240 160\n172 e 1 240 160\n"
    "190 b 1 240 160\n192 e 1 240 160\n"
    "210 b 1 240 160\n212 e 1 240 160\n"
    "240 b 2 400 160\n242 e 2 400 160\n";

// The same start, then a flap held 9 of every 20 frames (about level flight)
// until frame 400, then a fall: a longer run than the one above.
std::string aLongerRun() {
    std::string script = std::string(kScoreRoadShortRun).substr(0, std::string(kScoreRoadShortRun).rfind("240 b"));
    for (int f = 240; f < 400; f += 20)
        script += std::to_string(f) + " b 2 400 160\n" + std::to_string(f + 9) + " e 2 400 160\n";
    return script;
}

// The game's first run unlocks this achievement.
const char* const kFirstRunAchievement = "974032";

// The leaderboard of each cave type, as the game's summary submits to.
std::string leaderboardForCaveType(int caveType) {
    static const char* const boards[] = {"834956", "741557", "741567", "741577"};
    return caveType >= 0 && caveType < 4 ? boards[caveType] : "";
}

bool scoreRoadWaitFor(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// What the game's offline store holds, read the way any SQLite reader would.
struct StoredScore {
    std::string userId, leaderboardId;
    int64_t score = 0;
    bool settled = false;
};
struct StoredAchievement {
    std::string userId, achievementId;
    double percent = 0;
    bool settled = false;
};
struct OfflineStore {
    bool readable = false;
    std::vector<StoredScore> scores;
    std::vector<StoredAchievement> achievements;
    bool allSettled() const {
        return readable && std::all_of(scores.begin(), scores.end(), [](const auto& s) { return s.settled; }) &&
               std::all_of(achievements.begin(), achievements.end(), [](const auto& a) { return a.settled; });
    }
};

std::string column(sqlite3_stmt* s, int i) {
    const unsigned char* text = sqlite3_column_text(s, i);
    return text ? reinterpret_cast<const char*>(text) : "";
}

OfflineStore readOfflineStore(const std::string& path) {
    OfflineStore store;
    if (!fs::exists(path)) return store;
    sqlite3* db = nullptr;
    // Opened for writing, never created: a game killed inside a transaction
    // leaves its journal behind, which only a writer may roll back (the next
    // start does the same); a read-only reader is refused the whole file.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return store;
    }
    sqlite3_busy_timeout(db, 2000);
    bool ok = true;
    auto each = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            ok = false;
            return;
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
        if (rc != SQLITE_DONE) ok = false;
        sqlite3_finalize(s);
    };
    each("SELECT user_id, leaderboard_id, score, server_sync_at IS NOT NULL FROM high_scores ORDER BY rowid",
         [&](sqlite3_stmt* s) {
             store.scores.push_back({column(s, 0), column(s, 1), sqlite3_column_int64(s, 2), sqlite3_column_int(s, 3) != 0});
         });
    each("SELECT user_id, achievement_definition_id, percent_complete, server_sync_at IS NOT NULL "
         "FROM unlocked_achievements ORDER BY rowid",
         [&](sqlite3_stmt* s) {
             store.achievements.push_back(
                 {column(s, 0), column(s, 1), sqlite3_column_double(s, 2), sqlite3_column_int(s, 3) != 0});
         });
    sqlite3_close(db);
    store.readable = ok;
    return store;
}

class ScoreRoad : public testing::Test {
protected:
    void SetUp() override {
        // The player approved the network on an earlier start: the answer is in the home.
        ScratchGameBundle::approveNetworkIn(home_);
        // The server knows the product by the key and secret the bundle carries.
        NSDictionary* deployment = NSDictionary::dictionaryWithContentsOfFile(
            (ScratchGameBundle::resources() / "Deployment.plist").string());
        ASSERT_NE(deployment, nullptr);
        serverOptions_.consumerKey = deployment->stringForKey("SocialProductKey");
        serverOptions_.consumerSecret = deployment->stringForKey("SocialProductSecret");
    }

    void pointClientAt(const std::string& serverUrl) { bundle_.pointClientAt(serverUrl); }

    std::unique_ptr<ChildProcess> startGame(const std::vector<std::string>& more) {
        std::vector<std::string> args = {BIRDGAME_PATH, "--headless", "--home", home_};
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<ChildProcess>(
            args, ChildOptions{.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", bundle_.environment()}});
    }

    std::string offlineStorePath() const { return home_ + "/Documents/rivor_offline"; }

    // One short run with the server down; the game is killed on the summary
    // screen once the store holds the score. Fills `distance_` and `board_`.
    void playOfflineAndKillOnTheSummary() {
        RefusingPort down;
        ASSERT_GT(down.port(), 0);
        pointClientAt(down.url());
        const std::string touches = scratch_.file("run.touches");
        std::ofstream(touches) << kScoreRoadShortRun;
        auto game = startGame({"--fixed-step", "--seed", "4242", "--frames", "100000", "--touches", touches});
        ASSERT_TRUE(game->waitForError("LrGame: the bird died", 180)) << game->err();
        ASSERT_TRUE(scoreRoadWaitFor([&] { return !readOfflineStore(offlineStorePath()).scores.empty(); }, 60))
            << "no score recorded\n" << game->err();
        game->signal(SIGKILL);
        ASSERT_TRUE(game->wait(10));
        ASSERT_TRUE(game->killedBySignal());

        const std::string log = game->err();
        std::smatch m;
        ASSERT_TRUE(std::regex_search(log, m, std::regex("run 1 started at frame [0-9]+ \\(cave type ([0-9]+)"))) << log;
        board_ = leaderboardForCaveType(std::stoi(m[1]));
        ASSERT_TRUE(std::regex_search(log, m, std::regex("steps of flight, ([0-9]+) m"))) << log;
        distance_ = std::stoll(m[1]);
        ASSERT_GT(distance_, 0);
        // The line a long run's score check reads: nobody logged in is player 0.
        EXPECT_NE(log.find("high score " + std::to_string(distance_) + " recorded for leaderboard " + board_ +
                           " by player 0"),
                  std::string::npos)
            << log;

        // Nobody has logged in yet: the rows wait under user 0 for the first player.
        const OfflineStore store = readOfflineStore(offlineStorePath());
        ASSERT_TRUE(store.readable);
        ASSERT_EQ(store.scores.size(), 1u);
        EXPECT_EQ(store.scores[0].userId, "0");
        EXPECT_EQ(store.scores[0].leaderboardId, board_);
        EXPECT_EQ(store.scores[0].score, distance_);
        EXPECT_FALSE(store.scores[0].settled);
        ASSERT_EQ(store.achievements.size(), 1u);
        EXPECT_EQ(store.achievements[0].userId, "0");
        EXPECT_EQ(store.achievements[0].achievementId, kFirstRunAchievement);
        EXPECT_EQ(store.achievements[0].percent, 100.0);
        EXPECT_FALSE(store.achievements[0].settled);
    }

    static std::vector<SocialTestServer::LoggedRequest> scorePosts(const SocialTestServer& server) {
        std::vector<SocialTestServer::LoggedRequest> posts;
        for (const auto& r : server.requestLog())
            if (r.method == "POST" && r.path.size() > 15 && r.path.compare(r.path.size() - 15, 15, "high_scores.xml") == 0)
                posts.push_back(r);
        return posts;
    }

    // Ends a game that runs on: asked to quit, it saves and leaves cleanly.
    static void quit(ChildProcess& game) {
        game.signal(SIGTERM);
        ASSERT_TRUE(game.wait(30)) << "still runs";
        EXPECT_EQ(game.status(), 0) << game.err();
    }

    ScratchDir scratch_;
    ScratchGameBundle bundle_{scratch_};
    std::string home_ = scratch_.file("home");
    SocialTestServer::Options serverOptions_;
    std::string board_;
    int64_t distance_ = 0;
};

TEST_F(ScoreRoad, ARunPlayedOfflineReachesTheServerAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(playOfflineAndKillOnTheSummary());

    SocialTestServer server(serverOptions_);
    pointClientAt(server.url());
    auto game = startGame({});
    const bool delivered = scoreRoadWaitFor(
        [&] {
            return !server.scores().empty() && !server.achievements().empty() &&
                   readOfflineStore(offlineStorePath()).allSettled();
        },
        120);
    ASSERT_NO_FATAL_FAILURE(quit(*game));
    ASSERT_TRUE(delivered) << game->err();

    // One player, made by the start-up's login for this device.
    const auto users = server.users();
    ASSERT_EQ(users.size(), 1u);
    const std::string player = users[0].id;
    EXPECT_FALSE(server.requestsTo("/bootstrap.xml").empty());

    const auto scores = server.scores();
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].userId, player);
    EXPECT_EQ(scores[0].leaderboardId, board_);
    EXPECT_EQ(scores[0].score, distance_);
    const auto achievements = server.achievements();
    ASSERT_EQ(achievements.size(), 1u);
    EXPECT_EQ(achievements[0].userId, player);
    EXPECT_EQ(achievements[0].achievementId, kFirstRunAchievement);
    EXPECT_EQ(achievements[0].percentComplete, 100.0);

    // The rows now belong to the player and are settled.
    const OfflineStore store = readOfflineStore(offlineStorePath());
    ASSERT_TRUE(store.readable);
    ASSERT_EQ(store.scores.size(), 1u);
    EXPECT_EQ(store.scores[0].userId, player);
    EXPECT_TRUE(store.scores[0].settled);
    ASSERT_EQ(store.achievements.size(), 1u);
    EXPECT_EQ(store.achievements[0].userId, player);
    EXPECT_TRUE(store.achievements[0].settled);

    // Everything was signed, the score with the token the server issued at the login.
    for (const auto& r : server.requestLog()) EXPECT_TRUE(r.verified) << r.method << " " << r.path << ": " << r.refusal;
    const auto posts = scorePosts(server);
    ASSERT_EQ(posts.size(), 1u);
    const auto issued = server.issuedTokens();
    EXPECT_TRUE(std::any_of(issued.begin(), issued.end(),
                            [&](const auto& t) { return t.token == posts[0].param("oauth_token"); }))
        << "signed with " << posts[0].param("oauth_token");
}

TEST_F(ScoreRoad, AScoreWhoseAnswerWasLostIsSentAgainAndHeldOnce) {
    ASSERT_NO_FATAL_FAILURE(playOfflineAndKillOnTheSummary());

    SocialTestServer server(serverOptions_);
    pointClientAt(server.url());
    // The server takes the score, then holds its answer (never let go); the game dies meanwhile.
    SocialTestServer::Fault heldAnswer;
    heldAnswer.hold = true;
    heldAnswer.times = 1;
    for (const char* path : {"/client_applications/@me/high_scores.xml", "/client_applications/%40me/high_scores.xml"})
        server.setFault(path, heldAnswer);
    {
        auto game = startGame({});
        const bool taken = scoreRoadWaitFor([&] { return !server.scores().empty(); }, 120);
        game->signal(SIGKILL);
        ASSERT_TRUE(game->wait(10));
        ASSERT_TRUE(taken) << game->err();
    }
    OfflineStore store = readOfflineStore(offlineStorePath());
    ASSERT_TRUE(store.readable);
    ASSERT_EQ(store.scores.size(), 1u);
    EXPECT_FALSE(store.scores[0].settled) << "no answer was read, so the score is still to be sent";

    server.clearFaults();
    auto game = startGame({});
    const bool resent = scoreRoadWaitFor([&] { return readOfflineStore(offlineStorePath()).allSettled(); }, 120);
    ASSERT_NO_FATAL_FAILURE(quit(*game));
    ASSERT_TRUE(resent) << game->err();

    // Sent twice, held once. The first post is logged only once answered,
    // which it never was: the log shows the second.
    const auto posts = scorePosts(server);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts.back().param("high_scores[][score]"), std::to_string(distance_));
    const auto scores = server.scores();
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].leaderboardId, board_);
    EXPECT_EQ(scores[0].score, distance_);
    ASSERT_EQ(server.users().size(), 1u) << "the second start logs the same player in";
    EXPECT_EQ(scores[0].userId, server.users()[0].id);
}

// The first start that reaches the server learns the game's id there but
// keeps the older file open, so a score the server refused that session
// waits in it; the next start opens the game's own file, moves what was
// pending into it, and sends the score after its login.
TEST_F(ScoreRoad, AScoreRefusedInTheFirstOnlineSessionIsSentByTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(playOfflineAndKillOnTheSummary());

    SocialTestServer server(serverOptions_);
    pointClientAt(server.url());
    // The bootstrap names the game, whose own file is then used from the next start on.
    SocialTestServer::BootstrapPlan named;
    named.fields = {{"client_application_id", "4242"}};
    server.setBootstrapPlan(named);
    SocialTestServer::Fault refused;
    refused.status = 404;
    for (const char* path : {"/client_applications/@me/high_scores.xml", "/client_applications/%40me/high_scores.xml"})
        server.setFault(path, refused);
    {
        auto game = startGame({});
        const bool tried = scoreRoadWaitFor(
            [&] {
                const auto posts = scorePosts(server);
                return !posts.empty() && posts.back().status == 404 && !server.achievements().empty();
            },
            120);
        ASSERT_NO_FATAL_FAILURE(quit(*game));
        ASSERT_TRUE(tried) << game->err();
    }
    ASSERT_EQ(server.users().size(), 1u);
    const std::string player = server.users()[0].id;
    OfflineStore older = readOfflineStore(offlineStorePath());
    ASSERT_EQ(older.scores.size(), 1u);
    EXPECT_EQ(older.scores[0].userId, player);
    EXPECT_FALSE(older.scores[0].settled) << "refused, so still to be sent";

    server.clearFaults();
    const std::size_t refusedPosts = scorePosts(server).size();
    auto game = startGame({});
    const std::string ownFile = home_ + "/Documents/rivor_offline_4242";
    const bool sent = scoreRoadWaitFor(
        [&] {
            const auto posts = scorePosts(server);
            if (posts.size() <= refusedPosts || posts.back().status != 200) return false;
            const OfflineStore own = readOfflineStore(ownFile);
            return own.scores.size() == 1 && own.allSettled();
        },
        120);
    ASSERT_NO_FATAL_FAILURE(quit(*game));
    ASSERT_TRUE(sent) << "the refused score was not sent again\n" << game->err();

    const auto posts = scorePosts(server);
    ASSERT_EQ(posts.size(), refusedPosts + 1);
    EXPECT_EQ(posts.back().param("high_scores[][leaderboard_id]"), board_);
    EXPECT_EQ(posts.back().param("high_scores[][score]"), std::to_string(distance_));
    EXPECT_TRUE(posts.back().verified) << posts.back().refusal;
    ASSERT_EQ(server.users().size(), 1u) << "the same player again";
    const OfflineStore own = readOfflineStore(ownFile);
    EXPECT_EQ(own.scores[0].userId, player);
    EXPECT_EQ(own.scores[0].leaderboardId, board_);
    EXPECT_EQ(own.scores[0].score, distance_);
}

// A player logged in while playing: each run's new best goes to the server
// and settles, and the first run's achievement is sent once only, not again
// at the next run.
TEST_F(ScoreRoad, ALoggedInPlayersBestsAreSentAndTheFirstRunsAchievementOnce) {
    SocialTestServer server(serverOptions_);
    pointClientAt(server.url());
    struct Run {
        std::string script;
        int64_t distance = 0;
        std::string board;
    } runs[] = {{kScoreRoadShortRun, 0, ""}, {aLongerRun(), 0, ""}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string touches = scratch_.file("run" + std::to_string(i) + ".touches");
        std::ofstream(touches) << runs[i].script;
        auto game = startGame({"--fixed-step", "--seed", "4242", "--frames", "100000", "--touches", touches});
        ASSERT_TRUE(game->waitForError("LrGame: the bird died", 180)) << game->err();
        std::smatch m;
        const std::string log = game->err();
        ASSERT_TRUE(std::regex_search(log, m, std::regex("steps of flight, ([0-9]+) m"))) << log;
        runs[i].distance = std::stoll(m[1]);
        ASSERT_TRUE(std::regex_search(log, m, std::regex("started at frame [0-9]+ \\(cave type ([0-9]+)"))) << log;
        runs[i].board = leaderboardForCaveType(std::stoi(m[1]));
        const bool sent = scoreRoadWaitFor(
            [&] {
                const OfflineStore store = readOfflineStore(offlineStorePath());
                return server.scores().size() == i + 1 && store.scores.size() == i + 1 && store.allSettled();
            },
            120);
        ASSERT_NO_FATAL_FAILURE(quit(*game));
        ASSERT_TRUE(sent) << game->err();
    }
    ASSERT_GT(runs[1].distance, runs[0].distance) << "the second run must be a new best";
    ASSERT_EQ(runs[1].board, runs[0].board);

    ASSERT_EQ(server.users().size(), 1u);
    const std::string player = server.users()[0].id;
    const auto scores = server.scores();
    ASSERT_EQ(scores.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(scores[i].userId, player);
        EXPECT_EQ(scores[i].leaderboardId, runs[i].board);
        EXPECT_EQ(scores[i].score, runs[i].distance);
    }
    std::size_t unlockPosts = 0;
    for (const auto& r : server.requestLog()) {
        EXPECT_TRUE(r.verified) << r.method << " " << r.path << ": " << r.refusal;
        if (r.method == "POST" && r.path.find("unlocked_achievements.xml") != std::string::npos) ++unlockPosts;
    }
    EXPECT_EQ(unlockPosts, 1u);
    const auto achievements = server.achievements();
    ASSERT_EQ(achievements.size(), 1u);
    EXPECT_EQ(achievements[0].achievementId, kFirstRunAchievement);
    EXPECT_EQ(achievements[0].userId, player);
}

// The summary's Scores button, after the run's score went to the server:
// the dashboard opens on "This Game" with the leaderboards and the cave's
// high scores pushed; the high scores ask the server for the All Time pages,
// friends and everyone, and show the run's score as the player's row. Two
// such runs, each with a server and a home of its own, end on the same
// picture: the views' animations follow the fixed step too, and the frames
// wait for the answers asked for (the second server answers the ticker's
// lines, which start scrolling when they come, a second and a half late).
TEST_F(ScoreRoad, TheSummarysScoresButtonOpensTheRunsHighScores) {
    // The short run ends at frame 275 and its summary is in well before the
    // tap at 540 on the Scores button (330, 66).
    const std::string touches = scratch_.file("scores.touches");
    std::ofstream(touches) << kScoreRoadShortRun << "540 b 3 330 66\n542 e 3 330 66\n";
    const int frames = 1500;

    struct Seen {
        std::string board, log, picture;
        int64_t distance = 0;
        std::vector<SocialTestServer::LoggedRequest> pages;
        std::vector<SocialTestServer::Score> scores;
    };
    auto playAndTapScores = [&](const std::string& name, Seen& seen, double tickerDelay) {
        SocialTestServer server(serverOptions_);
        if (tickerDelay > 0) server.setFault("/tickers.xml", {.delaySeconds = tickerDelay});
        for (const char* id : {"834956", "741557", "741567", "741577"}) server.defineLeaderboard({id, "Cave"});
        pointClientAt(server.url());
        const std::string home = scratch_.file(name);
        ScratchGameBundle::approveNetworkIn(home);
        seen.picture = scratch_.file(name + ".png");
        ChildProcess game({BIRDGAME_PATH, "--headless", "--home", home, "--fixed-step", "--seed", "4242", "--frames",
                           std::to_string(frames), "--touches", touches, "--screenshot", seen.picture},
                          ChildOptions{.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", bundle_.environment()}});
        ASSERT_TRUE(game.wait(180)) << "still runs\n" << game.err();
        EXPECT_EQ(game.status(), 0) << game.err();
        seen.log = game.err();
        std::smatch m;
        ASSERT_TRUE(std::regex_search(seen.log, m, std::regex("started at frame [0-9]+ \\(cave type ([0-9]+)")))
            << seen.log;
        seen.board = leaderboardForCaveType(std::stoi(m[1]));
        ASSERT_TRUE(std::regex_search(seen.log, m, std::regex("steps of flight, ([0-9]+) m"))) << seen.log;
        seen.distance = std::stoll(m[1]);
        for (const auto& r : server.requestLog())
            if (r.method == "GET" && r.path.find("/client_applications/") == 0 &&
                r.path.find("/high_scores.xml") != std::string::npos)
                seen.pages.push_back(r);
        seen.scores = server.scores();
    };

    Seen first, second;
    ASSERT_NO_FATAL_FAILURE(playAndTapScores("first", first, 0));
    ASSERT_NO_FATAL_FAILURE(playAndTapScores("second", second, 1.5));

    // The score the run submitted is on the server, then in the list as the
    // player's row: first of one, with the text the game gave it.
    ASSERT_EQ(first.scores.size(), 1u) << first.log;
    EXPECT_EQ(first.scores[0].leaderboardId, first.board);
    EXPECT_EQ(first.scores[0].score, first.distance);
    const std::string row = "the local player's row reads \"1. ";
    const std::size_t at = first.log.find(row);
    ASSERT_NE(at, std::string::npos) << first.log;
    const std::string line = first.log.substr(at, first.log.find('\n', at) - at);
    // The game's text for a distance: metres with thousands grouped ("1,289 m").
    std::string shown = std::to_string(first.distance);
    for (int i = static_cast<int>(shown.size()) - 3; i > 0; i -= 3) shown.insert(static_cast<std::size_t>(i), ",");
    EXPECT_NE(line.find("\" \"" + shown + " m\""), std::string::npos) << line;

    // Two page requests for the cave's board, friends only and everyone, both All Time.
    ASSERT_EQ(first.pages.size(), 2u) << first.log;
    EXPECT_NE(first.pages[0].param("friends_leaderboard") == "1", first.pages[1].param("friends_leaderboard") == "1");
    for (const auto& r : first.pages) {
        EXPECT_EQ(r.param("leaderboard_id"), first.board);
        EXPECT_FALSE(r.hasParam("interval"));
        EXPECT_TRUE(r.verified) << r.refusal;
    }
    EXPECT_EQ(second.pages.size(), 2u) << second.log;

    // The same run, the same last frame.
    png_image a, b;
    const auto one = fixtures::readPNGFileRGBA(first.picture, a), two = fixtures::readPNGFileRGBA(second.picture, b);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_TRUE(one == two) << "the two runs end on different pictures, at "
                            << fixtures::differingArea(one, two, a.width) << "\nfirst:\n"
                            << first.log << "\nsecond:\n"
                            << second.log;
}

}  // namespace
