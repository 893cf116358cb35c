// A spike's geometry, its two-box body and the contacts the bird makes with
// it, shortening, sliding right, bursting and gravel, on the real Box2D world.
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include "Bird.h"
#include "CCParticleSystemQuad.h"
#include "CCSprite.h"
#include "CCSpriteFrameCache.h"
#include "GameEngineCamera.h"
#include "GameHelper.h"
#include "GameTestSupport.h"
#include "Spike.h"
#include "Support/CCArray.h"

namespace {

// Builds single spikes and checks their shape, body, contacts and effects against the shared
// camera, bird and physics world. A spike follows the camera in its own tick, so the tests move
// the camera first, then tick, and then read the screen x, the body or the removal flag. Contacts
// come from the physics step instead, so the bird test ticks a spike once to give it a body and
// then moves the bird and steps.
constexpr float kSpikeStep = 1.0f / 60;

class SpikeTest : public GameTest {
protected:
    static Ref<Spike> make(int type, float x, float len, bool plane = false) {
        return Ref<Spike>(Spike::spikeWithType(type, x, len, plane));
    }
    // Half-extents of a fixture's box, in points.
    static CGSize halfExtents(b2Fixture* f) {
        auto* box = static_cast<b2PolygonShape*>(f->GetShape());
        float hx = 0, hy = 0;
        // The box is centred on the body's origin, so its largest vertex coordinates are its
        // half-extents; a vertex at x 0.5 gives 4 points.
        for (int i = 0; i < box->m_count; ++i) {
            hx = std::max(hx, box->m_vertices[i].x * 8);
            hy = std::max(hy, box->m_vertices[i].y * 8);
        }
        return CGSizeMake(hx, hy);
    }
    // The bird at screen point p, then one physics step.
    static void birdAt(CGPoint p) {
        Bird::Instance()->setPos(p);
        // Setting a position makes no contact by itself; Box2D finds new contacts during the step.
        stepPhysics();
    }
};

TEST_F(SpikeTest, GeometryOfHangingAndStandingSpikes) {
    struct Case {
        int type;
        float len, tip, worldY;
        CGRect screenRect;
    };
    // The 310-point image is held at the end away from the tip. Hanging, the tip is at 320 - 100 =
    // 220 and the sprite at 220 + 310 = 530; standing, the tip is at 100 and the sprite at 100 -
    // 310 = -210.
    for (const Case& c : {Case{0, 100, 220, 530, CGRectMake(297, 220, 6, 100)},
                          Case{1, 100, 100, -210, CGRectMake(297, 0, 6, 100)}}) {
        Ref<Spike> s = make(c.type, 300, c.len);
        EXPECT_FLOAT_EQ(s->getEndY(), c.tip);
        EXPECT_FLOAT_EQ(s->worldY(), c.worldY);
        EXPECT_FLOAT_EQ(s->sprite()->anchorPoint().y, 1);
        EXPECT_FLOAT_EQ(s->sprite()->scaleY(), c.type == 1 ? -1 : 1);
        // Exactly `length` points of the 310-point image show above y 0 / below y 320.
        const float tipOnScreen = s->sprite()->position().y + (c.type == 0 ? -310 : 310);
        EXPECT_FLOAT_EQ(tipOnScreen, c.tip);
        EXPECT_TRUE(CGRectEqualToRect(s->getScreenRect(), c.screenRect));
    }
    // Scrolled with the camera.
    Ref<Spike> s = make(0, 300, 100);
    GameEngineCamera::Instance()->moveXBy(120);
    s->tick(kSpikeStep);
    EXPECT_FLOAT_EQ(s->getScreenX(), 180);
}

TEST_F(SpikeTest, BodyOfTwoBoxesOnlyNearTheBird) {
    Ref<Spike> s = make(0, 140, 100);
    s->tick(kSpikeStep);
    EXPECT_FALSE(s->hasPhysics()) << "x 140 is too far from the bird";
    // 140 - 41 = 99 brings it close enough, and the next tick makes the body.
    GameEngineCamera::Instance()->moveXBy(41);
    s->tick(kSpikeStep);
    ASSERT_TRUE(s->hasPhysics());
    ASSERT_NE(s->mainFixture(), nullptr);
    ASSERT_NE(s->edgeFixture(), nullptr);
    EXPECT_EQ(s->body()->GetType(), b2_staticBody);
    EXPECT_FALSE(s->mainFixture()->IsSensor());
    EXPECT_FALSE(s->edgeFixture()->IsSensor());
    const CGSize mainBox = halfExtents(s->mainFixture()), edgeBox = halfExtents(s->edgeFixture());
    EXPECT_NEAR(mainBox.width, 4, 1e-4);
    // Both boxes are centred at y 530, so the main box ends at 230 and the narrower edge box at
    // 220. Only the edge box fills the last 10 points, which is how a graze of the tip differs
    // from a hit.
    EXPECT_NEAR(mainBox.height, 300, 1e-3);
    EXPECT_NEAR(edgeBox.width, 2, 1e-4);
    EXPECT_NEAR(edgeBox.height, 310, 1e-3);
    // Centred on the anchor, which follows the sprite.
    EXPECT_NEAR(s->getPosX(), 99, 1e-3);
    EXPECT_NEAR(s->getPosY(), 530, 1e-3);
}

TEST_F(SpikeTest, TipGrazeThenBodyHitNeverBack) {
    // A hanging spike over the bird: tip at y 220, main box down to 230.
    Ref<Spike> s = make(0, 50, 100);
    s->tick(kSpikeStep);
    ASSERT_TRUE(s->hasPhysics());
    birdAt(CGPointMake(50, 150));
    EXPECT_EQ(s->collisionType(), 0);
    birdAt(CGPointMake(50, 213));  // reaches y 223: the edge box only
    EXPECT_EQ(s->collisionType(), 1);
    // Out of reach again, so that the next move starts a new contact rather than continuing the
    // old one.
    birdAt(CGPointMake(50, 150));
    birdAt(CGPointMake(50, 226));  // reaches y 236: the main box too
    EXPECT_EQ(s->collisionType(), 2);
    birdAt(CGPointMake(50, 150));
    birdAt(CGPointMake(50, 213));
    EXPECT_EQ(s->collisionType(), 2) << "nothing changes a hit back";

    // A vanished bird passes.
    Ref<Spike> t = make(1, 50, 100);
    t->tick(kSpikeStep);
    // With this mark on the bird the spike records no collision, though the bird makes the same
    // move as in the second attempt below.
    Bird::Instance()->setUserData(1);
    birdAt(CGPointMake(50, 150));
    birdAt(CGPointMake(50, 95));
    EXPECT_EQ(t->collisionType(), 0);
    Bird::Instance()->setUserData(0);
    birdAt(CGPointMake(50, 150));
    birdAt(CGPointMake(50, 95));
    EXPECT_EQ(t->collisionType(), 2);
}

TEST_F(SpikeTest, ShortenLosesSixtyPercentOverTenTicks) {
    for (int type : {0, 1}) {
        Ref<Spike> s = make(type, 400, 100);
        const float from = s->worldY();
        s->shorten();
        ASSERT_TRUE(s->isShortening());
        int ticks = 0;
        while (s->isShortening() && ticks < 100) {
            // If a second call restarted the shortening, the loop would run past 10 ticks.
            s->shorten();  // ignored while shortening
            s->tick(kSpikeStep);
            ++ticks;
        }
        EXPECT_EQ(ticks, 10);
        EXPECT_FLOAT_EQ(s->worldY(), s->getWorldYForLen(40));
        EXPECT_FLOAT_EQ(std::fabs(s->worldY() - from), 60);
        EXPECT_FLOAT_EQ(s->length(), 100) << "length and tip keep their old values";
        EXPECT_FLOAT_EQ(s->getEndY(), type == 0 ? 220 : 100);
    }
}

TEST_F(SpikeTest, MoveRightSlowsWithTheScrollSpeed) {
    Ref<Spike> s = make(1, 400, 100);
    s->moveRight();
    EXPECT_FLOAT_EQ(s->moveRightSpeed(), 10.0f);  // level 1
    EXPECT_TRUE(s->isMovingRight());
    // The speed lost per tick: 0.05 * 2.5 = 0.125 at level 1.
    const float slow = 0.05f * GameHelper::Instance()->scrollSpeed();
    int ticks = 0;
    while (s->isMovingRight() && ticks < 1000) {
        s->tick(kSpikeStep);
        ++ticks;
    }
    // 10 / 0.125 = 80 ticks, moving 9.875 + 9.75 + ... + 0 = 395 points.
    EXPECT_NEAR(ticks, 10.0f / slow, 1.0f);
    // 400 + 395 = 795. One tick more or fewer barely matters, as the speed is near zero by then.
    EXPECT_NEAR(s->worldX(), 795, 1.5f);
}

TEST_F(SpikeTest, ExplodeBurstsIntoFallingPiecesAndNeverCollides) {
    Ref<Spike> s = make(0, 200, 150);
    s->explode();
    EXPECT_TRUE(s->exploded());
    EXPECT_FALSE(s->hasPhysics());
    EXPECT_EQ(s->body(), nullptr);
    ASSERT_GT(s->explosionSpikes()->count(), 0u);
    EXPECT_LE(s->explosionSpikes()->count(), 10u);
    for (NSObject* o : *s->explosionSpikes()) {
        auto* piece = static_cast<GameEnginePhysicObject*>(o);
        EXPECT_EQ(piece->physicType(), 5);
        ASSERT_TRUE(piece->hasBody());
        // A sensor reports contacts but pushes nothing, so the pieces fall without shoving the
        // bird.
        EXPECT_TRUE(piece->body()->GetFixtureList()->IsSensor());
        EXPECT_GE(std::fabs(piece->userData2()), 5);
        EXPECT_LE(std::fabs(piece->userData2()), 14);
    }
    // The stump shows a broken frame at the top.
    auto* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    bool broken = false;
    for (int i = 0; i < 3; ++i)
        broken |= s->sprite()->isFrameDisplayed(cache->spriteFrameByName("brokenSpike" + std::to_string(i) + ".png"));
    EXPECT_TRUE(broken);
    EXPECT_GE(s->worldY(), 320);
    s->explode();  // ignored

    // The pieces fall out of the world and lose their bodies.
    for (int i = 0; i < 240; ++i) {
        stepPhysics();
        s->tick(kSpikeStep);
    }
    for (NSObject* o : *s->explosionSpikes()) EXPECT_FALSE(static_cast<GameEnginePhysicObject*>(o)->hasBody());

    // It stays until x -300 and never gets a body again.
    GameEngineCamera::Instance()->moveXBy(400);
    s->tick(kSpikeStep);
    // 200 - 400 = -200 is still short of the limit; another 101 brings it to -301.
    EXPECT_FALSE(s->remove());
    EXPECT_FALSE(s->hasPhysics());
    GameEngineCamera::Instance()->moveXBy(101);
    s->tick(kSpikeStep);
    EXPECT_TRUE(s->remove());

    Ref<Spike> whole = make(1, 200, 150);
    // The camera goes from 501 back to 251. A spike that has not burst is removed much sooner,
    // here already at -51.
    GameEngineCamera::Instance()->moveXBy(-250);  // screen x -51
    whole->tick(kSpikeStep);
    EXPECT_TRUE(whole->remove());
}

TEST_F(SpikeTest, ShorterForThePlane) {
    // The length has a random part, hence the repeats. Both results fit a share of 0.25 to 0.59:
    // 200 gives 50 to 118, and 50 gives at most 29.5, below the minimum of 30.
    for (int i = 0; i < 200; ++i) {
        Ref<Spike> s = make(1, 400, 50, true);
        EXPECT_FLOAT_EQ(s->length(), 30) << "12.5 to 29.5, raised to 30";
        Ref<Spike> t = make(1, 400, 200, true);
        EXPECT_GE(t->length(), 50);
        EXPECT_LE(t->length(), 118);
        EXPECT_TRUE(t->hasPlane());
    }
}

TEST_F(SpikeTest, GravelStartsOnceAndNeverOnABurstSpike) {
    Ref<CCParticleSystemQuad> gravel = CCParticleSystemQuad::particleWithFile("particleGravel.plist");
    ASSERT_NE(gravel, nullptr);
    // The particle system starts out active, so it is stopped here; otherwise active() below would
    // prove nothing.
    gravel->stopSystem();
    Ref<Spike> s = make(0, 700, 100);
    s->startGravel(gravel.get());
    EXPECT_GE(s->gravelStartX(), 180);
    EXPECT_LT(s->gravelStartX(), 480);
    GameEngineCamera* camera = GameEngineCamera::Instance();
    // The start x lies anywhere from 180 to below 480, so the loop scrolls until this spike's own
    // value is passed.
    while (s->getScreenX() >= s->gravelStartX()) {
        EXPECT_FALSE(s->isGravelStarted());
        camera->moveXBy(3);
        s->tick(kSpikeStep);
    }
    EXPECT_TRUE(s->isGravelStarted());
    EXPECT_TRUE(gravel->active());
    EXPECT_FLOAT_EQ(gravel->position().y, 220);
    gravel->stopSystem();
    camera->moveXBy(3);
    s->tick(kSpikeStep);
    EXPECT_FALSE(gravel->active()) << "started once only";
    EXPECT_FLOAT_EQ(gravel->position().x, s->getScreenX()) << "but kept under the tip";

    // The camera has moved on, so its offset is added to put this spike at screen x 700.
    Ref<Spike> burst = make(0, camera->offset().x + 700, 100);
    burst->startGravel(gravel.get());
    burst->explode();
    // 200 ticks of 3 points bring it from 700 to 100, below the smallest start x of 180, so an
    // unbroken spike would have started its gravel.
    for (int i = 0; i < 200; ++i) {
        camera->moveXBy(3);
        burst->tick(kSpikeStep);
    }
    EXPECT_FALSE(burst->isGravelStarted());
}

}  // namespace
