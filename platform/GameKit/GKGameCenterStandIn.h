#pragma once
// What stands for Game Center on this platform. By default it is absent:
// not available, nobody signed in, every report failing with "Game Center
// is unavailable". A test may make it available, sign the player in, give
// it friends and leaderboard scores, make reports fail, hold completions
// until it releases them, and read what was reported.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class GKGameCenterStandIn : public NSObject {
    NS_CLASS(GKGameCenterStandIn, NSObject)

    static constexpr const char* kUnavailableError = "Game Center is unavailable";
    static constexpr const char* kNotAuthenticatedError = "The player is not signed in to Game Center";

    struct Reported {
        std::string identifier;  // category of a score, identifier of an achievement
        int64_t value = 0;       // the score
        double percent = 0;      // the achievement's progress
    };
    struct StoredScore {
        std::string playerID, formattedValue;
        int64_t value = 0;
        double date = 0;  // seconds since 1970
    };

    // Back to absent, with nothing held or recorded.
    static void reset();
    static void setAvailable(bool available);
    static bool isAvailable();
    static void setAuthenticated(bool authenticated);
    static bool isAuthenticated();
    // The friend list the player's friend query answers, or its error.
    static void setFriends(const std::vector<std::string>& playerIDs);
    static void setFriendsError(const std::string& error);
    // Every report fails with this error ("" : reports succeed).
    static void setReportError(const std::string& error);
    // Scores a leaderboard query of the category and time scope answers.
    static void setScores(const std::string& category, int timeScope, const std::vector<StoredScore>& scores);
    static void setLoadError(const std::string& error);

    // Completions wait for releaseHeld() instead of running at once.
    static void setHoldCompletions(bool hold);
    static std::size_t heldCount();
    // Runs the held completions in the order they came; answers how many.
    static std::size_t releaseHeld();

    static std::vector<Reported> reportedScores();
    static std::vector<Reported> reportedAchievements();

    // --- for the GameKit classes -------------------------------------------------
    static void complete(std::function<void()> completion);
    // The error a report meets now ("" when it goes through).
    static std::string reportOutcome();
    static void recordScore(const Reported& r);
    static void recordAchievement(const Reported& r);
    static std::vector<std::string> friends(std::string* error);
    static std::vector<StoredScore> scores(const std::string& category, int timeScope, std::string* error);
};
