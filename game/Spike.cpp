/*
 * Keeps a rock obstacle in world coordinates and derives the rest from them. Each tick() applies
 * shortening and sliding to the world position, lets the camera turn that into the sprite's
 * position, then makes the body follow the sprite. Bursting trades the body for an array of loose
 * pieces, which scroll by the change in camera offset since the last step. The length must be
 * final before the tip and anchor heights are worked out from it. A collision only leaves a mark
 * for others to read.
 */
#include "Spike.h"

#include <box2d/b2_contact.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CCParticleSystemQuad.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "Foundation/NSStringFormat.h"
#include "GameEngineAudio.h"
#include "GameEngineBase.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineRandom.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"

NS_IMPLEMENT_CLASS(Spike, GameEnginePhysicObject)

namespace {
constexpr float kSpikeImageHeight = 310;
constexpr float kPadShift = 32;
}  // namespace

Spike* Spike::spikeWithType(int type, float x, float len, bool plane) {
    return NSMakeAutoreleased<Spike>([&](Spike* s) { return s->initWithType(type, x, len, plane); });
}

bool Spike::initWithType(int type, float x, float len, bool plane) {
    if (!GameEnginePhysicObject::init()) return false;
    isPad_ = GameEngineDevice::Instance()->isIPad();
    setPhysicType(2);
    // The sprite leads and the body follows: updateScreenPos() places the sprite and
    // updatePhysics() sets the body to it, so the base class's own sprite updates are turned off.
    setEnableSpriteUpdate(false);
    setEnableSpriteRotation(false);
    spikeType_ = type;
    length_ = len;
    hasPlane_ = plane;
    explosionSpikes_ = CCArray::array();
    if (hasPlane_) changeLengthForPlane();
    worldX_ = x;
    calcEndY();
    worldY_ = getWorldYForLen(length_) + (isPad_ ? kPadShift : 0);
    gh_ = GameHelper::Instance();
    camera_ = GameEngineCamera::Instance();
    createSprite();
    return true;
}

Spike::~Spike() {
    if (explosionSpikes_) explosionSpikes_->removeAllObjects();
}

float Spike::getWorldYForLen(float len) const {
    // The anchor sits at the end away from the tip. Length 100 hanging: anchor at 530, tip at 530
    // - 310 = 220, which is 320 - 100. Standing: anchor at -210, tip at 100.
    return spikeType_ == 0 ? 630 - len : len - kSpikeImageHeight;
}

void Spike::calcEndY() { endY_ = spikeType_ == 0 ? 320 - length_ : length_; }

void Spike::changeLengthForPlane() {
    const int r = GameEngineRandom::Instance()->rand();
    length_ = std::max(30.0f, length_ * static_cast<float>(r % 35 + 25) / 100);
}

void Spike::createSprite() {
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    CCSprite* s = sheet ? sheet->spriteWithFrame("spike.png", CGPointZero) : nullptr;
    if (!s) return;
    setSprite(s);
    s->setAnchorPoint(CGPointMake(0.5f, 1));
    if (spikeType_ == 1) s->setScaleY(-1);
    updateScreenPos();
}

void Spike::updateScreenPos() {
    if (sprite()) sprite()->setPosition(camera_->posForLayer(CGPointMake(worldX_, worldY_)));
}

float Spike::getScreenX() const { return sprite() ? sprite()->position().x : camera_->posXForLayer(worldX_); }

CGRect Spike::getScreenRect() const {
    const float x = getScreenX() - 3;
    return spikeType_ == 1 ? CGRectMake(x, 0, 6, length_) : CGRectMake(x, 320 - length_, 6, length_);
}

void Spike::createPhysics() {
    if (hasPhysics_ || !sprite()) return;
    if (!createBoxBody(GameEngineBase::physicWorld(), sprite()->position(), 4, 300, 1.0f, 0.1f, 0.1f, true, false))
        return;
    // Must be fetched before the edge box is added, since the call returns the latest fixture. The
    // edge box is ten points higher than the main one and half as wide.
    mainFixture_ = getLastAddedFixture();
    edgeFixture_ = addBoxWithWidth(2, 310, 1.0f, 0.1f, 0.1f, false);
    hasPhysics_ = true;
}

