/*
 * Flies the one shared enemy plane from right to left with its engine sound. activateAt starts a
 * flight, tick moves the sprite and then brings gain and body into line with it, and doKamikaze
 * turns level flight into a dive. The sprite's visibility is the active flag, so deactivate ends a
 * flight by hiding it. The object, its sprite and its sound stream are reused for the next flight.
 */
#include "Plane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CCAction.h"
#include "CCActionInterval.h"
#include "CCSprite.h"
#include "GameEngineAnimationProvider.h"
#include "GameEngineAudio.h"
#include "GameEngineBase.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"
#include "GameEngineAudioStream.h"

NS_IMPLEMENT_CLASS(Plane, GameEnginePhysicObject)

namespace {
// The loudest the engine gets; gainFor scales down from here.
constexpr float kTopGain = 0.35f;
}

Plane* Plane::Instance() {
    static Plane* plane = nullptr;
    if (!plane) plane = NSMake<Plane>([](Plane* p) { return p->init(); });
    return plane;
}

bool Plane::init() {
    if (!GameEnginePhysicObject::init()) return false;
    gh_ = GameHelper::Instance();
    setPhysicType(3);
    // The sprite leads and the body follows: updateSpritePosition moves it and updatePhysics
    // copies the position to the body.
    setEnableSpriteUpdate(false);
    setEnableSpriteRotation(false);
    if (GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet()) {
        if (CCSprite* s = sheet->spriteWithFrame("plane0.png", CGPointZero)) {
            setSprite(s);
            s->setVisible(false);
            s->setScaleX(-1);
        }
    }
    if (GameEngineAudioStream* stream = GameEngineAudio::Instance()->getAudioStreamForEffect("dg_plane22.wav")) {
        stream->setLooping(true);
        // Silent until updateGain sets a gain from the position.
        stream->setGain(0);
        setSound(stream);
    }
    doingKamikaze_ = false;
    kamikazeSpeed_ = 1.0f;
    return true;
}

Plane::~Plane() {
    if (sound_) sound_->stop();
}

void Plane::setSound(GameEngineAudioStream* s) { sound_ = s; }

bool Plane::isActive() const { return sprite() && sprite()->visible(); }

void Plane::activateAt(CGPoint p, float v) {
    setUserData(0);
    if (sound_) sound_->setPitch(1.0f);
    CCSprite* s = sprite();
    doingKamikaze_ = false;
    if (!s) return;
    s->setRotation(0);
    s->stopAllActions();
    if (CCAnimation* animation = GameEngineAnimationProvider::Instance()->getAnimation("plane")) {
        if (animation->frames()->count() > 0)
            s->runAction(CCRepeatForever::actionWithAction(CCAnimate::actionWithAnimation(animation, false)));
    }
    float y = p.y;
    if (GameEngineDevice::Instance()->isIPad()) y += 32;
    s->setPosition(GameEngineCamera::Instance()->posForLayer(CGPointMake(p.x, y)));
    s->setVisible(true);
    speed_ = v;
    startY_ = y;
    // Starts the bobbing upwards or downwards with equal chance.
    goingUp_ = random() % 100 < 50;
    if (sound_ && !GameEngineAudio::Instance()->disabled()) sound_->play();
}

void Plane::tick(float dt) {
    // speed_ is the distance per 1/60 s: with speed_ 2 and a dt of 1/30 the plane moves 4 points.
    curSpeed_ = speed_ / (1.0f / 60.0f) * dt;
    if (!isActive()) return;
    if (doingKamikaze_) {
        // Forward speed fades by 1 % a tick while the fall gains 0.25 a tick, from 1 up to 60. As
        // curSpeed_ is already set, the slower speed counts from the next tick.
        speed_ *= 0.99f;
        kamikazeSpeed_ = std::min(60.0f, kamikazeSpeed_ + 0.25f);
    }
    CCSprite* s = sprite();
    // Passing the left edge ends only a level flight; a dive goes on until it is below -200.
    if (!doingKamikaze_ && s->position().x < -90) {
        deactivate();
        return;
    }
    if (s->position().y < -200) {
        deactivate();
        return;
    }
    updateSpritePosition();
    updateGain();
    updatePhysics();
}

void Plane::doKamikaze() {
    if (!isActive()) return;
    doingKamikaze_ = true;
    kamikazeSpeed_ = 1.0f;
    // Stays 1 until activateAt sets it back to 0.
    setUserData(1);
}

void Plane::deactivate() {
    if (CCSprite* s = sprite()) {
        s->setVisible(false);
        s->stopAllActions();
    }
    if (body()) destroyBody();
    // Cleared so that the next flight builds a new body.
    hasPhysics_ = false;
    if (sound_) sound_->stop();
}

void Plane::createPhysics() {
    if (!sprite()) return;
    hasPhysics_ = createBoxBody(GameEngineBase::physicWorld(), sprite()->position(), 18.9f, 6.6f, 1.0f, 0.1f, 0.1f,
                                true, false);
}

void Plane::updatePhysics() {
    if (!sprite()) return;
    if (!hasPhysics_) {
        // The body appears only once the plane has come left of 150; if creating it fails, the
        // next tick tries again.
        if (sprite()->position().x < 150) createPhysics();
    } else {
        setPos(sprite()->position());
    }
}

void Plane::updateSpritePosition() {
    CCSprite* s = sprite();
    CGPoint p = s->position();
    p.x -= curSpeed_;
    if (doingKamikaze_) {
        p.y -= kamikazeSpeed_;
        // The nose drops one degree a tick until it points straight down.
        s->setRotation(std::max(-90.0f, s->rotation() - 1.0f));
    } else if (goingUp_) {
        p.y += 0.05f;
        // Level flight bobs 4 points either side of startY_; at 0.05 a tick, going from one end to
        // the other takes 160 ticks.
        if (p.y > startY_ + 4) {
            p.y = startY_ + 4;
            goingUp_ = false;
        }
    } else {
        p.y -= 0.05f;
        if (p.y < startY_ - 4) {
            p.y = startY_ - 4;
            goingUp_ = true;
        }
    }
    s->setPosition(p);
}

// Gain by position. In level flight it ramps over the 90 points beyond 440 and below 0: x = 485
// and x = -45 both give half of kTopGain, 0.175. A dive ignores the left edge and fades with depth
// instead, from full at y = 0 to silence at -200, the height at which tick ends the flight.
float Plane::gainFor(float x, float y) const {
    if (x > 530) return 0;
    if (!doingKamikaze_ && x < -90) return 0;
    if (y < -200) return 0;
    if (doingKamikaze_) {
        if (!isActive() || y >= 0) return kTopGain;
        return kTopGain * (1 - std::fabs(y) / 200);
    }
    if (x < 0) return kTopGain * (1 - std::fabs(x) / 90);
    if (x > 440) return kTopGain * (1 - (x - 440) / 90);
    return kTopGain;
}

void Plane::updateGain() {
    if (!sprite() || !sound_) return;
    sound_->setGain(gainFor(sprite()->position().x, sprite()->position().y));
    // The engine whines higher during a dive, from 1.0 to 1.4 in about 80 ticks; activateAt resets
    // the pitch.
    if (doingKamikaze_) sound_->setPitch(std::min(1.4f, sound_->pitch() + 0.005f));
}
