/*
 * Keeps the seeds in the order they were added and steps them. tick drops a finished front seed
 * before it advances the others, so the list does not change while it is being walked.
 */
#include "CoinManager.h"

#include "CCSprite.h"
#include "Coin.h"

NS_IMPLEMENT_CLASS(CoinManager, NSObject)

CoinManager* CoinManager::Instance() {
    static CoinManager* manager = nullptr;
    if (!manager) manager = NSMake<CoinManager>([](CoinManager* m) { return m->init(); });
    return manager;
}

bool CoinManager::init() {
    if (!NSObject::init()) return false;
    coins_ = CCArray::array();
    return true;
}

void CoinManager::addCoinAt(CGPoint p) {
    if (Coin* coin = Coin::coinWithPosition(p)) coins_->addObject(coin);
}

void CoinManager::tick(float dt) {
    checkRemove();
    for (NSObject* o : *coins_) static_cast<Coin*>(o)->tick(dt);
}

void CoinManager::checkRemove() {
    // Only the front is looked at, so a seed finished out of order stays in the list until those
    // before it have gone.
    if (coins_->count() > 0 && static_cast<Coin*>(coins_->objectAtIndex(0))->mustRemove()) coins_->removeObjectAtIndex(0);
}

void CoinManager::moveCoinsRightFromScreenX(float x) {
    for (NSObject* o : *coins_) {
        auto* coin = static_cast<Coin*>(o);
        if (!coin->isCollected() && coin->sprite() && coin->sprite()->position().x > x) coin->moveRight();
    }
}

void CoinManager::reset() { coins_->removeAllObjects(); }
