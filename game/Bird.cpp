/*
 * Simulates one bird step by step. tick first turns touch flags into a vertical speed, then speed
 * into a position, and the later steps read the results to drive rotation, ground wear, wings,
 * beak, abilities and effects. Two setups share this code: with physics the position goes through
 * the body, without it the sprite is moved directly and touches are simulated. Deaths are reported
 * to gh_ as a reason; the bird does not call fallDown itself, and once that has run, touches no
 * longer steer it. reset must follow the choice of hasPhysics_, because it branches on that flag.
 */
#include "Bird.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cstdlib>

#include "BirdType.h"
#include "BirdTypeManager.h"
#include "CCActionInterval.h"
#include "CCAnimation.h"
#include "CCLayer.h"
#include "CCParticleSystemQuad.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "Foundation/NSArray.h"
#include "GameEngineAnimationProvider.h"
#include "GameEngineAudio.h"
#include "GameEngineAudioStream.h"
#include "GameEngineBase.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"
#include "Plane.h"
#include "SpikeManager.h"

NS_IMPLEMENT_CLASS(Bird, GameEnginePhysicObject)

namespace {

const CGPoint kStartPosition{50, 151};
constexpr float kClimbCap = 10.0f;
// Also the speed at which hitting the ground kills at once. At 0.75 a step, a bird starting from
// rest gets here in 16 steps.
constexpr float kSinkFloor = -11.5f;
constexpr float kFallFloor = -14.5f;
// Seconds of scraping allowed before death; handleGroundTouchTime drains and refills it.
constexpr float kGroundBudget = 0.7f;

// The beak frames' prefix for a beak type.
const char* beakPrefix(int beakType) {
    switch (beakType) {
        case 1: return "beak_b_";
        case 2: return "beak_p_";
        default: return "beak_s_";
    }
}

// Frame i of the animation, the last one for an index past its end, nullptr
// for an animation without frames.
CCSpriteFrame* frameOf(CCAnimation* animation, int i) {
    // Both ends of the index are clamped: with 3 frames, -1 gives frame 0 and 5 gives frame 2. The
    // empty case has to be caught first, since n - 1 on an unsigned zero would wrap around.
    NSMutableArray* frames = animation ? animation->frames() : nullptr;
    if (!frames || frames->count() == 0) return nullptr;
    const unsigned n = frames->count();
    const unsigned k = std::min(static_cast<unsigned>(std::max(i, 0)), n - 1);
    return static_cast<CCSpriteFrame*>(frames->objectAtIndex(k));
}

}  // namespace

// Built on the first call and kept in a static pointer, so every later call gets the same bird.
Bird* Bird::Instance() {
    static Bird* bird = nullptr;
    if (!bird) {
        bird = NSMake<Bird>(
            [](Bird* b) { return b->initWithBirdType(BirdTypeManager::Instance()->birdTypeForType(0)); });
    }
    return bird;
}

bool Bird::initCommon() {
    if (!GameEnginePhysicObject::init()) return false;
    gh_ = GameHelper::Instance();
    isPad_ = GameEngineDevice::Instance()->isIPad();
    UPPER_CAVE_BORDER = GameEngineDevice::Instance()->fixAspectRatioPositionForY(310);
    LOWER_CAVE_BORDER = GameEngineDevice::Instance()->fixAspectRatioPositionForY(10);
    // Both setups need this array, since handleShooting walks it without a null check.
    cannonBalls_ = CCArray::array();
    return true;
}

