#pragma once
// The bird the player steers, and, built without physics, each decorative
// bird of the menu nest. The player's bird stays at a fixed screen x while
// the camera scrolls; touches change only its vertical speed. It owns the
// flight rule, the rules by which the ground and the ceiling kill it, its
// wings and sounds, its randomly opening beak, the fall after death, and the
// parts of the abilities that belong to its own body.
//
// Units: points of the 480 x 320 layout; one step is 1/60 s; speedY is
// points per two steps (y changes by speedY x 0.5 a step), positive up.
#include "Foundation/Ref.h"
#include "GameEngineAudioStream.h"
#include "CCParticleSystemQuad.h"
#include "CCAnimation.h"
#include "BirdType.h"
#include "GameEnginePhysicObject.h"
#include "Support/CCArray.h"

class GameHelper;
class SpikeManager;

class Bird : public GameEnginePhysicObject {
    NS_CLASS(Bird, GameEnginePhysicObject)

    // The player's bird, of the first kind until told otherwise.
    static Bird* Instance();

    bool initWithBirdType(BirdType* type);
    // A nest bird: no body, no sounds, rising in simulated flaps from below the screen.
    bool initNoPhysicsWithBirdType(BirdType* type);
    ~Bird() override;

    // A kind's fresh sprites (hidden), animations and effects.
    void setBirdType(BirdType* type);
    void createAnimations();
    void resetBeak();
    void reset();
    void tick(float dt);
    // The bird dies and drops, spinning.
    void fallDown();
    void show(bool on);
    CGPoint getScreenPosition() const;
    CGPoint getWorldPosition() const;
    void changedPosition() override;
    // The plane kills a bird that is solid and alive.
    void collidesWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    void openBeak();
    void closeBeak();
    void playFlapSound();
    void playHoldSound();
    void stopFlapSound();
    void stopHoldSound();
    void setTouchSimulationTime();

    // The steps of tick, in order.
    void handleSpeedY();
    void updatePosition();
    void updateSpriteRotation();
    void handleGroundTouchTime(float dt);
    void handleAnimation();
    void checkTouchSimulation(float dt);
    void handleAbilities(float dt);
    void updateBeak(float dt);
    void updateBurpEffect(float dt);
    void handleExplosionEffect(float dt);
    void handleShooting(float dt);

    // Abilities.
    void vanish(bool withEffect);
    bool shoot();
    void burp();
    void addParticleBurp();
    void removeParticleBurp();
    void startExplosionEffect();
    void stopExplosionEffect();
    void removeCannonBalls(bool all);

    // --- properties ------------------------------------------------------------
    BirdType* birdType() const { return birdType_.get(); }
    CCAnimation* birdAnimation() const { return birdAnimation_.get(); }
    CCSprite* spBeak() const { return spBeak_.get(); }
    CCAnimation* animBeakOpen() const { return animBeakOpen_.get(); }
    CCAnimation* animBeakClose() const { return animBeakClose_.get(); }
    GameEngineAudioStream* sndFlap() const { return sndFlap_.get(); }
    GameEngineAudioStream* sndHold() const { return sndHold_.get(); }
    CCParticleSystemQuad* particleBurp() const { return particleBurp_.get(); }
    CCArray* explosionRings() const { return explosionRings_.get(); }
    CCArray* cannonBalls() const { return cannonBalls_.get(); }