void Spike::collidesWith(GameEnginePhysicObject* other, b2Contact* contact) {
    // A hit (2) is final here, while a graze (1) can still become a hit. A contact without the
    // edge box, or a null contact, counts as a hit.
    if (!other || other->physicType() != 1 || other->userData() != 0 || exploded_ || collisionType_ == 2) return;
    const bool edge = contact && (contact->GetFixtureA() == edgeFixture_ || contact->GetFixtureB() == edgeFixture_);
    collisionType_ = edge ? 1 : 2;
}

void Spike::tick(float) {
    handleShortening();
    handleMoveRight();
    updateScreenPos();
    const float x = getScreenX();
    // A burst spike stays 250 points longer, as its pieces may still be in view. This only raises
    // the flag; the manager does the removing.
    if ((exploded_ && x < -300) || (!exploded_ && x < -50)) remove_ = true;
    updatePhysics();
    updateExplosionSpikes();
    if (particleGravel_) updateGravel();
}

// Replaces tick() for a step. Running both in one step would turn and pull the pieces twice.
void Spike::keepDebrisFalling() {
    // The pieces' part of the step only: scrolled with the view, then turned and pulled down.
    scrollPieces();
    updateExplosionSpikes();
}

void Spike::scrollPieces() {
    // The pieces stay in place in the world while the view scrolls.
    const CGPoint offset = camera_->offset();
    if (explosionSpikes_) {
        for (NSObject* o : *explosionSpikes_) {
            auto* piece = static_cast<GameEnginePhysicObject*>(o);
            if (piece->hasBody()) piece->moveBy(CGPointMake(lastCamPos_.x - offset.x, 0));
        }
    }
    lastCamPos_ = offset;
}

void Spike::updatePhysics() {
    if (!exploded_ && !hasPhysics_) {
        if (getScreenX() < 100) createPhysics();
    } else if (hasPhysics_ && sprite()) {
        setPos(sprite()->position());
    }
    scrollPieces();
}

void Spike::updateExplosionSpikes() {
    if (!explosionSpikes_) return;
    for (NSObject* o : *explosionSpikes_) {
        auto* piece = static_cast<GameEnginePhysicObject*>(o);
        if (!piece->hasBody()) continue;
        CCSprite* s = piece->sprite();
        // The piece stays in the array without a body, and the check above skips it from then on.
        if (s && s->position().y < -80) {
            piece->destroyBody();
            continue;
        }
        piece->rotateByDegress(piece->userData2());
        if (s) s->setScale(std::max(0.1f, s->scaleX() - 0.0005f));
        piece->accelerateYBy(-0.5f);
    }
}

void Spike::startGravel(CCParticleSystemQuad* p) {
    particleGravel_ = p;
    gravelStartX_ = static_cast<float>(random() % 300 + 180);
}

void Spike::updateGravel() {
    if (!isGravelStarted_ && !exploded_ && getScreenX() < gravelStartX_) {
        particleGravel_->resetSystem();
        GameEngineAudio::Instance()->playEffect(random() % 100 < 50 ? "gravel1.wav" : "gravel2.wav", 0.4f);
        // Set once, so the emitter restarts and the sound plays a single time per spike. From then
        // on the emitter follows the spike's x, even after a burst.
        isGravelStarted_ = true;
    }
    if (isGravelStarted_) particleGravel_->setPosition(CGPointMake(getScreenX(), endY_ + (isPad_ ? kPadShift : 0)));
}