bool Bird::initWithBirdType(BirdType* type) {
    if (!initCommon()) return false;
    setSprite(nullptr);
    setEnableSpriteRotation(false);
    setReactOnPositionChange(true);
    birdType_ = type;
    createAnimations();
    createCircleBody(GameEngineBase::physicWorld(), kStartPosition, 10.0f, 1.0f, 0.1f, 0.1f, false, true);
    // The body is moved by hand and never has a speed: were it let to sleep,
    // Box2D would stop reporting its contacts.
    if (body()) body()->SetSleepingAllowed(false);
    // Must be set before setBirdType and reset: addParticleBurp does nothing without it, and reset
    // uses it to choose between the start position and a random spot below the screen.
    hasPhysics_ = true;
    posX_ = kStartPosition.x;
    setPhysicType(1);
    setBirdType(type);
    GameEngineAudio* audio = GameEngineAudio::Instance();
    sndFlap_ = audio->getAudioStreamForEffect("sp_flap2.wav");
    if (sndFlap_) {
        sndFlap_->setPitch(1.15f);
        sndFlap_->setGain(0.125f);
    }
    sndHold_ = audio->getAudioStreamForEffect("holdheight.mp3");
    if (sndHold_) {
        sndHold_->setGain(0.7f);
        sndHold_->setLooping(true);
    }
    explosionEffect_ = false;
    explosionRings_ = nullptr;
    // setBirdType has added the burp cloud of a burping kind already; a
    // second one would be left in the play layer for good.
    if (birdType_ && birdType_->ability() == 5) addParticleBurp();
    reset();
    return true;
}

bool Bird::initNoPhysicsWithBirdType(BirdType* type) {
    if (!initCommon()) return false;
    setEnableSpriteUpdate(false);
    // A random x from 30 to 149.
    posX_ = static_cast<float>(random() % 120 + 30);
    birdType_ = type;
    createAnimations();
    hasPhysics_ = false;
    sndFlap_ = nullptr;
    speedY_ = -8 - static_cast<float>(random() % 10);
    setBirdType(type);
    reset();
    if (CCSprite* s = sprite()) {
        s->setPosition(CGPointMake(posX_, -10 - static_cast<float>(random() % 60)));
        // setBirdType hides the new sprites and reset shows them again only for a bird with
        // physics, so this one has to be made visible here.
        s->setVisible(true);
    }
    explosionEffect_ = false;
    particleBurp_ = nullptr;
    if (spBeak_ && sprite()) {
        spBeak_->setPosition(sprite()->position());
        spBeak_->setVisible(sprite()->visible());
    }
    explosionRings_ = nullptr;
    // reset has just set this to true, and handleAnimation would keep the wings still as long as
    // it holds.
    sitsInTree_ = false;
    // Comes after reset, which clears gravityTouched_; the first simulated touch makes the bird
    // rise into view.
    setTouchSimulationTime();
    return true;
}

Bird::~Bird() {
    // Balls, rings, cloud and beak hang in the sheet or the layer as separate nodes, so each is
    // taken out explicitly rather than left on screen after the bird is gone.
    removeCannonBalls(true);
    stopExplosionEffect();
    removeParticleBurp();
    if (spBeak_) {
        spBeak_->stopAllActions();
        spBeak_->removeFromParentAndCleanup(true);
    }
    if (sndFlap_) sndFlap_->stop();
    if (sndHold_) sndHold_->stop();
}

// Swaps the kind by discarding both sprites and building new ones. With a null type it stops after
// the discarding, and the bird has no sprites. The new sprites stay hidden until show is called.
void Bird::setBirdType(BirdType* type) {
    birdType_ = type;
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    if (sprite()) {
        if (sheet) sheet->removeSprite(sprite());
        sprite()->removeFromParentAndCleanup(true);
        setSprite(nullptr);
    }
    if (spBeak_) {
        spBeak_->stopAllActions();
        spBeak_->removeFromParentAndCleanup(true);
        spBeak_ = nullptr;
    }
    if (!type) return;
    birdAnimation_ = GameEngineAnimationProvider::Instance()->getAnimation(type->getAnimationName());
    if (sheet) setSprite(sheet->spriteWithFrame(type->getBirdSpriteName(), kStartPosition));
    // The beak was cleared above, so this call creates the sprite. The second call below finds it
    // present and instead puts it on the first frame of the animations loaded in between, with the
    // closing timer cleared.
    resetBeak();
    if (sprite()) sprite()->setVisible(false);
    if (spBeak_) spBeak_->setVisible(false);
    if (type->ability() == 5)
        addParticleBurp();
    else
        removeParticleBurp();
    createAnimations();
    resetBeak();
}

