// What the client calls of parts that do not exist yet (the dashboard): the
// dashboard launchers are recorded for the game's side to check.
#include "OFClientCallRecord.h"
#include "OFLogging.h"
#include "VuzoVedev.h"

void VuzoVedev::launchDashboard() { OFClientCallRecord::record("launchDashboard", {}); }

void VuzoVedev::launchDashboardWithHighscorePage(const std::string& leaderboardId) {
    OFClientCallRecord::record("launchDashboardWithHighscorePage:", {leaderboardId});
}

void VuzoVedev::launchDashboardWithListLeaderboardsPage() {
    OFClientCallRecord::record("launchDashboardWithListLeaderboardsPage", {});
}

void VuzoVedev::launchDashboardWithAchievementsPage() {
    OFClientCallRecord::record("launchDashboardWithAchievementsPage", {});
}
