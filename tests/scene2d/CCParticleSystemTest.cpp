// The particle emitter without a renderer: emission at the fixed step, life
// and death, gravity and radius modes, position types under a moving
// emitter, auto-removal, and the guards on its settings.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <vector>

#include "CCParticleSystem.h"
#include "Foundation/NSLog.h"
#include "SceneTestSupport.h"
#include "Support/CGPointExtension.h"

namespace {

// Records what the renderer hooks receive.
class RecordingSystem : public CCParticleSystem {
    NS_CLASS(RecordingSystem, CCParticleSystem)

    // A system that emits nothing by itself: long lives, no motion, no spread.
    static RecordingSystem* withParticles(unsigned n) {
        RecordingSystem* s =
            NSMakeAutoreleased<RecordingSystem>([&](RecordingSystem* r) { return r->initWithTotalParticles(n); });
        if (s) {
            s->setLife(100);
            s->setDuration(kCCParticleDurationInfinity);
        }
        return s;
    }

    void updateQuadWithParticle(sCCParticle* p, CGPoint newPosition) override {
        EXPECT_EQ(p, &particles_[particleIdx_]);
        drawn.push_back(newPosition);
    }
    void postStep() override { ++postSteps; }
    // One update; what it drew.
    std::vector<CGPoint> step(float dt) {
        drawn.clear();
        update(dt);
        EXPECT_EQ(particleIdx(), particleCount());
        return drawn;
    }

    std::vector<CGPoint> drawn;
    int postSteps = 0;
};
NS_IMPLEMENT_CLASS(RecordingSystem, CCParticleSystem)

class ParticleTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        srandom(7);
    }
};

TEST_F(ParticleTest, EmitsAtTheFixedStepWhateverTheFrameTime) {
    RecordingSystem* s = RecordingSystem::withParticles(100);
    s->setEmissionRate(10);
    const float frameTimes[] = {0.5f, 0.001f, 1.0f / 30};
    std::vector<unsigned> counts;
    for (int k = 1; k <= 25; ++k) {
        s->step(frameTimes[k % 3]);
        counts.push_back(s->particleCount());
    }
    // Six steps of 1/60 do not exceed 0.1: the first particle comes with the
    // 7th update, then one every 6.
    const std::vector<unsigned> expected = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4};
    EXPECT_EQ(counts, expected);
    float elapsed = 0;
    for (int k = 0; k < 25; ++k) elapsed += 1.0f / 60;
    EXPECT_EQ(s->elapsed(), elapsed);
    EXPECT_EQ(s->postSteps, 25);
}

TEST_F(ParticleTest, FullPoolKeepsItsEmitCounter) {
    RecordingSystem* s = RecordingSystem::withParticles(3);
    s->setEmissionRate(30);
    for (int k = 0; k < 40; ++k) s->step(0);
    ASSERT_TRUE(s->isFull());
    EXPECT_FALSE(s->addParticle());
    const float waiting = s->emitCounter();
    EXPECT_GT(waiting, 0.5f);  // it kept growing while the pool was full

    s->resetSystem();       // every live particle dies in the next update
    EXPECT_EQ(s->step(0).size(), 0u);
    EXPECT_EQ(s->particleCount(), 0u);
    s->step(0);  // the pent-up counter fills the pool at once
    EXPECT_EQ(s->particleCount(), 3u);
    EXPECT_NEAR(s->emitCounter(), waiting + 2.0f / 60 - 3.0f / 30, 1e-5);
}

