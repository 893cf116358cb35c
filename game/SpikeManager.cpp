/*
 * Runs the row of rocks: keeps the list ordered from left to right, drops those scrolled out, and
 * adds new ones at the right whose type, length and distance depend on the previous one and the
 * difficulty. tick() refreshes the length limits before adding, since lengths and gaps are drawn
 * from them, and moves the spikes last. Adding a spike may also send the plane, place a coin or
 * raise the difficulty. The three abilities that act on the list share one waiting timer.
 */
#include "SpikeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CCActionInterval.h"
#include "CCLayer.h"
#include "CCParticleSystemQuad.h"
#include "CCSprite.h"
#include "CoinManager.h"
#include "GameEngineAudio.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineMath.h"
#include "GameEngineRandom.h"
#include "GameHelper.h"
#include "Plane.h"
#include "Spike.h"

NS_IMPLEMENT_CLASS(SpikeManager, NSObject)

namespace {

// The remainder, 0 for a divisor of 0 (a spent range gives no random part).
long mod(long a, long b) { return b == 0 ? 0 : a % b; }

float scale(float v, float a, float b, float c, float d) {
    return GameEngineMath::Instance()->scaleValueWithSource(v, a, b, c, d);
}

float scaleInv(float v, float a, float b, float d, float c) {
    return GameEngineMath::Instance()->scaleValueInvertedWithSource(v, a, b, d, c);
}

int engineRand() { return GameEngineRandom::Instance()->rand(); }

// The tip's height: 320 - length for a hanging spike, the length for a standing one.
float tipOf(int type, float len) { return type == 0 ? 320 - len : len; }

}  // namespace

SpikeManager* SpikeManager::Instance() {
    static SpikeManager* manager = nullptr;
    if (!manager) manager = NSMake<SpikeManager>([](SpikeManager* m) { return m->init(); });
    return manager;
}

bool SpikeManager::init() {
    if (!NSObject::init()) return false;
    gh_ = GameHelper::Instance();
    spikes_ = CCArray::array();
    camera_ = GameEngineCamera::Instance();
    plane_ = Plane::Instance();
    coinManager_ = CoinManager::Instance();
    particleGravel_ = CCParticleSystemQuad::particleWithFile("particleGravel.plist");
    if (particleGravel_) {
        particleGravel_->setPositionType(2);
        if (CCLayer* layer = gh_->gameLayer()) layer->addChild(particleGravel_.get(), -1);
    }
    reset(false);
    return true;
}

void SpikeManager::setPreviousSpike(Spike* s) { previousSpike_ = s; }
void SpikeManager::setParticleGravel(CCParticleSystemQuad* p) { particleGravel_ = p; }

void SpikeManager::reset(bool addStart) {
    resetGravel();
    spikes_->removeAllObjects();
    previousSpike_ = nullptr;
    spikesBeforeIncDifficulty_ = 6;
    maxSpikeLen_ = 275;
    minSpikeLen_ = 30;
    timeSincePlane_ = 0;
    // Far above the longest wait, so an ability works right from the start.
    timeSinceAbility_ = 1000;
    if (addStart) addStartSpikes();
    timeSinceReset_ = 0;
}

void SpikeManager::resetGravel() {
    timeBeforeNextGravel_ = static_cast<float>(random() % 25 + 15);
    if (particleGravel_) {
        particleGravel_->stopSystem();
        particleGravel_->setPosition(CGPointMake(500, 0));
    }
}

void SpikeManager::tick(float dt) {
    timeBeforeNextGravel_ -= dt;
    timeSinceLastCoin_ += dt;
    timeSinceReset_ += dt;
    timeSinceAbility_ += dt;
    timeSincePlane_ += dt;
    updateMinMaxSpikeLen();
    checkRemove();
    checkAdd();
    manageGravel();
    // A spike's tick never changes the list.
    for (NSObject* o : *spikes_) static_cast<Spike*>(o)->tick(dt);
}

void SpikeManager::updateMinMaxSpikeLen() {
    const auto level = static_cast<float>(gh_->difficultyLevel());
    // The two stretches meet at 233.75 for levels 14 and 15: the limit climbs fast at first, then
    // slowly up to 275.
    maxSpikeLen_ = level <= 14 ? scale(level, 1, 14, 192.5f, 233.75f) : scale(level, 15, 100, 233.75f, 275);
    // In cave type 0 a short list lowers the limit: 5 spikes give 45 / 7.5 = 6 points less, 50 or
    // more take nothing off.
    if (gh_->caveType() == 0)
        maxSpikeLen_ -= std::max(0.0f, 50 - static_cast<float>(spikes_->count())) / 7.5f;
    minSpikeLen_ = scale(level, 1, 100, 27, 54);
}

