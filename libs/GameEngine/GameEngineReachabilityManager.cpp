/*
 * Keeps the online flag of reachability targets up to date for the game. A single observer
 * receives the change notifications of all targets, and each one leads to a fresh reading of the
 * target that sent it. New targets are also read once directly, so their flag is valid before any
 * change arrives.
 */
#include "GameEngineReachabilityManager.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"

// The selector text must match the one init passes to addObserver.
NS_IMPLEMENT_CLASS(GameEngineReachabilityManager, NSObject,
    cls.method("reachabilityChanged:", &GameEngineReachabilityManager::reachabilityChanged);
)

namespace {
GameEngineReachabilityManager* g_reachabilityManager = nullptr;
}

GameEngineReachabilityManager* GameEngineReachabilityManager::Instance() {
    if (!g_reachabilityManager)
        g_reachabilityManager =
            NSMake<GameEngineReachabilityManager>([](GameEngineReachabilityManager* m) { return m->init(); });
    return g_reachabilityManager;
}

bool GameEngineReachabilityManager::init() {
    // The null object means no filtering by sender, so targets made by addHostObserver are covered
    // too.
    NSNotificationCenter::defaultCenter()->addObserver(this, sel("reachabilityChanged:"),
                                                       kNetworkReachabilityChangedNotification, nullptr);
    reachabilityInternet_ = GameEngineReachability::reachabilityForInternetConnection();
    if (reachabilityInternet_) {
        reachabilityInternet_->startNotifier();
        updateReachabilityStatusFor(reachabilityInternet_);
    }
    return true;
}

GameEngineReachabilityManager::~GameEngineReachabilityManager() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void GameEngineReachabilityManager::reachabilityChanged(NSNotification* notification) {
    if (auto* r = NSCast<GameEngineReachability>(notification ? notification->object() : nullptr))
        updateReachabilityStatusFor(r);
}

void GameEngineReachabilityManager::updateReachabilityStatusFor(GameEngineReachability* r) {
    if (!r) return;
    // Stricter than the status alone: Reachable with ConnectionRequired and ConnectionOnDemand has
    // status ReachableViaWiFi, yet is not online until the connection is up.
    r->setOnline(r->currentReachabilityStatus() != NotReachable && !r->connectionRequired());
    NSLog("GameEngineReachabilityManager: %@", r);
}

bool GameEngineReachabilityManager::isInternetReachable() const {
    // Answers from the last stored flag without querying the system; false if there is no internet
    // target.
    return reachabilityInternet_ && reachabilityInternet_->online();
}

GameEngineReachability* GameEngineReachabilityManager::addHostObserver(const std::string& host) {
    GameEngineReachability* r = GameEngineReachability::reachabilityWithHostName(host);
    if (!r) return nullptr;
    r->startNotifier();
    updateReachabilityStatusFor(r);
    // The manager stores no reference to it, and once the target is freed its notifier stops.
    return r;
}