TEST_F(ParticleTest, DurationStopsTheEmitterWhenElapsedFirstExceedsIt) {
    struct Case {
        float duration;
        int stopsAt;  // the update that stops it, 0 for never (within 1000)
    };
    // 2 s: the first single-precision sum of steps of 1/60 above 2.
    int overTwo = 0;
    for (float sum = 0; !(sum > 2); ++overTwo) sum += 1.0f / 60;
    EXPECT_EQ(overTwo, 121);
    for (const Case& c : {Case{kCCParticleDurationInfinity, 0}, Case{2, overTwo}, Case{0, 1}}) {
        SCOPED_TRACE(c.duration);
        RecordingSystem* s = RecordingSystem::withParticles(10);
        s->setDuration(c.duration);
        s->setEmissionRate(1);
        int stopped = 0;
        for (int k = 1; k <= 1000 && !stopped; ++k) {
            s->step(1.0f / 60);
            if (!s->active()) stopped = k;
        }
        EXPECT_EQ(stopped, c.stopsAt);
        if (stopped) {
            EXPECT_EQ(s->elapsed(), c.duration);  // stopSystem
            EXPECT_EQ(s->emitCounter(), 0);
        }
    }
    // A stopped system lets its particles live with the real delta time.
    RecordingSystem* s = RecordingSystem::withParticles(10);
    s->setLife(1);
    s->addParticle();
    s->stopSystem();
    s->step(0.75f);
    EXPECT_EQ(s->particleCount(), 1u);
    EXPECT_EQ(s->elapsed(), s->duration());
    s->step(0.5f);
    EXPECT_EQ(s->particleCount(), 0u);
}

TEST_F(ParticleTest, EndSizeAndEndRadiusMinusOneKeepTheStartValues) {
    RecordingSystem* g = RecordingSystem::withParticles(20);
    g->setStartSize(10);
    g->setStartSizeVar(5);
    g->setEndSize(kCCParticleStartSizeEqualToEndSize);
    g->setEndSizeVar(30);
    for (int i = 0; i < 20; ++i) g->addParticle();
    std::vector<float> born;
    for (unsigned i = 0; i < 20; ++i) born.push_back(g->particles()[i].size);
    for (int k = 0; k < 10; ++k) g->step(0.1f);
    for (unsigned i = 0; i < 20; ++i) {
        EXPECT_EQ(g->particles()[i].deltaSize, 0);
        EXPECT_EQ(g->particles()[i].size, born[i]);
        EXPECT_GE(born[i], 5);
        EXPECT_LE(born[i], 15);
    }

    // Radius mode: both random terms of the radii are drawn either way, so
    // with one seed the angles and turning rates drawn after them agree.
    auto radial = [](float endRadius) {
        srandom(99);
        RecordingSystem* r = RecordingSystem::withParticles(1);
        r->setEmitterMode(kCCParticleModeRadius);
        r->setStartRadius(50);
        r->setStartRadiusVar(10);
        r->setEndRadius(endRadius);
        r->setEndRadiusVar(20);
        r->setRotatePerSecond(90);
        r->setRotatePerSecondVar(30);
        r->setAngleVar(180);
        r->addParticle();
        return r;
    };
    RecordingSystem* keep = radial(kCCParticleStartRadiusEqualToEndRadius);
    RecordingSystem* shrink = radial(0);
    const sCCParticle& k0 = keep->particles()[0];
    const sCCParticle& s0 = shrink->particles()[0];
    EXPECT_EQ(k0.mode.B.radius, s0.mode.B.radius);
    EXPECT_EQ(k0.mode.B.angle, s0.mode.B.angle);
    EXPECT_EQ(k0.mode.B.degreesPerSecond, s0.mode.B.degreesPerSecond);
    EXPECT_EQ(k0.mode.B.deltaRadius, 0);
    EXPECT_LT(s0.mode.B.deltaRadius, 0);
    const float radius = k0.mode.B.radius;
    keep->step(1);
    EXPECT_EQ(keep->particles()[0].mode.B.radius, radius);
    EXPECT_NEAR(pointLength(keep->particles()[0].position), radius, 1e-3);
}

