#include "GKLocalPlayer.h"

NS_IMPLEMENT_CLASS(GKLocalPlayer, NSObject)

GKLocalPlayer* GKLocalPlayer::localPlayer() {
    static GKLocalPlayer* player = NSMake<GKLocalPlayer>([](GKLocalPlayer* p) { return p->init(); });
    return player;
}

void GKLocalPlayer::authenticateWithCompletionHandler(const std::function<void(const std::string& error)>& handler) {
    if (handler) handler(kUnavailableError);
}