void SpikeManager::checkRemove() {
    // Looks at the front spike only, so at most one goes per tick. A spike that is ready for
    // removal behind a burst one waits until that has gone.
    if (spikes_->count() > 0 && static_cast<Spike*>(spikes_->objectAtIndex(0))->remove()) spikes_->removeObjectAtIndex(0);
}

void SpikeManager::checkAdd() {
    const float edge = GameEngineDevice::Instance()->fixAspectRatioPositionForX(480);
    // Several spikes may be added in one tick if the gaps are short. None is added while spikes
    // slide right, because a new place is measured from the previous spike, which may still be
    // moving.
    while ((!previousSpike_ || previousSpike_->getScreenX() < edge) && !isSomeSpikeMovingRight()) {
        const unsigned before = spikes_->count();
        addSpike(false);
        if (spikes_->count() == before) break;  // nothing could be added
    }
}

void SpikeManager::manageGravel() {
    Spike* last = getLastSpike();
    // A timer that has run out waits until the newest spike is a hanging one. That spike starts
    // the emitter itself once it has scrolled in far enough.
    if (timeBeforeNextGravel_ <= 0 && last && last->spikeType() == 0) {
        last->startGravel(particleGravel_.get());
        timeBeforeNextGravel_ = static_cast<float>(random() % 35 + 20);
    }
}

void SpikeManager::addStartSpikes() {
    // In cave type 0 the first spike lands at 300 + 85 = 385 and ends the loop. Otherwise the
    // first is at 200 and the next ones follow 60 to 117 apart, which makes three or four.
    do {
        addSpike(true);
    } while (getLastSpike() && getLastSpike()->worldX() < 330);
    // The next spike then starts from x 500, with no gap, plane or coin worked out against the
    // start spikes.
    previousSpike_ = nullptr;
}

int SpikeManager::getOppositeSpikeTypeToPrevious() const {
    return previousSpike_ && previousSpike_->spikeType() == 0 ? 1 : 0;
}

int SpikeManager::getRandomSpikeType() {
    const int r = engineRand() % 100;
    if (!previousSpike_) return r > 49 ? 1 : 0;
    return r > 9 ? getOppositeSpikeTypeToPrevious() : previousSpike_->spikeType();
}

float SpikeManager::getRandomSpikeLen(bool isStart) {
    if (isStart) return static_cast<float>(engineRand() % 50 + 30);
    return minSpikeLen_ + static_cast<float>(mod(engineRand(), static_cast<long>(maxSpikeLen_ - minSpikeLen_)));
}

float SpikeManager::baseGap(const Spike* prev, int type, float len) const {
    const float p = prev->length();
    const float range = maxSpikeLen_ - minSpikeLen_;
    // On the same side only the difference in length counts. With a range of 200, a standing spike
    // 100 longer than the last gets 75, one 100 shorter gets 55.
    if (prev->spikeType() == type) {
        const float d = len - p;
        if (type == 1) return d > 0 ? scale(d, 0, range, 0, 150) : scale(std::fabs(d), 0, range, 0, 110);
        return d > 0 ? scale(d, 0, range, 0, 110) : scale(std::fabs(d), 0, range, 0, 130);
    }
    // On opposite sides this is 320 less both lengths, negative if the tips overlap in height.
    // Lengths 250 and 185 overlap by 115; with a limit of 275 that is half of 230, so a standing
    // spike gets (80 + 255) / 2 = 167.5.
    const float opening = type == 1 ? tipOf(prev->spikeType(), p) - len : (320 - len) - p;
    const float k = type == 1 ? 80.0f : 90.0f;
    const float m = type == 1 ? 255.0f : 180.0f;
    if (opening > 0) return scaleInv(opening, 0, 320 - 2 * minSpikeLen_, k, 0);
    return scale(std::fabs(opening), 0, 2 * maxSpikeLen_ - 320, k, m);  // the tips overlap
}