TEST_F(ParticleTest, GravityModeAccelerations) {
    RecordingSystem* s = RecordingSystem::withParticles(2);
    s->setRadialAccel(100);
    s->setTangentialAccel(100);
    s->addParticle();  // at the origin: no direction for the radial and tangential parts
    s->setSourcePosition(ccp(10, 0));
    s->addParticle();
    std::vector<CGPoint> drawn = s->step(0.5f);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(s->particles()[0].position, CGPointZero);
    // The other one: radial (1, 0) × 100, tangential (0, 1) × 100, over half a second.
    EXPECT_EQ(s->particles()[1].mode.A.dir, ccp(50, 50));
    EXPECT_EQ(s->particles()[1].position, ccp(35, 25));

    // Gravity is added unscaled; speed and direction come from the angle.
    RecordingSystem* g = RecordingSystem::withParticles(1);
    g->setGravity(ccp(0, -10));
    g->setSpeed(20);
    g->setAngle(90);
    ccContentScaleFactor = 2;
    g->addParticle();
    EXPECT_NEAR(g->particles()[0].mode.A.dir.x, 0, 1e-4);
    EXPECT_FLOAT_EQ(g->particles()[0].mode.A.dir.y, 40);  // pixels
    g->step(1);
    EXPECT_FLOAT_EQ(g->particles()[0].mode.A.dir.y, 30);
}

TEST_F(ParticleTest, LifeColourAndDeath) {
    RecordingSystem* s = RecordingSystem::withParticles(3);
    s->setLife(1);
    s->setStartColor({1, 0, 0, 1});
    s->setEndColor({0, 0, 1, 0});
    s->setStartSize(10);
    s->setEndSize(20);
    s->setStartSpin(0);
    s->setEndSpin(90);
    s->addParticle();
    s->step(0.25f);
    const sCCParticle& p = s->particles()[0];
    EXPECT_FLOAT_EQ(p.timeToLive, 0.75f);
    EXPECT_FLOAT_EQ(p.color.r, 0.75f);
    EXPECT_FLOAT_EQ(p.color.b, 0.25f);
    EXPECT_FLOAT_EQ(p.size, 12.5f);
    EXPECT_FLOAT_EQ(p.rotation, 22.5f);
    // A death moves the last live record into the hole, which is then processed.
    s->setLife(10);
    s->addParticle();
    s->addParticle();
    s->setSourcePosition(ccp(7, 7));
    s->setLife(10);
    EXPECT_EQ(s->step(0.8f).size(), 2u);
    EXPECT_EQ(s->particleCount(), 2u);
    // A lifetime of 0 dies at once without being drawn or harming anything.
    s->setLife(0);
    s->addParticle();
    EXPECT_EQ(s->step(0.01f).size(), 2u);
}

TEST_F(ParticleTest, ResetKillsLiveParticlesAndRestarts) {
    RecordingSystem* s = RecordingSystem::withParticles(50);
    s->setEmissionRate(60);
    s->setDuration(0.5f);
    for (int k = 0; k < 40; ++k) s->step(1.0f / 60);
    EXPECT_FALSE(s->active());
    ASSERT_GT(s->particleCount(), 20u);
    s->resetSystem();
    EXPECT_TRUE(s->active());
    EXPECT_EQ(s->elapsed(), 0);
    EXPECT_EQ(s->particleIdx(), s->particleCount());
    // The update after: the old ones die undrawn; new ones are emitted and drawn.
    const std::vector<CGPoint> drawn = s->step(1.0f / 60);
    EXPECT_EQ(s->particleCount(), drawn.size());
    EXPECT_LE(s->particleCount(), 2u);
}

TEST_F(ParticleTest, AutoRemoveLeavesTheParentInTheUpdateOfTheLastDeath) {
    CCNode* parent = CCNode::node();
    RecordingSystem* s = RecordingSystem::withParticles(2);
    parent->addChild(s);
    s->setAutoRemoveOnFinish(true);
    s->setLife(0.5f);
    s->addParticle();
    s->addParticle();
    s->step(0.25f);
    EXPECT_EQ(s->postSteps, 1);
    EXPECT_EQ(s->parent(), parent);
    s->retain();  // to look at it after the parent lets go
    s->step(0.25f);
    EXPECT_EQ(s->parent(), nullptr);
    EXPECT_EQ(parent->children()->count(), 0u);
    EXPECT_EQ(s->postSteps, 1);  // no postStep in that update
    s->release();

    // Without auto-removal the empty system stays.
    RecordingSystem* stays = RecordingSystem::withParticles(1);
    parent->addChild(stays);
    stays->setLife(0.1f);
    stays->addParticle();
    stays->step(1);
    EXPECT_EQ(stays->parent(), parent);
    EXPECT_EQ(stays->postSteps, 1);
}

