#pragma once
// Keeps the particle systems the game starts, reached through Instance(): the
// finished ones leave each tick, and all can leave at once. The caller adds a
// system to its scene itself.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Support/CCArray.h"

class CCParticleSystem;

class GameEngineParticleManager : public NSObject {
    NS_CLASS(GameEngineParticleManager, NSObject)

    static GameEngineParticleManager* Instance();

    bool init() override;

    void addParticleEffect(CCParticleSystem* system);
    // Removes every system that stopped emitting and has no particle left
    // from the list and from its parent.
    void tick(float dt);
    // Removes every system from its parent and the list.
    void removeAll();

    CCArray* particleEffects() const { return particleEffects_.get(); }

private:
    Ref<CCArray> particleEffects_;
};