void SpikeManager::addSpike(bool isStart) {
    const int caveType = gh_->caveType();
    const int level = gh_->difficultyLevel();
    int type;
    float len;
    float x;
    if (!isStart) {
        if (isSomeSpikeMovingRight()) return;
        type = getRandomSpikeType();
        len = getRandomSpikeLen(false);
        x = 500;
    } else {
        type = getRandomSpikeType();
        if (caveType == 0) type = 0;
        len = getRandomSpikeLen(true);
        x = caveType == 0 ? 300 : 200;
    }
    bool hasPlane = false;
    Ref<Spike> prev = previousSpike_;
    if (prev) {
        if (!isStart) {
            const float gap = baseGap(prev.get(), type, len);
            // A gap of 75 at level 1 gives 60 + 20 + 0 to 98, so 80 to 178 past the previous
            // spike. At level 100 the divisor is 0 and mod() drops the random part.
            x = prev->worldX() + gap * scale(static_cast<float>(level), 1, 100, 0.8f, 1.35f) + 20 +
                static_cast<float>(mod(engineRand(), 100 - level));
        } else {
            x = prev->worldX() + 60 + static_cast<float>(engineRand() % 58);
        }
        if (x > 1000 && len > 60 && timeSincePlane_ > 6 && !plane_->isActive() && engineRand() % 200 <= 4) {
            const float s = gh_->scrollSpeed();
            const float v = s + 1 + static_cast<float>(engineRand() % 15) / 10;
            // The plane flies where the rock would have been: a standing spike of 200 puts it at
            // 185, and the spike is cut to between 50 and 118 when made below.
            const float planeY = type == 1 ? len - 15 : 355.5f - len;
            // It reaches the spike's place when that place is 50 points from the screen's left edge.
            const float d = x - camera_->offset().x - 50;
            // With scroll speed 4, plane speed 6 and d = 400, the landscape needs 100 steps while
            // the plane covers 600, so it starts 200 (plus 31.5) right of the spike.
            const float planeX = x + 31.5f + d * (v / s) - d;
            plane_->activateAt(CGPointMake(planeX, planeY), v);
            timeSincePlane_ = 0;
            hasPlane = true;
        }
    }
    if (prev && prev->hasPlane()) x += 63;
    if (prev) placeCoin(prev.get(), type, x, len);
    if (caveType == 0) x += std::max(0.0f, 85 - static_cast<float>(spikes_->count()));

    Spike* spike = Spike::spikeWithType(type, x, len, hasPlane);
    // The list and previousSpike_ stay as they were; checkAdd() sees the unchanged count and
    // leaves its loop.
    if (!spike) return;
    spikes_->addObject(spike);
    previousSpike_ = spike;

    // The count keeps falling below 0 while the plane flies, so the level goes up with the first
    // spike added after it has gone.
    if (--spikesBeforeIncDifficulty_ <= 0 && !plane_->isActive()) {
        gh_->incDifficulty();
        spikesBeforeIncDifficulty_ = gh_->getSpikeOffsetToIncDifficulty();
    }
}

void SpikeManager::placeCoin(const Spike* prev, int type, float x, float len) {
    const auto level = static_cast<float>(gh_->difficultyLevel());
    // Level 1 asks for x above 1096 and a time of 4.96 since the reset, level 100 for 700 and 1.
    if (!(x > 1100 - 4 * level && timeSinceReset_ > 5.0f - 0.04f * level && !coinManager_->isCoinActive())) return;
    const int chance = static_cast<int>(scale(level, 1, 100, 18, level <= 75 ? 40.0f : 60.0f));
    if (random() % 100 >= chance) return;
    if (!(timeSinceLastCoin_ > scaleInv(level, 1, 100, 5.1f, 3.5f))) return;

    const float xp = prev->worldX();
    const float p = prev->length();
    const float tipP = tipOf(prev->spikeType(), p);
    const float tipN = tipOf(type, len);
    const long first = random();
    const long second = random();
    const float cx = xp + static_cast<float>(mod(first, static_cast<long>(x - xp)));
    float cy = static_cast<float>(second % 240 + 40);
    const bool nearPrev = std::fabs(cx - xp) < 30;
    const bool nearNew = std::fabs(cx - x) < 30;

    // Clear of the tips.
    if (prev->spikeType() == 1 && nearPrev && cy < tipP + 30) {
        // Above 250 there is little room past the tip, and the divisor below would turn negative.
        // A length of 100 gives heights from 130 to 279.
        if (p > 250) return;
        cy = p + 30 + static_cast<float>(mod(random(), static_cast<long>(250 - p)));
    }
    if (type == 1 && nearNew && cy < tipN + 30) {
        if (len > 250) return;
        cy = len + 30 + static_cast<float>(mod(random(), static_cast<long>(250 - len)));
    }
    if (prev->spikeType() == 0 && nearPrev && tipP - cy < 30) {
        if (p > 250) return;
        cy = 30 + static_cast<float>(mod(random(), static_cast<long>(std::fabs(250 - p))));
    }
    if (type == 0 && nearNew && cy > tipN - 30) {
        if (len > 250) return;
        cy = 30 + static_cast<float>(mod(random(), static_cast<long>(std::fabs(250 - len))));
    }
    // Between the spikes: near the line from tip to tip.
    if (!nearPrev && !nearNew && random() % 100 < 90) {
        // Equal tips give mid-height; between tips at 100 and 200 the guide halfway is 150.
        const float guide = tipN == tipP ? 160.0f : tipP + (tipN - tipP) * (cx - xp) / (x - xp);
        const float w = scale(level, 1, 100, 300, 35);
        // At level 100 a coin more than 35 off the guide is drawn anew within 17.5 of it; at level
        // 1 the limit is 300.
        if (std::fabs(cy - guide) > w) cy = guide - w / 2 + static_cast<float>(mod(random(), static_cast<long>(w)));
    }
    coinManager_->addCoinAt(CGPointMake(cx, cy));
    timeSinceLastCoin_ = 0;
}

