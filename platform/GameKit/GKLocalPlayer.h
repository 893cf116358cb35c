#pragma once
// The Game Center player of the device. Game Center does not exist on this
// platform: unless a test makes its stand-in available (GKGameCenterStandIn),
// it is never available, never authenticated, and asking to authenticate
// answers at once with "Game Center is unavailable".
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class GKLocalPlayer : public NSObject {
    NS_CLASS(GKLocalPlayer, NSObject)

    static constexpr const char* kUnavailableError = "Game Center is unavailable";

    // Whether the system offers Game Center at all.
    static bool isGameCenterAvailable();
    static GKLocalPlayer* localPlayer();

    bool isAuthenticated() const;
    // The handler receives "" once the player is signed in, else the error.
    void authenticateWithCompletionHandler(const std::function<void(const std::string& error)>& handler);
    // The friends' player ids, or the error ("" on success).
    void loadFriendsWithCompletionHandler(
        const std::function<void(const std::vector<std::string>& friends, const std::string& error)>& handler);
};