void Bird::createAnimations() {
    const char* prefix = beakPrefix(birdType_ ? birdType_->beakType() : 0);
    // A running action still plays the old animation, so it is stopped before the animations are
    // replaced.
    if (spBeak_) spBeak_->stopAllActions();
    GameEngineAnimationProvider* provider = GameEngineAnimationProvider::Instance();
    // Opening uses its own short delay of 0.02 s a frame, while closing takes the provider's
    // default timing.
    animBeakOpen_ = provider->getAnimationWithDelay(prefix, 0.02f);
    animBeakClose_ = provider->getAnimation(prefix);
}

void Bird::resetBeak() {
    const std::string frame = std::string(beakPrefix(birdType_ ? birdType_->beakType() : 0)) + "0.png";
    if (!spBeak_) {
        if (GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet())
            spBeak_ = sheet->spriteWithFrame(frame, kStartPosition);
    } else {
        spBeak_->stopAllActions();
        if (CCSpriteFrame* first = frameOf(animBeakOpen_.get(), 0)) spBeak_->setDisplayFrame(first);
        timeBeforeCloseBeak_ = -1;
    }
}

// Returns the bird to its state before a flight. The kind stays, but a bird with physics gets its
// sprites built anew through setBirdType.
void Bird::reset() {
    flyTime_ = 0;
    if (hasPhysics_) setPos(kStartPosition);
    allowedGroundTouchTime_ = kGroundBudget;
    touchesGround_ = false;
    // Any value above 0.5 lets the very first touch ask for an effect at once.
    timeSinceLastGroundTouchEffect_ = 1000;
    requestGroundTouchEffect_ = false;
    animationIndex_ = 1;
    offsetCounter_ = 0;
    if (CCSprite* s = sprite()) {
        s->setRotation(0);
        s->setPosition(hasPhysics_ ? kStartPosition : CGPointMake(posX_, -10 - static_cast<float>(random() % 60)));
        if (spBeak_) {
            spBeak_->setRotation(s->rotation());
            spBeak_->setPosition(s->position());
        }
    }
    speedY_ = 0;
    gravityTouched_ = abilityTouched_ = doingAbility_ = executingAbility_ = false;
    abilityExecuteTime_ = 0;
    setBodyAndBeakOpacity(255);
    isVanished_ = false;
    // Undoes the 1 that vanish sets, so the bird can be hit again.
    setUserData(0);
    isFalling_ = false;
    additionalFallRotation_ = 0;
    reverseFall_ = false;
    reverseFallSpeed_ = 0;
    timeBeforeCloseBeak_ = -1;
    timeSinceLastBeakOpen_ = 0;
    timeTouchingGround_ = 0;
    setEnableSpriteUpdate(true);
    spikeManager_ = SpikeManager::Instance();
    if (explosionEffect_) stopExplosionEffect();
    explosionEffect_ = false;
    if (hasPhysics_) {
        setBirdType(birdType_.get());
        // Needed after setBirdType, which leaves the new sprites hidden.
        show(true);
    }
    // Wings stay still and silent until setSitsInTree(false) is called.
    sitsInTree_ = true;
    if (particleBurp_) particleBurp_->stopSystem();
}

// The order matters: updatePosition needs the new speed and sets touchesGround_ for
// handleGroundTouchTime, and handleAbilities can end a volley before handleShooting fires again.
// Speeds, fades and ball movement change by fixed amounts per call and ignore dt, so calling this
// at another rate changes the flight itself.
void Bird::tick(float dt) {
    flyTime_ += dt;
    handleSpeedY();
    updatePosition();
    updateSpriteRotation();
    handleGroundTouchTime(dt);
    handleAnimation();
    checkTouchSimulation(dt);
    handleAbilities(dt);
    updateBeak(dt);
    updateBurpEffect(dt);
    handleExplosionEffect(dt);
    handleShooting(dt);
}

