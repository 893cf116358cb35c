#pragma once
// The live seeds, oldest first: steps them, drops them from the front once
// done, and pushes them right for the burp ability. Reached through Instance().
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Support/CCArray.h"

class CoinManager : public NSObject {
    NS_CLASS(CoinManager, NSObject)

    static CoinManager* Instance();

    bool init() override;
    // A seed at the world point p.
    void addCoinAt(CGPoint p);
    void tick(float dt);
    // Drops the first seed when it is done (at most one per step).
    void checkRemove();
    bool isCoinActive() const { return coins_->count() > 0; }
    // Every seed not yet taken whose sprite lies right of screen x.
    void moveCoinsRightFromScreenX(float x);
    void reset();

    CCArray* coins() const { return coins_.get(); }

private:
    Ref<CCArray> coins_;
};
