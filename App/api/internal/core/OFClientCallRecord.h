#pragma once
// A log of selected client calls, each also written to the log as
// "VuzoVedev (interim): SELECTOR (ARGUMENTS)". Two kinds of caller use it:
// - the game's entry points that run for real (a score set, an achievement
//   updated) record what the game asked for, so that the game's tests can see
//   it;
// - the stand-ins for screens not built yet (the approval prompt when no
//   screen is registered for it, the "DoBootstrap" confirmation, the
//   challenge screens, the invite and social post modals, the dispatcher's
//   web view and game page) record that they were asked for instead of
//   opening anything.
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
