#pragma once
// One rock spike of the landscape, hanging from the top (type 0) or standing
// on the ground (type 1), reaching `length` points into the 320-point-high
// flying area. It scrolls with the camera, gets its two-box body only near
// the bird, reports whether the bird grazed its tip (1) or hit it (2), and can
// be shortened, pushed right or burst into falling pieces. A hanging spike
// can drop a trail of gravel.
#include "Foundation/Ref.h"
#include "GameEnginePhysicObject.h"
#include "Support/CCArray.h"

class CCParticleSystemQuad;
class GameEngineCamera;
class GameHelper;

class Spike : public GameEnginePhysicObject {
    NS_CLASS(Spike, GameEnginePhysicObject)

    // Autoreleased.
    static Spike* spikeWithType(int type, float x, float len, bool plane);
    bool initWithType(int type, float x, float len, bool plane);
    ~Spike() override;

    void tick(float dt);
    // Loses 60 % of its length over about ten ticks; ignored while shortening.
    void shorten();
    // Slides right, slowing with the scroll speed.
    void moveRight();
    // Bursts into pieces; ignored once exploded.
    void explode();
    // Takes the manager's gravel emitter; the gravel starts at a random screen x.
    void startGravel(CCParticleSystemQuad* p);
    // After the run: only the pieces scroll and fall.
    void keepDebrisFalling();

    // 6 points wide around the sprite's screen x, the visible part in height.
    CGRect getScreenRect() const;
    float getScreenX() const;
    float getEndY() const { return endY_; }
    void calcEndY();
    // The sprite anchor's world y for a length (without the iPad's 32).
    float getWorldYForLen(float len) const;
    bool isMovingRight() const override { return moveRightSpeed_ > 0; }
    void collidesWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    // A spike that makes way for the plane keeps 25 to 59 % of its length, 30 at least.
    void changeLengthForPlane();

    void createSprite();
    void updateScreenPos();
    void createPhysics();
    void updatePhysics();
    void updateExplosionSpikes();
    void updateGravel();
    void handleShortening();
    void handleMoveRight();

    bool exploded() const { return exploded_; }
    void setExploded(bool e) { exploded_ = e; }
    CCArray* explosionSpikes() const { return explosionSpikes_.get(); }
    void setExplosionSpikes(CCArray* a) { explosionSpikes_ = a; }
    bool hasPlane() const { return hasPlane_; }
    void setHasPlane(bool p) { hasPlane_ = p; }
    int collisionType() const { return collisionType_; }
    void setCollisionType(int t) { collisionType_ = t; }
    bool handledSpikeTouch() const { return handledSpikeTouch_; }
    void setHandledSpikeTouch(bool h) { handledSpikeTouch_ = h; }
    float worldX() const { return worldX_; }
    void setWorldX(float x) { worldX_ = x; }
    float worldY() const { return worldY_; }
    float length() const { return length_; }
    void setLength(float l) { length_ = l; }
    int spikeType() const { return spikeType_; }
    void setSpikeType(int t) { spikeType_ = t; }
    bool remove() const { return remove_; }
    void setRemove(bool r) { remove_ = r; }
    bool hasPhysics() const { return hasPhysics_; }
    bool isShortening() const { return isShortening_; }
    float moveRightSpeed() const { return moveRightSpeed_; }
    bool isGravelStarted() const { return isGravelStarted_; }
    float gravelStartX() const { return gravelStartX_; }
    b2Fixture* mainFixture() const { return mainFixture_; }
    b2Fixture* edgeFixture() const { return edgeFixture_; }

private:
    void scrollPieces();

    int spikeType_ = 0;
    float worldX_ = 0;
    float length_ = 0;
    float worldY_ = 0;
    GameHelper* gh_ = nullptr;
    GameEngineCamera* camera_ = nullptr;
    bool remove_ = false;
    bool hasPhysics_ = false;
    int collisionType_ = 0;
    bool handledSpikeTouch_ = false;
    b2Fixture* mainFixture_ = nullptr;
    b2Fixture* edgeFixture_ = nullptr;
    bool hasPlane_ = false;
    float endY_ = 0;
    float shortenDestinationY_ = -1;
    bool isShortening_ = false;
    float shorteningMoveSpeed_ = 0;
    float currentShortenLen_ = 0;
    bool exploded_ = false;
    Ref<CCArray> explosionSpikes_;
    CGPoint lastCamPos_{0, 0};
    float moveRightSpeed_ = 0;
    CCParticleSystemQuad* particleGravel_ = nullptr;  // the manager's, not retained
    float gravelStartX_ = -10000;
    bool isGravelStarted_ = false;
    bool isPad_ = false;
};