// In cave type 0 the first two seconds forgive ground deaths, both the hard landing and the
// used-up scraping time.
bool Bird::caveZeroGrace() const { return gh_->caveType() == 0 && flyTime_ < 2.0f; }

void Bird::handleSpeedY() {
    const int ability = birdType_ ? birdType_->ability() : -1;
    if (isFalling_) {
        speedY_ -= 0.3f;
    } else if (ability == 0 && abilityTouched_ && abilityExecuteTime_ < birdType_->maxAbilityTime()) {
        speedY_ = 0;  // holding height
    } else {
        if (ability == 0) doingAbility_ = false;
        const bool slow = ability == 1 && abilityTouched_;
        // The first 35 s of the easiest cave are gentler.
        const float ease = gh_->caveType() == 0 ? std::max(0.0f, 0.1f - flyTime_ / 350) : 0.0f;
        if (gravityTouched_)
            speedY_ += slow ? 0.3f : 0.6f - ease;
        else
            speedY_ -= slow ? 0.375f : 0.75f - ease;
    }
    if (speedY_ > kClimbCap) speedY_ = kClimbCap;
    // A dead bird may drop faster than a steered one can sink.
    const float floor = isFalling_ ? kFallFloor : kSinkFloor;
    if (speedY_ < floor) speedY_ = floor;
}

void Bird::updatePosition() {
    touchesGround_ = false;
    // After fallDown the sprite moves on its own and the body is no longer placed here, so y is
    // read back from the sprite instead. Neither border applies to such a bird.
    const bool steered = hasPhysics_ && !isFalling_;
    float y = steered ? getPosY() : (sprite() ? sprite()->position().y : 0);
    y += speedY_ * 0.5f;
    if (steered) {
        if (y < LOWER_CAVE_BORDER) {
            touchesGround_ = true;
            // A free fall onto the ground kills at once.
            if (speedY_ <= kSinkFloor && !caveZeroGrace()) gh_->setDeathReason(GameHelperDeathReasonGround);
            y = LOWER_CAVE_BORDER;
            // Limits only the downward speed: -6 becomes -2, while a speed already pointing up is
            // kept. A bird pressed to the ground can therefore lift off within a few steps of a
            // touch.
            speedY_ = std::max(speedY_, -2.0f);
        } else if (y > UPPER_CAVE_BORDER) {
            touchesGround_ = true;
            y = UPPER_CAVE_BORDER;
            if (speedY_ >= kClimbCap) gh_->setDeathReason(GameHelperDeathReasonGround);
            // The same idea at the ceiling: 8 becomes 1.2, so the bird comes away soon after the
            // touch ends.
            speedY_ = std::min(speedY_, 1.2f);
        }
        setPos(CGPointMake(posX_, y));
        setVelocity(CGPointZero);
    } else {
        const CGPoint p = CGPointMake(posX_, y);
        if (sprite()) sprite()->setPosition(p);
        if (spBeak_) spBeak_->setPosition(p);
    }
}

void Bird::updateSpriteRotation() {
    if (isFalling_) additionalFallRotation_ += reverseFall_ ? -reverseFallSpeed_ : 1.3f;
    // Positive angles turn clockwise, so climbing lifts the nose: speed 10 gives -22.5 degrees and
    // speed -11.5 gives about 25.9. During a fall the added spin grows by 1.3 a step, or runs the
    // other way at the random speed chosen in fallDown.
    float rotation = additionalFallRotation_ - 2.25f * speedY_;
    // Adds a whole number from -5 to 4, drawn anew each step. The time is the one counted up to
    // the previous step.
    if (timeTouchingGround_ > 0.1f) rotation += static_cast<float>(-5 + random() % 10);  // scraping shake
    if (sprite()) sprite()->setRotation(rotation);
    if (spBeak_) spBeak_->setRotation(rotation);
}

