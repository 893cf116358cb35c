#pragma once
// Watches the internet connection and keeps each watched target's `online`
// flag: reachable and no connection required. Made on first use; the news
// feed asks it before each download.
#include <string>

#include "Foundation/NSNotification.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "GameEngineReachability.h"

class GameEngineReachabilityManager : public NSObject {
    NS_CLASS(GameEngineReachabilityManager, NSObject)

    static GameEngineReachabilityManager* Instance();
    bool init() override;
    ~GameEngineReachabilityManager() override;

    void reachabilityChanged(NSNotification* notification);
    void updateReachabilityStatusFor(GameEngineReachability* reachability);
    bool isInternetReachable() const;
    // A new target for the host, watched and with its flag set (autoreleased;
    // the caller keeps it). nullptr for an empty host name.
    GameEngineReachability* addHostObserver(const std::string& host);

    GameEngineReachability* reachabilityInternet() const { return reachabilityInternet_.get(); }
    void setReachabilityInternet(GameEngineReachability* r) { reachabilityInternet_ = r; }

private:
    Ref<GameEngineReachability> reachabilityInternet_;
};
