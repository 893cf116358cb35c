#pragma once
// INTERIM: the client core's services (start-up, achievements, high scores,
// approval, dashboards) are not built yet. Until they are, their entry points
// (VuzoVedev, OFAchievementService, OFHighScoreService) record every call here
// and log it, so that the game's side can be checked; the client core
// replaces the recording behind the same declarations.
#include <string>
#include <vector>

class OFClientCallRecord {
public:
    struct Call {
        std::string selector;                // "updateAchievement:andPercentComplete:andShowNotification:"
        std::vector<std::string> arguments;  // each as text: strings as given, numbers in C notation
    };
    // Main thread only, as the callers are.
    static void record(const std::string& selector, std::vector<std::string> arguments);
    static const std::vector<Call>& calls();
    static void clear();
};