// Treats ground contact as a budget that drains in real time and refills at three quarters of that
// rate. Scraping for 0.35 s leaves 0.35 s, and it takes about 0.47 s in the air to be full again.
void Bird::handleGroundTouchTime(float dt) {
    if (!hasPhysics_ && isFalling_) return;
    timeSinceLastGroundTouchEffect_ += dt;
    if (touchesGround_) {
        timeTouchingGround_ += dt;
        allowedGroundTouchTime_ -= dt;
        if (timeSinceLastGroundTouchEffect_ > 0.5f) {
            // Only a request: it stays set until reset or setRequestGroundTouchEffect clears it.
            // The timer allows a new one after more than half a second.
            requestGroundTouchEffect_ = true;
            timeSinceLastGroundTouchEffect_ = 0;
        }
    } else {
        allowedGroundTouchTime_ += 0.75f * dt;
        timeTouchingGround_ = 0;
    }
    if (allowedGroundTouchTime_ > kGroundBudget) {
        allowedGroundTouchTime_ = kGroundBudget;
        return;
    }
    if (allowedGroundTouchTime_ <= 0 && !caveZeroGrace()) gh_->setDeathReason(GameHelperDeathReasonGround);
}

void Bird::handleAnimation() {
    if (sitsInTree_) return;
    const bool hold = doingAbility_ && birdType_ && birdType_->ability() == 0;
    // A bird without physics keeps flapping after its simulated touch ends, for as long as it
    // still rises faster than 4.
    if (!isFalling_ && (gravityTouched_ || hold || (!hasPhysics_ && speedY_ > 4.0f))) {
        // The frame changes on every third step, so the cycle of three frames takes nine: from 1
        // to 2, then 0, then 1 again.
        if (++offsetCounter_ >= 3) {
            offsetCounter_ = 0;
            animationIndex_ = (animationIndex_ + 1) % 3;
        }
        if (hold) {
            playHoldSound();
            stopFlapSound();
        } else {
            stopHoldSound();
            playFlapSound();
        }
    } else {
        // Gliding and falling show the middle frame, and the next flap starts from there.
        animationIndex_ = 1;
        offsetCounter_ = 0;
        stopFlapSound();
        stopHoldSound();
    }
    if (CCSpriteFrame* frame = frameOf(birdAnimation_.get(), animationIndex_)) {
        if (sprite()) sprite()->setDisplayFrame(frame);
    }
}

// Plays the finger for a bird without physics. It climbs until the time runs out, sinks, and once
// below -20 gets a new touch and a new random x, so it comes up somewhere else. The change affects
// the speed from the next tick on.
void Bird::checkTouchSimulation(float dt) {
    if (hasPhysics_) return;
    remainingTouchSimulationTime_ -= dt;
    if (gravityTouched_) {
        if (remainingTouchSimulationTime_ <= 0) gravityTouched_ = false;
    } else if (sprite() && sprite()->position().y < -20) {
        setTouchSimulationTime();
        posX_ = static_cast<float>(random() % 120 + 30);
    }
}

void Bird::setTouchSimulationTime() {
    gravityTouched_ = true;
    // Between 0.35 and 1.04 s.
    remainingTouchSimulationTime_ = static_cast<float>(random() % 70) / 100 + 0.35f;
}

void Bird::updateBeak(float dt) {
    timeSinceLastBeakOpen_ += dt;
    // Exactly -1 means that no closing is pending; any other value is a running countdown.
    if (timeBeforeCloseBeak_ == -1) {
        // After 7 s of rest each step has a chance of 1 in 300, about 5 more seconds on average at
        // 60 steps a second. Ability 5 is left out, so its beak opens only when asked to.
        if (!isFalling_ && timeSinceLastBeakOpen_ > 7.0f && random() % 300 == 1 && birdType_ &&
            birdType_->ability() != 5) {
            timeBeforeCloseBeak_ = static_cast<float>(random() % 70) / 100 + 0.5f;
            openBeak();
        }
    } else {
        timeBeforeCloseBeak_ -= dt;
        if (timeBeforeCloseBeak_ <= 0) {
            timeBeforeCloseBeak_ = -1;
            closeBeak();
        }
    }
}

