// The eleven preset effects: each made with its values on "fire.png" and
// placed by the window size; the explosion's short emission; and a frame of
// the director drawing a quad system beside the labels.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "CCLabelBMFont.h"
#include "CCLabelAtlas.h"
#include "CCParticleExamples.h"
#include "DirectorTestSupport.h"
#include "GL/GLScreenshot.h"
#include "Support/CGPointExtension.h"
#include "TextureTestSupport.h"

namespace {

// Fixture for tests that build presets without a director. Each effect works out its emitter
// position from the window size as it is created, and looks for its texture in the bundle
// directory, so both have to be ready before a test calls node().
class PresetTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        std::filesystem::copy_file(std::string(BIRD_SOURCE_DIR) + "/resources/fire.png", bundle_.file("fire.png"));
        // A fixed landscape size makes the positions in the table plain numbers: the centre is
        // (240, 160), Snow starts 10 points above the top edge at (240, 330), and Rain starts
        // right on it at (240, 320).
        ccNodeServices().winSize = [] { return CGSizeMake(480, 320); };
    }
};

// One row of expected values. The rows are brace-initialised by position, so adding or moving a
// field means changing every row in the same order.
struct PresetCase {
    const char* name;
    std::function<CCParticleSystemQuad*()> make;
    unsigned count;
    // Seconds of emission; -1 means the system emits without end.
    float duration;
    CGPoint gravity;
    float speed, speedVar;
    float radial, radialVar, tangential, tangentialVar;
    float angle, angleVar;
    CGPoint position, posVar;
    float life, lifeVar, startSize, startSizeVar;
    // Particles per second. For most rows it is count / life, as in Galaxy with 200 / 4 = 50.
    // Explosion uses count / duration, and Snow and Rain have fixed rates of 10 and 20, far below
    // what count / life would give.
    float rate;
    ccColor4F startColor, startColorVar, endColor, endColorVar;
    bool additive;
};

// Puts the presets' separate node() functions behind one signature, so they can share a table. T
// has to derive from CCParticleSystemQuad for the returned pointer to convert.
template <class T>
std::function<CCParticleSystemQuad*()> maker() {
    // Creation waits until the row is tested, so a failure inside node() is reported under that
    // row's trace name.
    return [] { return T::node(); };
}

