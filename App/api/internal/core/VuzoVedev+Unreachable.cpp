// What the start-up and the life-cycle handlers call of parts of the client
// that do not exist yet (the approval and bootstrap flow, Game Center, the
// dashboard): the client behaves as one that cannot reach them. Each call is
// logged at level 100 and does nothing else; the approval screen and the
// dashboard launchers are recorded for the game's side to check.
#include "OFClientCallRecord.h"
#include "OFLogging.h"
#include "VuzoVedev.h"

void VuzoVedev::doBootstrapAsUserId(const std::string& userId, OFInvocation*, OFInvocation*) {
    OFLog(kOFLogRankDiagnostic, "VuzoVedev: no bootstrap for user %s: the client cannot reach its server yet", userId);
}

void VuzoVedev::releaseGameCenter() {
    OFLog(kOFLogRankDiagnostic, "VuzoVedev: no Game Center to release");
}

void VuzoVedev::reachabilityChangedFrom(int oldStatus, int newStatus) {
    OFLog(kOFLogRankDiagnostic, "VuzoVedev: reachability changed from %d to %d; no login flow to resume", oldStatus,
          newStatus);
}

bool VuzoVedev::isSuccessfullyBootstrapped() {
    VuzoVedev* instance = sharedInstance();
    return instance && instance->mSuccessfullyBootstrapped;
}

void VuzoVedev::setSuccessfullyBootstrapped(bool value) {
    if (VuzoVedev* instance = sharedInstance()) instance->mSuccessfullyBootstrapped = value;
}

bool VuzoVedev::isOnline() { return isSuccessfullyBootstrapped(); }

void VuzoVedev::presentUserRivorApprovalModalInvocation(OFInvocation* approved, OFInvocation* denied) {
    OFClientCallRecord::record("presentUserRivorApprovalModalInvocation:deniedInvocation:",
                               {approved ? "invocation" : "nil", denied ? "invocation" : "nil"});
}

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