// Does not schedule the closing: callers set timeBeforeCloseBeak_ themselves, or the beak stays
// open.
void Bird::openBeak() {
    if (spBeak_) {
        spBeak_->stopAllActions();
        // With false the action does not restore the original frame, so the beak remains on the
        // last, open one.
        if (animBeakOpen_) spBeak_->runAction(CCAnimate::actionWithAnimation(animBeakOpen_.get(), false));
    }
    timeSinceLastBeakOpen_ = 0;
}

void Bird::closeBeak() {
    if (!spBeak_) return;
    spBeak_->stopAllActions();
    if (animBeakClose_) spBeak_->runAction(CCAnimate::actionWithAnimation(animBeakClose_.get())->reverse());
}

void Bird::fallDown() {
    isFalling_ = true;
    // From here on updatePosition places the sprite by hand, apart from the body.
    setEnableSpriteUpdate(false);
    stopFlapSound();
    stopHoldSound();
    // Stops new shots only; balls already in the air keep flying, as handleShooting still runs.
    isShooting_ = false;
    reverseFallSpeed_ = static_cast<float>(random() % 20) / 10 + 4.0f;
    // A bird climbing faster than 5 spins backwards in 75 of 100 cases, otherwise in 25. This has
    // to read the speed before it is zeroed below.
    reverseFall_ = random() % 100 < (speedY_ > 5.0f ? 75 : 25);
    speedY_ = 0;
}

void Bird::show(bool on) {
    if (sprite()) sprite()->setVisible(on);
    if (spBeak_) spBeak_->setVisible(on);
}

CGPoint Bird::getScreenPosition() const {
    return CGPointMake(posX_, hasPhysics_ ? getPosY() : (sprite() ? sprite()->position().y : 0));
}

CGPoint Bird::getWorldPosition() const { return GameEngineCamera::Instance()->posForScreen(getScreenPosition()); }

void Bird::changedPosition() {
    if (spBeak_ && sprite()) spBeak_->setPosition(sprite()->position());
}

void Bird::collidesWith(GameEnginePhysicObject* other, b2Contact*) {
    // A vanished or falling bird can't be hit, nor does an object whose user data is 1 count.
    if (!other || other->physicType() != 3 || isVanished_ || isFalling_ || other->userData() == 1) return;
    gh_->setDeathReason(GameHelperDeathReasonPlane);
    Plane::Instance()->doKamikaze();
}

void Bird::playFlapSound() {
    // Called on every flapping step, so the isPlaying test keeps the sound from being restarted
    // each time.
    if (sndFlap_ && !sndFlap_->isPlaying() && !GameEngineAudio::Instance()->disabled()) sndFlap_->play();
}

void Bird::playHoldSound() {
    if (sndHold_ && !sndHold_->isPlaying() && !GameEngineAudio::Instance()->disabled()) sndHold_->play();
}

void Bird::stopFlapSound() {
    if (sndFlap_ && sndFlap_->isPlaying()) sndFlap_->stop();
}

void Bird::stopHoldSound() {
    if (sndHold_ && sndHold_->isPlaying()) sndHold_->stop();
}

void Bird::setBodyAndBeakOpacity(int opacity) {
    // Without the clamp the fade-in would wrap: 254 + 4 is 258, which as a byte is 2, nearly
    // invisible.
    const auto o = static_cast<GLubyte>(std::clamp(opacity, 0, 255));
    if (sprite()) sprite()->setOpacity(o);
    if (spBeak_) spBeak_->setOpacity(o);
}

// --- abilities ------------------------------------------------------------------

