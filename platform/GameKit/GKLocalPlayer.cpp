#include "GKLocalPlayer.h"

#include "GKGameCenterStandIn.h"

NS_IMPLEMENT_CLASS(GKLocalPlayer, NSObject)

bool GKLocalPlayer::isGameCenterAvailable() { return GKGameCenterStandIn::isAvailable(); }

GKLocalPlayer* GKLocalPlayer::localPlayer() {
    // Made on the first call and not released here, so callers share one object.
    static GKLocalPlayer* player = NSMake<GKLocalPlayer>([](GKLocalPlayer* p) { return p->init(); });
    return player;
}

bool GKLocalPlayer::isAuthenticated() const { return GKGameCenterStandIn::isAuthenticated(); }

void GKLocalPlayer::authenticateWithCompletionHandler(const std::function<void(const std::string& error)>& handler) {
    if (!handler) return;
    std::string error;
    // Absence is tested first, so that it is not reported as a missing sign-in.
    if (!GKGameCenterStandIn::isAvailable()) error = kUnavailableError;
    else if (!GKGameCenterStandIn::isAuthenticated()) error = GKGameCenterStandIn::kNotAuthenticatedError;
    GKGameCenterStandIn::complete([handler, error] { handler(error); });
}

void GKLocalPlayer::loadFriendsWithCompletionHandler(
    const std::function<void(const std::vector<std::string>& friends, const std::string& error)>& handler) {
    if (!handler) return;
    std::string error;
    std::vector<std::string> friends = GKGameCenterStandIn::friends(&error);
    GKGameCenterStandIn::complete([handler, friends, error] { handler(friends, error); });
}