void Spike::handleShortening() {
    if (!isShortening_) return;
    if (spikeType_ == 1) {
        if (isPad_ && currentShortenLen_ < 20) return;
        worldY_ -= shorteningMoveSpeed_;
        currentShortenLen_ -= shorteningMoveSpeed_;
        if (worldY_ <= shortenDestinationY_) {
            worldY_ = shortenDestinationY_;
            isShortening_ = false;
        }
    } else {
        if (isPad_ && currentShortenLen_ < 12) return;
        worldY_ += shorteningMoveSpeed_;
        currentShortenLen_ -= shorteningMoveSpeed_;
        if (worldY_ >= shortenDestinationY_) {
            worldY_ = shortenDestinationY_;
            isShortening_ = false;
        }
    }
}

// Length 160 hanging, not on an iPad: steps of 10 take the anchor from 470 to 630 - 64 = 566, the
// tenth one clamped. length_ keeps its value, so shortening a finished, unburst spike again moves
// it nowhere.
void Spike::shorten() {
    if (isShortening_) return;
    shortenDestinationY_ = getWorldYForLen(0.4f * length_);
    if (spikeType_ == 0 && isPad_) shortenDestinationY_ += kPadShift;
    currentShortenLen_ = length_;
    shorteningMoveSpeed_ = length_ / 16;
    isShortening_ = true;
}

void Spike::handleMoveRight() {
    if (moveRightSpeed_ <= 0) return;
    moveRightSpeed_ = std::max(0.0f, moveRightSpeed_ - 0.05f * gh_->scrollSpeed());
    // The speed drops before it is used. From 10 at scroll speed 4 it loses 0.2 a step, and the
    // spike slides about 245 points in 50 steps.
    worldX_ += moveRightSpeed_;
}

void Spike::moveRight() {
    moveRightSpeed_ = GameEngineMath::Instance()->scaleValueWithSource(static_cast<float>(gh_->difficultyLevel()), 1,
                                                                        100, 10.0f, 16.5f);
}

void Spike::explode() {
    if (exploded_) return;
    createPhysics();
    // The pieces scroll from the current view on; an older offset would make them jump on their
    // first step.
    lastCamPos_ = camera_->offset();
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    CCNode* parent = sheet ? sheet->spriteBatchNode() : nullptr;
    CCArray* pieces = sprite() ? objectsFromSprite(sprite(), parent, 1, 10, CGRectMake(-10, -45, 500, 410), 1.0f, 0.1f,
                                                   0.1f, true, "spike")
                               : nullptr;
    explosionSpikes_ = pieces ? pieces : CCArray::array();
    const float s = GameEngineMath::Instance()->scaleValueWithSource(static_cast<float>(gh_->difficultyLevel()), 1, 100,
                                                                      2.5f, 5.0f);
    for (NSObject* o : *explosionSpikes_) {
        auto* piece = static_cast<GameEnginePhysicObject*>(o);
        // Type 5 keeps the pieces out of collidesWith(), which answers to type 1 only.
        piece->setPhysicType(5);
        piece->setUserData2(static_cast<float>(random() % 10 + 5));
        // Half the pieces spin the other way.
        if (random() % 100 < 50) piece->setUserData2(-piece->userData2());
        const float a = static_cast<float>(rand() % 360) * static_cast<float>(M_PI) / 180.0f;
        // A speed of 20 in a random direction plus a push right: 2.5 * 2.5 = 6.25 at level 1, 12.5
        // at level 100.
        piece->adjustVelocityBy(CGPointMake(20 * std::cos(a) + 2.5f * s, 20 * std::sin(a)));
    }
    if (sprite() && sheet) sheet->setFrame(NSFormat("brokenSpike%d.png", static_cast<int>(random() % 3)), sprite());
    const float top = GameEngineDevice::Instance()->fixAspectRatioPositionForY(320);
    worldY_ = spikeType_ == 0 ? top + static_cast<float>(random() % 6) : -static_cast<float>(random() % 6);
    destroyBody();
    // Box2D frees the fixtures with their body, so the pointers must not outlive it. With
    // hasPhysics_ false and exploded_ true, updatePhysics() makes no new body.
    mainFixture_ = edgeFixture_ = nullptr;
    hasPhysics_ = false;
    exploded_ = true;
}