void Bird::handleAbilities(float dt) {
    if (!hasPhysics_ || isFalling_ || !birdType_) return;
    // Worked out afresh each step, from a touch within its time limit, a running vanish or a
    // running volley.
    executingAbility_ = false;
    if (abilityTouched_) {
        abilityExecuteTime_ += dt;
        if (abilityExecuteTime_ <= birdType_->maxAbilityTime()) executingAbility_ = true;
    } else {
        // Letting go restores the full time for the next touch.
        abilityExecuteTime_ = 0;
    }
    const int ability = birdType_->ability();
    if (isVanished_ && ability == 3) {
        executingAbility_ = true;
        const float before = timeVanished_;
        timeVanished_ += dt;
        if (timeVanished_ > 4.0f) {
            // Comparing the time before and after the step plays the sound once, on the step that
            // crosses 4 s.
            if (before <= 4.0f) GameEngineAudio::Instance()->playEffect("sp_appear.wav", 1.1f, 0.7f);
            // From the 50 set by vanish, 4 a step reaches full opacity after 52 steps, inside the
            // last second.
            setBodyAndBeakOpacity((sprite() ? sprite()->opacity() : 255) + 4);
        }
        if (timeVanished_ >= 5.0f) {
            isVanished_ = false;
            setBodyAndBeakOpacity(255);
            setUserData(0);
        }
    }
    if (isShooting_ && ability == 6) {
        executingAbility_ = true;
        timeShooting_ += dt;
        if (timeShooting_ > birdType_->maxAbilityTime()) isShooting_ = false;
    }
}

void Bird::vanish(bool withEffect) {
    // A second call while vanished neither restarts nor extends the 5 s.
    if (isVanished_) return;
    if (withEffect) {
        setBodyAndBeakOpacity(50);
        GameEngineAudio::Instance()->playEffect("sp_fade3.wav", 1.1f, 0.7f);
    }
    isVanished_ = true;
    setUserData(1);  // spikes and the plane ignore it
    timeVanished_ = 0;
}

// Only arms the volley; handleShooting creates the balls and handleAbilities ends it. Returns
// false, changing nothing, while one is still running.
bool Bird::shoot() {
    if (isShooting_) return false;
    isShooting_ = true;
    // Zero makes the next handleShooting fire at once, since it subtracts dt and then tests for a
    // value below zero.
    timeBeforeNextShoot_ = 0;
    timeShooting_ = 0;
    openBeak();
    // The beak stays open for as long as the volley may last.
    timeBeforeCloseBeak_ = birdType_ ? birdType_->maxAbilityTime() : 0;
    return true;
}

void Bird::burp() {
    openBeak();
    timeBeforeCloseBeak_ = 1.4f;
    GameEngineAudio::Instance()->playEffect("belch06.wav", 1.05f, 0.25f);
    if (particleBurp_) particleBurp_->resetSystem();
}

void Bird::addParticleBurp() {
    // A cloud already present is kept, so repeated calls don't stack up emitters in the layer.
    if (!hasPhysics_ || particleBurp_) return;
    CCLayer* layer = gh_->gameLayer();
    CCParticleSystemQuad* p = CCParticleSystemQuad::particleWithFile("particleBurp.plist");
    if (!p) return;
    p->setPositionType(2);  // the cloud follows the emitter
    if (layer) layer->addChild(p, -1);
    // Emits nothing until burp restarts it with resetSystem.
    p->stopSystem();
    particleBurp_ = p;
}

void Bird::removeParticleBurp() {
    if (!particleBurp_) return;
    particleBurp_->removeFromParentAndCleanup(true);
    particleBurp_ = nullptr;
}

void Bird::updateBurpEffect(float) {
    if (!particleBurp_ || !sprite()) return;
    const CGPoint p = sprite()->position();
    // The offset is fixed and does not turn with the bird: a sprite at (50, 151) puts the cloud at
    // (62, 149).
    particleBurp_->setPosition(CGPointMake(p.x + 12, p.y - 2));
    particleBurp_->setRotation(sprite()->rotation());
}

void Bird::startExplosionEffect() {
    if (!explosionRings_) explosionRings_ = CCArray::array();
    if (explosionEffect_) stopExplosionEffect();
    timeSinceAddedExplosionRing_ = 1000000;  // the first ring comes at once
    explosionEffect_ = true;
}

