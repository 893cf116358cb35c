#pragma once
// The one plane obstacle: sent from the right towards a shortened spike, it
// flies left faster than the landscape scrolls while bobbing, its engine
// sound fading in and out at the screen's edges. A bird ability sends it
// into a nose dive. Active while its sprite shows. Reached through Instance().
#include "Foundation/Ref.h"
#include "GameEngineAudioStream.h"
#include "GameEnginePhysicObject.h"

class GameHelper;

class Plane : public GameEnginePhysicObject {
    NS_CLASS(Plane, GameEnginePhysicObject)

    static Plane* Instance();

    bool init() override;
    ~Plane() override;

    // Shows the plane at the world point p flying left v points per step.
    void activateAt(CGPoint p, float v);
    // dt is the game step divided by the slow-motion factor.
    void tick(float dt);
    // The nose dive; only while active.
    void doKamikaze();
    bool isActive() const;
    // Hidden, without body, actions and sound.
    void deactivate();

    void createPhysics();
    void updatePhysics();
    void updateSpritePosition();
    void updateGain();

    float speed() const { return speed_; }
    void setSpeed(float v) { speed_ = v; }
    float startX() const { return startX_; }
    void setStartX(float x) { startX_ = x; }
    float startY() const { return startY_; }
    GameEngineAudioStream* sound() const { return sound_.get(); }
    void setSound(GameEngineAudioStream* s);
    bool doingKamikaze() const { return doingKamikaze_; }
    float kamikazeSpeed() const { return kamikazeSpeed_; }
    bool hasPhysics() const { return hasPhysics_; }
    // The engine sound's level for a sprite at (x, y) (0.35 at most).
    float gainFor(float x, float y) const;

private:
    float speed_ = 0;
    float startX_ = 0;
    float startY_ = 0;
    Ref<GameEngineAudioStream> sound_;
    GameHelper* gh_ = nullptr;
    bool goingUp_ = false;
    bool hasPhysics_ = false;
    float curSpeed_ = 0;
    bool doingKamikaze_ = false;
    float kamikazeSpeed_ = 1.0f;
};
