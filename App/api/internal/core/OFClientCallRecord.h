#pragma once
// A log of the game's calls into the client that run for real (a score set,
// an achievement updated), each also written to the log as
// "VuzoVedev call: SELECTOR (ARGUMENTS)", so that the game's tests can see
// what the game asked for.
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