void Bird::stopExplosionEffect() {
    explosionEffect_ = false;
    if (!explosionRings_) return;
    for (NSObject* o : *explosionRings_) static_cast<CCSprite*>(o)->removeFromParentAndCleanup(true);
    explosionRings_->removeAllObjects();
}

void Bird::handleExplosionEffect(float dt) {
    if (!explosionEffect_) return;
    if (!explosionRings_) explosionRings_ = CCArray::array();
    timeSinceAddedExplosionRing_ += dt;
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    // Prefers the sprite, because during a fall it keeps dropping while the body is no longer
    // moved along.
    const CGPoint at = sprite() ? sprite()->position() : getScreenPosition();
    // Faded rings stay in the array until the effect ends, so the count limits the whole effect to
    // two rings, not just those visible at one time.
    if (timeSinceAddedExplosionRing_ > 0.1f && explosionRings_->count() < 2 && sheet) {
        if (CCSprite* ring = sheet->spriteWithFrame("circle.png", at, -1)) {
            ring->setScale(0.05f);
            explosionRings_->addObject(ring);
        }
        timeSinceAddedExplosionRing_ = 0;
    }
    bool anyVisible = false;
    for (NSObject* o : *explosionRings_) {
        auto* ring = static_cast<CCSprite*>(o);
        if (!ring->visible()) continue;
        // A ring starting at 255 reaches 0 after 17 steps and is hidden on the 18th. The second
        // ring comes after little more than 0.1 s, well before that, so the effect doesn't end
        // between the two.
        const int opacity = ring->opacity() - 15;
        if (opacity < 0) {
            ring->setVisible(false);
        } else {
            ring->setOpacity(static_cast<GLubyte>(opacity));
            ring->setPosition(at);
            anyVisible = true;
        }
        ring->setScale(ring->scaleX() + 0.1f);
    }
    // Waits until the loop is over, as it empties the array being walked. Without a sheet no ring
    // is ever added and the effect ends here on its first step.
    if (!anyVisible) stopExplosionEffect();
}

void Bird::handleShooting(float dt) {
    if (!birdType_ || birdType_->ability() != 6) return;
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    if (isShooting_) {
        timeBeforeNextShoot_ -= dt;
        if (timeBeforeNextShoot_ < 0) {
            if (CCSprite* ball = sheet ? sheet->spriteWithFrame("cannonBall.png", getScreenPosition()) : nullptr)
                cannonBalls_->addObject(ball);
            timeBeforeNextShoot_ = 0.25f;
            GameEngineAudio::Instance()->playEffect("shot.mp3");
        }
    }
    // Runs after the volley has ended too, so that the remaining balls fly on.
    for (NSObject* o : *cannonBalls_) {
        auto* ball = static_cast<CCSprite*>(o);
        CGPoint p = ball->position();
        p.x += 5.0f;
        ball->setPosition(p);
        const CGPoint probe = CGPointMake(p.x, isPad_ ? p.y - 32 : p.y);
        // Zero opacity marks a ball that has hit; removeCannonBalls takes it out after the loop,
        // leaving the array unchanged during the walk.
        if (spikeManager_ && spikeManager_->explodeCollidingSpike(probe)) ball->setOpacity(0);
    }
    removeCannonBalls(false);
}

void Bird::removeCannonBalls(bool all) {
    if (!cannonBalls_) return;
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    // Goes backwards, so removing an entry shifts only those already checked.
    for (unsigned i = cannonBalls_->count(); i-- > 0;) {
        auto* ball = static_cast<CCSprite*>(cannonBalls_->objectAtIndex(i));
        // 480 is the right edge of the layout. A ball fired at x 50 stands exactly on it after 86
        // steps and is removed on the 87th, at 485.
        if (all || ball->position().x > 480 || ball->opacity() == 0) {
            if (sheet)
                sheet->removeSprite(ball);
            else
                ball->removeFromParentAndCleanup(true);
            // Comes last, because the array's reference keeps the ball alive while it is detached
            // above.
            cannonBalls_->removeObjectAtIndex(i);
        }
    }
}