TEST_F(ParticleTest, PositionTypesUnderAMovingEmitter) {
    struct Case {
        int type;
        CGPoint afterNodeMove, afterParentMove;
    };
    // World: stays where born in the world. Parent: stays where born in the
    // parent (moving the parent carries it). Attached: moves with the emitter.
    for (const Case& c : {Case{CCParticlePositionWorld, {-50, 0}, {-50, -30}},
                          Case{CCParticlePositionParent, {-50, 0}, {-50, 0}},
                          Case{CCParticlePositionAttached, {0, 0}, {0, 0}}, Case{7, {0, 0}, {0, 0}}}) {
        SCOPED_TRACE(c.type);
        CCNode* parent = CCNode::node();
        RecordingSystem* s = RecordingSystem::withParticles(2);
        parent->addChild(s);
        s->setPosition(ccp(100, 100));
        s->setPositionType(c.type);
        s->addParticle();
        EXPECT_EQ(s->step(0.1f), std::vector<CGPoint>{CGPointZero});
        s->setPosition(ccp(150, 100));
        EXPECT_EQ(s->step(0.1f), std::vector<CGPoint>{c.afterNodeMove});
        parent->setPosition(ccp(0, 30));
        EXPECT_EQ(s->step(0.1f), std::vector<CGPoint>{c.afterParentMove});
    }
    // At scale 2 the birth position and the tracking are in pixels.
    ccContentScaleFactor = 2;
    RecordingSystem* s = RecordingSystem::withParticles(1);
    s->setPosition(ccp(10, 0));
    s->setPositionType(CCParticlePositionParent);
    s->addParticle();
    EXPECT_EQ(s->particles()[0].startPosition, ccp(20, 0));
    s->setPosition(ccp(15, 0));
    EXPECT_EQ(s->step(0), std::vector<CGPoint>{ccp(-10, 0)});
}

TEST_F(ParticleTest, SettingsGuards) {
    RecordingSystem* s = RecordingSystem::withParticles(10);
    EXPECT_EQ(s->totalParticles(), 10u);
    // More than the pool holds is held at the pool's size.
    s->setTotalParticles(50);
    EXPECT_EQ(s->totalParticles(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(s->addParticle());
    // A limit below the live count: full, and nothing is written past the pool.
    s->setTotalParticles(5);
    EXPECT_TRUE(s->isFull());
    EXPECT_FALSE(s->addParticle());
    s->setEmissionRate(1000);
    s->step(0);
    EXPECT_EQ(s->particleCount(), 10u);

    // Mode properties assert in the other mode.
    EXPECT_EQ(assertionReason([&] { s->setStartRadius(1); }), "Particle Mode should be Radius");
    EXPECT_EQ(assertionReason([&] { s->rotatePerSecond(); }), "Particle Mode should be Radius");
    s->setEmitterMode(kCCParticleModeRadius);
    EXPECT_EQ(assertionReason([&] { s->setGravity(ccp(1, 1)); }), "Particle Mode should be Gravity");
    EXPECT_EQ(assertionReason([&] { s->speedVar(); }), "Particle Mode should be Gravity");
    EXPECT_EQ(assertionReason([] { NSCreate<RecordingSystem>(); }), "CCParticleSystem: Init not supported.");

    // A pool past the limit is refused like memory that cannot be had.
    NSLogCapture log;
    EXPECT_EQ(RecordingSystem::withParticles(kCCParticleSystemMaxParticles + 1), nullptr);
    EXPECT_TRUE(log.contains("Particle system: not enough memory"));
    RecordingSystem* none = RecordingSystem::withParticles(0);
    ASSERT_NE(none, nullptr);
    none->setEmissionRate(100);
    none->step(1);
    EXPECT_EQ(none->particleCount(), 0u);
}

}  // namespace