TEST_F(PresetTest, EachPresetHasItsValues) {
    const ccColor4F zero{0, 0, 0, 0}, black{0, 0, 0, 1}, half{0.5f, 0.5f, 0.5f, 0};
    // Where the table leaves tangential acceleration unset it stays 0.
    const PresetCase cases[] = {
        {"Fireworks", maker<CCParticleFireworks>(), 1500, -1, {0, -90}, 180, 50, 0, 0, 0, 0, 90, 20, {240, 160}, {0, 0},
         3.5f, 1, 8, 2, 1500 / 3.5f, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f},
         {0.1f, 0.1f, 0.1f, 0.2f}, false},
        {"Fire", maker<CCParticleFire>(), 250, -1, {0, 0}, 60, 20, 0, 0, 0, 0, 90, 10, {240, 60}, {40, 20}, 3, 0.25f,
         54, 10, 250 / 3.0f, {0.76f, 0.25f, 0.12f, 1}, zero, black, zero, true},
        {"Sun", maker<CCParticleSun>(), 350, -1, {0, 0}, 20, 5, 0, 0, 0, 0, 90, 360, {240, 160}, {0, 0}, 1, 0.5f, 30,
         10, 350, {0.76f, 0.25f, 0.12f, 1}, zero, black, zero, true},
        {"Galaxy", maker<CCParticleGalaxy>(), 200, -1, {0, 0}, 60, 10, -80, 0, 80, 0, 90, 360, {240, 160}, {0, 0}, 4, 1,
         37, 10, 50, {0.12f, 0.25f, 0.76f, 1}, zero, black, zero, true},
        {"Flower", maker<CCParticleFlower>(), 250, -1, {0, 0}, 80, 10, -60, 0, 15, 0, 90, 360, {240, 160}, {0, 0}, 4, 1,
         30, 10, 62.5f, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, black, zero, true},
        {"Meteor", maker<CCParticleMeteor>(), 150, -1, {-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360, {240, 160}, {0, 0}, 2, 1,
         60, 10, 75, {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, black, zero, true},
        {"Spiral", maker<CCParticleSpiral>(), 500, -1, {0, 0}, 150, 0, -380, 0, 45, 0, 90, 0, {240, 160}, {0, 0}, 12, 0,
         20, 0, 500 / 12.0f, {0.5f, 0.5f, 0.5f, 1}, half, {0.5f, 0.5f, 0.5f, 1}, half, false},
        {"Explosion", maker<CCParticleExplosion>(), 700, 0.1f, {0, 0}, 70, 40, 0, 0, 0, 0, 90, 360, {240, 160}, {0, 0},
         5, 2, 15, 10, 700 / 0.1f, {0.7f, 0.1f, 0.2f, 1}, half, {0.5f, 0.5f, 0.5f, 0}, half, false},
        {"Smoke", maker<CCParticleSmoke>(), 200, -1, {0, 0}, 25, 10, 0, 0, 0, 0, 90, 5, {240, 0}, {20, 0}, 4, 1, 60, 10,
         50, {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, black, zero, false},
        {"Snow", maker<CCParticleSnow>(), 700, -1, {0, -1}, 5, 1, 0, 1, 0, 1, -90, 5, {240, 330}, {240, 0}, 45, 15, 10,
         5, 10, {1, 1, 1, 1}, zero, {1, 1, 1, 0}, zero, false},
        {"Rain", maker<CCParticleRain>(), 1000, -1, {10, -10}, 130, 30, 0, 1, 0, 1, -90, 5, {240, 320}, {240, 0}, 4.5f,
         0, 4, 2, 20, {0.7f, 0.8f, 1, 1}, zero, {0.7f, 0.8f, 1, 0.5f}, zero, false},
    };
    // Loaded up front so that the loop can compare pointers: a preset passes only if its texture
    // is this same cached object, not a second copy of the image.
    CCTexture2D* fire = CCTextureCache::sharedTextureCache()->addImage("fire.png");
    ASSERT_NE(fire, nullptr);
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCParticleSystemQuad* s = c.make();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->totalParticles(), c.count);
        EXPECT_EQ(s->duration(), c.duration);
        EXPECT_EQ(s->emitterMode(), kCCParticleModeGravity);
        EXPECT_EQ(s->gravity(), c.gravity);
        EXPECT_EQ(s->speed(), c.speed);
        EXPECT_EQ(s->speedVar(), c.speedVar);
        EXPECT_EQ(s->radialAccel(), c.radial);
        EXPECT_EQ(s->radialAccelVar(), c.radialVar);
        EXPECT_EQ(s->tangentialAccel(), c.tangential);
        EXPECT_EQ(s->tangentialAccelVar(), c.tangentialVar);
        EXPECT_EQ(s->angle(), c.angle);
        EXPECT_EQ(s->angleVar(), c.angleVar);
        EXPECT_EQ(s->position(), c.position);
        EXPECT_EQ(s->posVar(), c.posVar);
        EXPECT_EQ(s->life(), c.life);
        EXPECT_EQ(s->lifeVar(), c.lifeVar);
        EXPECT_EQ(s->startSize(), c.startSize);
        EXPECT_EQ(s->startSizeVar(), c.startSizeVar);
        // There is no column for this because all eleven presets share the value: particles keep
        // the size they were born with.
        EXPECT_EQ(s->endSize(), kCCParticleStartSizeEqualToEndSize);
        // The rate comes from a division, so it is compared with a tolerance, while the values
        // that are simply assigned are compared exactly.
        EXPECT_FLOAT_EQ(s->emissionRate(), c.rate);
        EXPECT_EQ(s->startColor(), c.startColor);
        EXPECT_EQ(s->startColorVar(), c.startColorVar);
        EXPECT_EQ(s->endColor(), c.endColor);
        EXPECT_EQ(s->endColorVar(), c.endColorVar);
        EXPECT_EQ(s->blendAdditive(), c.additive);
        EXPECT_EQ(s->texture(), fire);
        if (!c.additive) {
            EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
        }
    }

    // Another count keeps the look at another density.
    CCParticleFire* sparse = NSMakeAutoreleased<CCParticleFire>([](CCParticleFire* f) { return f->initWithTotalParticles(100); });
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(sparse->totalParticles(), 100u);
    // Life stays at 3 seconds, so the rate follows the count: 33.3 particles a second here against
    // 83.3 for the default 250.
    EXPECT_FLOAT_EQ(sparse->emissionRate(), 100 / 3.0f);
}

