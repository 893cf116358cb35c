#pragma once
// The Game Center player of the device. Game Center does not exist on this
// platform: it is never available, never authenticated, and asking to
// authenticate answers at once with "Game Center is unavailable".
#include <functional>
#include <string>

#include "Foundation/NSObject.h"

class GKLocalPlayer : public NSObject {
    NS_CLASS(GKLocalPlayer, NSObject)

    static constexpr const char* kUnavailableError = "Game Center is unavailable";

    // Whether the system offers Game Center at all.
    static bool isGameCenterAvailable() { return false; }
    static GKLocalPlayer* localPlayer();

    bool isAuthenticated() const { return false; }
    void authenticateWithCompletionHandler(const std::function<void(const std::string& error)>& handler);
};
