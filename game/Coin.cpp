/*
 * Carries one seed from its placing to its removal. Each tick applies the push, then moves the
 * sprite, then the body, and then tests for the end, so the body gets the position computed in the
 * same step. The seed does not remove itself: it sets mustRemove_, which CoinManager checks on a
 * later step. worldPos_ is the resting point, while the current bobbing height exists only in the
 * sprite.
 */
#include "Coin.h"

#include <algorithm>
#include <cstdlib>

#include "CCSprite.h"
#include "GameEngineAudio.h"
#include "GameEngineBase.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"

NS_IMPLEMENT_CLASS(Coin, GameEnginePhysicObject)

Coin* Coin::coinWithPosition(CGPoint p) {
    return NSMakeAutoreleased<Coin>([&](Coin* c) { return c->initWithPosition(p); });
}

bool Coin::initWithPosition(CGPoint p) {
    if (!GameEnginePhysicObject::init()) return false;
    gh_ = GameHelper::Instance();
    camera_ = GameEngineCamera::Instance();
    worldPos_ = p;
    if (GameEngineDevice::Instance()->isIPad()) worldPos_.y += 32;
    if (GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet()) {
        if (CCSprite* s = sheet->spriteWithFrame("coin.png", CGPointZero)) {
            setSprite(s);
            s->setPosition(camera_->posForLayer(p));
        }
    }
    isCollected_ = mustRemove_ = hasPhysics_ = false;
    // About half the seeds start upward, so neighbours do not all bob in step.
    movingUp_ = random() % 100 < 50;
    moveRightSpeed_ = 0;
    setEnableSpriteUpdate(false);
    additionalRotation_ = 0;
    return true;
}

void Coin::createPhysics() {
    // Made where the seed shows: bodies live in screen points, like the bird's.
    const CGPoint at = sprite() ? sprite()->position() : camera_->posForLayer(worldPos_);
    // hasPhysics_ is set only on success, so a failed attempt is repeated on the next tick.
    if (createCircleBody(GameEngineBase::physicWorld(), at, 14.0f, 1.0f, 0.1f, 0.1f, true, false)) {
        setPhysicType(4);
        hasPhysics_ = true;
    }
}

void Coin::tick(float) {
    handleMoveRight();
    updateScreenPos();
    updatePhysics();
    CCSprite* s = sprite();
    if (!s) {
        mustRemove_ = true;
        return;
    }
    if (s->position().x < -40) {
        mustRemove_ = true;
    } else if (isCollected_) {
        // Held at 0 while it waits behind an older seed: a negative scale
        // would draw it mirrored and growing again.
        s->setScale(std::max(0.0f, s->scaleX() - 0.05f));
        if (s->scaleX() <= 0) mustRemove_ = true;
    }
}

void Coin::collidesWith(GameEnginePhysicObject* other, b2Contact*) {
    // The body remains while the seed shrinks, so further contacts can arrive; the flag keeps the
    // sound and the count to one.
    if (isCollected_ || !other || other->physicType() != 1) return;
    isCollected_ = true;
    GameEngineAudio::Instance()->playEffect("bite.wav", 0.9f, 0, 0.7f, false);
    gh_->starCollected();
}

void Coin::moveRight() {
    moveRightSpeed_ = GameEngineMath::Instance()->scaleValueWithSource(static_cast<float>(gh_->difficultyLevel()), 1,
                                                                        100, 14.0f, 20.5f);
    // The extra spin lies between 3.5 and 23.4 per step.
    additionalRotation_ = static_cast<float>(random() % 200) / 10 + 3.5f;
}

void Coin::handleMoveRight() {
    if (additionalRotation_ > 0)
        additionalRotation_ = std::max(0.0f, additionalRotation_ - (moveRightSpeed_ > 0 ? 0.1f : 0.2f));
    // The push fades faster when the course scrolls faster. At scroll speed 2.5 it loses 0.125 a
    // step, so a push of 14 lasts 112 steps. It moves the resting point itself, so the seed does
    // not drift back.
    if (moveRightSpeed_ > 0) {
        moveRightSpeed_ = std::max(0.0f, moveRightSpeed_ - 0.05f * gh_->scrollSpeed());
        worldPos_.x += moveRightSpeed_;
    }
}

void Coin::updateScreenPos() {
    CCSprite* s = sprite();
    if (!s) return;
    // The bobbing height is kept in the sprite's own y, relative to the layer.
    float y = s->position().y + camera_->offset().y;
    // Moves between 6 points below and 6 above the resting height, about 48 steps each way.
    // Clamping at the ends keeps the height in range even when it starts outside.
    if (movingUp_) {
        y += 0.25f;
        if (y > worldPos_.y + 6) {
            y = worldPos_.y + 6;
            movingUp_ = false;
        }
    } else {
        y -= 0.25f;
        if (y < worldPos_.y - 6) {
            y = worldPos_.y - 6;
            movingUp_ = true;
        }
    }
    s->setPosition(camera_->posForLayer(CGPointMake(worldPos_.x, y)));
    s->setRotation(s->rotation() + additionalRotation_ + 2.0f);
}

void Coin::updatePhysics() {
    if (!sprite()) return;
    if (!hasPhysics_) {
        if (sprite()->position().x < 100) createPhysics();
    } else {
        // The sprite leads and the body follows, so contacts happen where the seed is drawn.
        setPos(sprite()->position());
    }
}