Spike* SpikeManager::getCollidingSpike(int type) const {
    for (NSObject* o : *spikes_) {
        auto* spike = static_cast<Spike*>(o);
        if (spike->collisionType() == type) return spike;
    }
    return nullptr;
}

bool SpikeManager::explodeCollidingSpike(CGPoint p) {
    for (NSObject* o : *spikes_) {
        auto* spike = static_cast<Spike*>(o);
        // A burst spike cannot be struck again. The first match ends the search, and this blow
        // neither needs nor restarts the ability timer.
        if (spike->exploded()) continue;
        CGRect r = spike->getScreenRect();
        r.origin.x += 30;
        r.size.width += 60;
        if (CGRectContainsPoint(r, p)) {
            GameEngineAudio* audio = GameEngineAudio::Instance();
            audio->playEffect("stonebreak.mp3");
            audio->playEffect("woom.wav");
            spike->explode();
            return true;
        }
        std::printf("%d %d %d %d , %d %d\n", static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                    static_cast<int>(r.size.width), static_cast<int>(r.size.height), static_cast<int>(p.x),
                    static_cast<int>(p.y));
    }
    return false;
}

bool SpikeManager::explodeSpikes() {
    // After any of the three timed abilities, this one and shortenSpikes() wait for more than 2.5,
    // moveSpikesRightFromWorldX() for more than 1. A refusal returns false with no sound and no
    // change.
    if (!(timeSinceAbility_ > 2.5f)) return false;
    for (NSObject* o : *spikes_) static_cast<Spike*>(o)->explode();
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->playEffect("stonebreak.mp3");
    audio->playEffect("woom.wav");
    timeSinceAbility_ = 0;
    return true;
}

bool SpikeManager::shortenSpikes() {
    if (!(timeSinceAbility_ > 2.5f)) return false;
    GameEngineAudio::Instance()->playEffect("sp_rock.wav");
    for (NSObject* o : *spikes_) static_cast<Spike*>(o)->shorten();
    timeSinceAbility_ = 0;
    return true;
}

bool SpikeManager::moveSpikesRightFromWorldX(float x) {
    if (!(timeSinceAbility_ > 1.0f)) return false;
    for (NSObject* o : *spikes_) {
        auto* spike = static_cast<Spike*>(o);
        // Spikes at or left of x stay put. Until the last one has stopped sliding, checkAdd() adds
        // nothing.
        if (spike->worldX() > x) spike->moveRight();
    }
    timeSinceAbility_ = 0;
    return true;
}

bool SpikeManager::isSomeSpikeMovingRight() const {
    for (NSObject* o : *spikes_)
        if (static_cast<Spike*>(o)->isMovingRight()) return true;
    return false;
}

// Takes the place of tick(): no timers run, and no spikes are added or removed.
void SpikeManager::keepDebrisFalling() {
    for (NSObject* o : *spikes_) static_cast<Spike*>(o)->keepDebrisFalling();
}

void SpikeManager::fadeTo(GLubyte opacity, float t) {
    for (NSObject* o : *spikes_) {
        // Only the spikes' own sprites fade; the pieces of a burst one are left as they are.
        if (CCSprite* s = static_cast<Spike*>(o)->sprite()) s->runAction(CCFadeTo::actionWithDuration(t, opacity));
    }
}

Spike* SpikeManager::getLastSpike() const {
    return spikes_->count() > 0 ? static_cast<Spike*>(spikes_->lastObject()) : nullptr;
}