    float speedY() const { return speedY_; }
    void setSpeedY(float v) { speedY_ = v; }
    bool gravityTouched() const { return gravityTouched_; }
    void setGravityTouched(bool on) { gravityTouched_ = on; }
    bool abilityTouched() const { return abilityTouched_; }
    void setAbilityTouched(bool on) { abilityTouched_ = on; }
    float allowedGroundTouchTime() const { return allowedGroundTouchTime_; }
    bool touchesGround() const { return touchesGround_; }
    bool requestGroundTouchEffect() const { return requestGroundTouchEffect_; }
    void setRequestGroundTouchEffect(bool on) { requestGroundTouchEffect_ = on; }
    int animationIndex() const { return animationIndex_; }
    bool doingAbility() const { return doingAbility_; }
    void setDoingAbility(bool on) { doingAbility_ = on; }
    bool executingAbility() const { return executingAbility_; }
    void setExecutingAbility(bool on) { executingAbility_ = on; }
    float abilityExecuteTime() const { return abilityExecuteTime_; }
    void setAbilityExecuteTime(float t) { abilityExecuteTime_ = t; }
    bool hasPhysics() const { return hasPhysics_; }
    float posX() const { return posX_; }
    float remainingTouchSimulationTime() const { return remainingTouchSimulationTime_; }
    bool isVanished() const { return isVanished_; }
    void setIsVanished(bool on) { isVanished_ = on; }
    float timeVanished() const { return timeVanished_; }
    bool isFalling() const { return isFalling_; }
    bool reverseFall() const { return reverseFall_; }
    float reverseFallSpeed() const { return reverseFallSpeed_; }
    float timeTouchingGround() const { return timeTouchingGround_; }
    float timeBeforeCloseBeak() const { return timeBeforeCloseBeak_; }
    void setTimeBeforeCloseBeak(float t) { timeBeforeCloseBeak_ = t; }
    float timeSinceLastBeakOpen() const { return timeSinceLastBeakOpen_; }
    void setTimeSinceLastBeakOpen(float t) { timeSinceLastBeakOpen_ = t; }
    bool sitsInTree() const { return sitsInTree_; }
    void setSitsInTree(bool on) { sitsInTree_ = on; }
    bool explosionEffect() const { return explosionEffect_; }
    float flyTime() const { return flyTime_; }
    bool isShooting() const { return isShooting_; }
    float upperCaveBorder() const { return UPPER_CAVE_BORDER; }
    float lowerCaveBorder() const { return LOWER_CAVE_BORDER; }

private:
    bool initCommon();
    void setBodyAndBeakOpacity(int opacity);
    bool caveZeroGrace() const;

    Ref<BirdType> birdType_;
    GameHelper* gh_ = nullptr;
    float speedY_ = 0;
    bool gravityTouched_ = false;
    bool abilityTouched_ = false;
    float allowedGroundTouchTime_ = 0.7f;
    bool touchesGround_ = false;
    float timeSinceLastGroundTouchEffect_ = 1000;
    bool requestGroundTouchEffect_ = false;
    Ref<CCAnimation> birdAnimation_;
    int animationIndex_ = 1;
    int offsetCounter_ = 0;
    bool doingAbility_ = false;
    bool executingAbility_ = false;
    bool hasPhysics_ = false;
    float posX_ = 50;
    float remainingTouchSimulationTime_ = 0;
    float abilityExecuteTime_ = 0;
    Ref<GameEngineAudioStream> sndFlap_;
    bool isVanished_ = false;
    float timeVanished_ = 0;
    Ref<GameEngineAudioStream> sndHold_;
    bool isFalling_ = false;
    float additionalFallRotation_ = 0;
    bool reverseFall_ = false;
    float reverseFallSpeed_ = 0;
    float timeTouchingGround_ = 0;
    Ref<CCSprite> spBeak_;
    Ref<CCAnimation> animBeakOpen_;
    Ref<CCAnimation> animBeakClose_;
    float timeBeforeCloseBeak_ = -1;
    float timeSinceLastBeakOpen_ = 0;
    bool sitsInTree_ = true;
    Ref<CCParticleSystemQuad> particleBurp_;
    bool explosionEffect_ = false;
    Ref<CCArray> explosionRings_;
    float timeSinceAddedExplosionRing_ = 0;
    float flyTime_ = 0;
    bool isShooting_ = false;
    float timeBeforeNextShoot_ = 0;
    float timeShooting_ = 0;
    Ref<CCArray> cannonBalls_;
    SpikeManager* spikeManager_ = nullptr;
    float UPPER_CAVE_BORDER = 310;
    float LOWER_CAVE_BORDER = 10;
    bool isPad_ = false;
};