TEST_F(PresetTest, ExplosionEmitsForOneTenthOfASecond) {
    // Particle values are drawn at random; a fixed seed makes each run repeat the same burst.
    srandom(11);
    CCParticleExplosion* boom = CCParticleExplosion::node();
    int stoppedAt = 0;
    // If the system never stops within 20 updates, stoppedAt stays 0 and the comparison with
    // expected fails.
    for (int k = 1; k <= 20 && !stoppedAt; ++k) {
        boom->update(1.0f / 60);
        if (!boom->active()) stoppedAt = k;
    }
    // The update in which elapsed first exceeds 0.1 stops it.
    int expected = 0;
    // Repeats the additions in float instead of dividing, because six steps of 1/60 land so close
    // to 0.1 that rounding decides whether the sixth or the seventh step passes it.
    for (float e = 0; !(e > 0.1f); ++expected) e += 1.0f / 60;
    EXPECT_EQ(stoppedAt, expected);
    // The sum had gone past the duration, so equality shows that stopping sets elapsed back to
    // exactly the duration.
    EXPECT_EQ(boom->elapsed(), 0.1f);
    const unsigned emitted = boom->particleCount();
    // At 7000 a second each update adds about 117 particles, so six come to roughly 700, which is
    // also the system's capacity.
    EXPECT_GT(emitted, 600u);
    EXPECT_LE(emitted, 700u);
    // Its particles then live out their 5 ± 2 seconds.
    for (int k = 0; k < 60; ++k) boom->update(1.0f / 60);
    // One second later nothing may have died, since the shortest life is 5 - 2 = 3 seconds.
    EXPECT_EQ(boom->particleCount(), emitted);
    for (int k = 0; k < 7 * 60; ++k) boom->update(1.0f / 60);
    // Eight seconds have now passed since the burst, beyond the longest life of 7, and a stopped
    // system still has to age and remove its particles.
    EXPECT_EQ(boom->particleCount(), 0u);
}

// A scene with a fire, a bitmap-font label and the frame-rate counter, after
// one second of frames; the frame is kept with BIRD_KEEP_SCREENSHOT.
TEST_F(DirectorGLTest, FireBurnsAtItsEmitterBesideTheLabels) {
    if (!useProfile("iphone")) GTEST_SKIP() << "the display is open with another device profile";
    NSManualClock clock;
    srandom(5);
    CCDirectorIOS* director = CCDirector::sharedDirector();
    CCDirector::setFPSLabelFactory([]() -> CCNode* { return CCLabelAtlas::labelForFPS(); });
    ASSERT_NE(makeView(), nullptr);
    director->setProjection(kCCProjection2D);
    director->setDeviceOrientation(kCCOrientationLandscapeLeft);
    director->setDisplayFPS(true);

    CCScene* scene = CCScene::node();
    // Created after the orientation is set, because the position is taken from the window size:
    // 240 is half of the landscape width.
    CCParticleFire* fire = CCParticleFire::node();
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->position(), ccp(240, 60));
    scene->addChild(fire);
    CCLabelBMFont* label = CCLabelBMFont::labelWithString("Fire at (240, 60)", "fonts/bird-font-small.fnt");
    ASSERT_NE(label, nullptr);
    label->setPosition(ccp(240, 280));
    scene->addChild(label);
    director->runWithScene(scene);
    for (int i = 0; i < 61; ++i) {
        // Time moves only here, so every frame sees the same step however slowly the test runs.
        clock.advance(1.0 / 60);
        director->drawScene();
    }
    // About 83 particles are due after one second and none can have died before 2.75, so 40 leaves
    // a wide margin.
    EXPECT_GT(fire->particleCount(), 40u);

    int w = 0, h = 0;
    std::vector<uint8_t> frame = presentedFrame(w, h);
    ASSERT_EQ(w, 480);
    if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT")) writeFramebufferPNG(std::string(keep) + ".fire.png");
    // Takes y counted upwards from the bottom, as in the scene, and flips it to the frame's
    // top-down rows: with a height of 320, y = 70 reads row 249.
    auto at = [&](int x, int y) { return pixelAt(frame, w, x, h - 1 - y); };
    // Bright where the flames start (the additive core saturates), orange-red
    // over the whole blob; dark far from it.
    EXPECT_GT(at(240, 70).r, 200);
    // Sums over a 160 by 120 box around the emitter, so the colour test does not hang on where
    // single particles happen to be.
    long r = 0, g = 0, b = 0;
    for (int y = 20; y < 140; ++y)
        for (int x = 160; x < 320; ++x) {
            r += at(x, y).r;
            g += at(x, y).g;
            b += at(x, y).b;
        }
    // Multiplying before dividing matters in integers: 5 / 4 alone would be 1 and would drop the
    // required 25 percent lead of red over green.
    EXPECT_GT(r, g * 5 / 4);
    EXPECT_GT(g, b * 3 / 2);
    // This point lies between the flames and the label at y = 280, so it also shows that neither
    // spreads into the gap.
    EXPECT_EQ(at(240, 250), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(at(20, 160), (RGBA{0, 0, 0, 255}));
    // The label's text is lit around its centre line.
    int lit = 0;
    for (int x = 180; x < 300; ++x) lit += at(x, 280).r > 128;
    EXPECT_GT(lit, 10);
}

}  // namespace
