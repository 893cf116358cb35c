#include "GameEngineParticleManager.h"

#include "CCParticleSystem.h"

NS_IMPLEMENT_CLASS(GameEngineParticleManager, NSObject)

GameEngineParticleManager* GameEngineParticleManager::Instance() {
    static GameEngineParticleManager* manager = nullptr;
    if (!manager) manager = NSMake<GameEngineParticleManager>([](GameEngineParticleManager* m) { return m->init(); });
    return manager;
}

bool GameEngineParticleManager::init() {
    particleEffects_ = CCArray::array();
    return true;
}

void GameEngineParticleManager::addParticleEffect(CCParticleSystem* system) {
    if (system) particleEffects_->addObject(system);
}

void GameEngineParticleManager::tick(float) {
    // The list never changes while it is scanned: find one, remove it, scan again.
    for (;;) {
        CCParticleSystem* finished = nullptr;
        for (NSObject* o : *particleEffects_) {
            auto* system = static_cast<CCParticleSystem*>(o);
            // Finished: no longer emitting and its last particles gone, so a
            // short burst is not cut off while its particles still fly.
            if (!system->active() && system->particleCount() == 0) {
                finished = system;
                break;
            }
        }
        if (!finished) return;
        Ref<CCParticleSystem> keep(finished);
        particleEffects_->removeObject(finished);
        finished->removeFromParentAndCleanup(true);
    }
}

void GameEngineParticleManager::removeAll() {
    while (particleEffects_->count() > 0) {
        Ref<CCParticleSystem> first(static_cast<CCParticleSystem*>(particleEffects_->objectAtIndex(0)));
        first->removeFromParentAndCleanup(true);
        particleEffects_->removeObjectAtIndex(0);
    }
}
