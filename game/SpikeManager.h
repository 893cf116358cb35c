#pragma once
// The landscape generator: keeps the live spikes (oldest first), adds a new
// one whenever the last has scrolled onto the screen, choosing its side,
// length and distance from the previous one by the difficulty level, now and
// then sends the plane or places a seed, raises the difficulty every few
// spikes, drops spikes that have left the screen, and carries out the
// spike-related abilities. Sides, lengths, gaps and planes come from the
// seedable GameEngineRandom, so a seed gives the same landscape; seeds and
// effects use the C library's random(). Reached through Instance().
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Spike.h"
#include "CCParticleSystemQuad.h"
#include "Support/CCArray.h"
#include "ccTypes.h"

class CoinManager;
class GameEngineCamera;
class GameHelper;
class Plane;

class SpikeManager : public NSObject {
    NS_CLASS(SpikeManager, NSObject)

    static SpikeManager* Instance();

    bool init() override;
    // A new run: no spikes, the counters back; with addStart the start spikes.
    void reset(bool addStart);
    void tick(float dt);
    void addStartSpikes();
    void addSpike(bool isStart);
    // The first spike with that collision type (2 hit, 1 grazed), else nullptr.
    Spike* getCollidingSpike(int type) const;
    // A cannon ball at screen point p bursts the spike it meets.
    bool explodeCollidingSpike(CGPoint p);
    // The abilities; each answers NO, changing nothing, when used too soon.
    bool explodeSpikes();
    bool shortenSpikes();
    bool moveSpikesRightFromWorldX(float x);
    bool isSomeSpikeMovingRight() const;
    void keepDebrisFalling();
    void fadeTo(GLubyte opacity, float t);
    Spike* getLastSpike() const;

    int getRandomSpikeType();
    int getOppositeSpikeTypeToPrevious() const;
    float getRandomSpikeLen(bool isStart);
    void updateMinMaxSpikeLen();
    void checkAdd();
    void checkRemove();
    void manageGravel();
    void resetGravel();

    Spike* previousSpike() const { return previousSpike_.get(); }
    void setPreviousSpike(Spike* s);
    CCParticleSystemQuad* particleGravel() const { return particleGravel_.get(); }
    void setParticleGravel(CCParticleSystemQuad* p);
    CCArray* spikes() const { return spikes_.get(); }
    int spikesBeforeIncDifficulty() const { return spikesBeforeIncDifficulty_; }
    float maxSpikeLen() const { return maxSpikeLen_; }
    float minSpikeLen() const { return minSpikeLen_; }
    float timeSinceAbility() const { return timeSinceAbility_; }
    void setTimeSinceAbility(float t) { timeSinceAbility_ = t; }
    float timeSincePlane() const { return timeSincePlane_; }
    void setTimeSincePlane(float t) { timeSincePlane_ = t; }
    float timeSinceReset() const { return timeSinceReset_; }
    void setTimeSinceReset(float t) { timeSinceReset_ = t; }
    float timeSinceLastCoin() const { return timeSinceLastCoin_; }
    void setTimeSinceLastCoin(float t) { timeSinceLastCoin_ = t; }

private:
    // The base gap before scaling, from the previous spike to a new one.
    float baseGap(const Spike* prev, int type, float len) const;
    void placeCoin(const Spike* prev, int type, float x, float len);

    Ref<CCArray> spikes_;
    GameEngineCamera* camera_ = nullptr;
    Ref<Spike> previousSpike_;
    Plane* plane_ = nullptr;
    GameHelper* gh_ = nullptr;
    int spikesBeforeIncDifficulty_ = 6;
    float maxSpikeLen_ = 275;
    float minSpikeLen_ = 30;
    CoinManager* coinManager_ = nullptr;
    float timeSinceReset_ = 0;
    float timeSinceLastCoin_ = 0;
    float timeSinceAbility_ = 1000;
    float timeSincePlane_ = 0;
    Ref<CCParticleSystemQuad> particleGravel_;
    float timeBeforeNextGravel_ = 0;
};
