/*
 * Pins down the engine's device facts, GL scale, camera, random numbers, geometry and text helpers
 * with exact expected values. The device tests choose a profile first and then build a new device
 * object, because the facts depend on the profile in force. Several helpers are shared instances
 * or static settings, so a test that changes the profile, the draw ratio or the text measure puts
 * it back before it ends. Where possible the expected number is worked out separately in the test,
 * as with the generator's formula and the touch conversion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CCDirector.h"
#include "GL/GLDisplay.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineGL.h"
#include "GameEngineMath.h"
#include "GameEngineMisc.h"
#include "GameEngineRandom.h"
#include "Foundation/NSStringUtilities.h"
#include "UIKit/UIDevice.h"

namespace {
// Returns a new autoreleased device built under the named profile, not the shared Instance(),
// whose facts may stem from another profile. The selection stays in force after the call, so the
// caller has to restore it.
GameEngineDevice* deviceOfProfile(const std::string& name) {
    GLDisplay::shared().close();  // a profile is chosen before the display opens
    EXPECT_TRUE(UIDevice::selectProfile(name));
    return NSMakeAutoreleased<GameEngineDevice>([](GameEngineDevice* d) { return d->init(); });
}
}  // namespace

TEST(GameEngineDeviceFacts, TheThreeProfiles) {
    struct Case {
        const char* profile;
        bool pad, retina;
        float background, width, height, ratio;
        CGPoint grid;  // (960, 640) on the device
    };
    // Logical size times draw ratio gives the pixels: 480 x 2 = 960 on the retina phone and 512 x
    // 2 = 1024 on the iPad. The 960 by 640 grid passes unchanged on both phones and is stretched
    // on the iPad, 640 x 1.2 = 768.
    const Case cases[] = {
        {"iphone", false, false, 1.0f, 480, 320, 1.0f, {960, 640}},
        {"iphone-retina", false, true, 1.0f, 480, 320, 2.0f, {960, 640}},
        {"ipad", true, false, 1.2f, 512, 384, 2.0f, {1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        GameEngineDevice* d = deviceOfProfile(c.profile);
        EXPECT_EQ(d->isIPad(), c.pad);
        EXPECT_EQ(d->isRetinaDevice(), c.retina);
        EXPECT_EQ(d->backgroundImageScaleFactor(), c.background);
        EXPECT_EQ(d->logicalScreenSize().width, c.width);
        EXPECT_EQ(d->logicalScreenSize().height, c.height);
        EXPECT_EQ(d->logicalScreenCenter().x, c.width / 2);
        EXPECT_EQ(d->logicalScreenCenter().y, c.height / 2);
        EXPECT_EQ(d->glDrawRatio(), c.ratio);
        const CGPoint grid = d->fixAspectRatioPositionForPoint(CGPointMake(960, 640));
        EXPECT_EQ(grid.x, c.grid.x);
        EXPECT_EQ(grid.y, c.grid.y);
        // The one-axis variants scale their own coordinate and hand the other one through, so the
        // 5 survives on the iPad as well.
        EXPECT_EQ(d->fixAspectRatioPositionForPointX(CGPointMake(960, 5)).y, 5);
        EXPECT_EQ(d->fixAspectRatioPositionForPointY(CGPointMake(5, 640)).x, 5);
        EXPECT_FALSE(d->isDeviceWithBadPerformance());  // no profile is a first-generation phone

        // Touches: the director's conversion, halved on an iPad.
        const CGPoint ui = CGPointMake(100, 60);
        // The expected point is taken from the director itself, so the check follows the screen
        // size of the current profile. Halving on the iPad matches its logical size of 512 by 384.
        const CGPoint gl = CCDirector::sharedDirector()->convertToGL(ui);
        const CGPoint logical = d->convertTouchToLogical(ui);
        EXPECT_EQ(logical.x, c.pad ? gl.x / 2 : gl.x);
        EXPECT_EQ(logical.y, c.pad ? gl.y / 2 : gl.y);
        // Purged in each round, so that the next profile does not meet a director set up for the
        // previous screen.
        CCDirector::purgeSharedDirector();
    }
    UIDevice::selectProfile("iphone");
    // On an iPad the grid's x factor is 1.0667 and its y factor 1.2.
    EXPECT_FLOAT_EQ(deviceOfProfile("ipad")->fixAspectRatioPositionForX(3), 3.2f);
    UIDevice::selectProfile("iphone");
}

TEST(GameEngineDeviceFacts, SlowMachineNames) {
    // The whole name is compared, ignoring case. "iPhone1," and "iPhone1,10" would slip through a
    // comparison of prefixes in one direction or the other.
    const std::pair<const char*, bool> cases[] = {
        {"iPhone1,1", true}, {"iPhone1,2", true}, {"IPHONE1,2", true}, {"ipod1,1", true},
        {"iPhone2,1", false}, {"iPhone1,", false}, {"iPhone1,10", false}, {"", false},
    };
    for (const auto& [name, slow] : cases) EXPECT_EQ(GameEngineDevice::isSlowMachineName(name), slow) << name;
}

TEST(GameEngineDeviceFacts, GLScaleFollowsTheDrawRatio) {
    // This is the shared device, so its ratio is remembered and restored; otherwise later users
    // would go on with 2.
    GameEngineDevice* device = GameEngineDevice::Instance();
    const float old = device->glDrawRatio();
    device->setGlDrawRatio(2.0f);
    auto* gl = NSMakeAutoreleased<GameEngineGL>([](GameEngineGL* g) { return g->init(); });
    EXPECT_EQ(gl->scaleFactor(), 2.0f);
    EXPECT_EQ(gl->drawRatio(), 16.0f);
    device->setGlDrawRatio(old);
}

TEST(GameEngineCameraTest, InertiaJumpsClampsAndConversions) {
    auto* camera = NSCreate<GameEngineCamera>();
    // Each moveTo covers the inertia's share of the distance still left: 0 + 0.25 x 100 = 25, then
    // 25 + 0.25 x 75 = 43.75. Repeated calls approach the target without jumping to it.
    camera->setInertia(0.25f);
    camera->moveTo(CGPointMake(100, 0));
    EXPECT_EQ(camera->offset().x, 25.0f);
    camera->moveTo(CGPointMake(100, 0));
    EXPECT_EQ(camera->offset().x, 43.75f);
    EXPECT_EQ(camera->offset().y, 0.0f);

    // Starting from 43.75, an inertia of 0.5 alone would bring x to 18.375. The zero on the y axis
    // switches smoothing off for both axes.
    camera->setInertia(0.5f, 0);  // one axis without inertia: straight to the target
    camera->moveTo(CGPointMake(-7, 9));
    EXPECT_EQ(camera->offset().x, -7.0f);
    EXPECT_EQ(camera->offset().y, 9.0f);

    // Inertia is kept within 0 to 1. NaN needs its own case because it fails every ordered
    // comparison, and a stored NaN would spoil each later offset.
    const std::pair<float, float> clamps[] = {{3, 1}, {-1, 0}, {NAN, 0}, {0.3f, 0.3f}};
    for (const auto& [k, expected] : clamps) {
        camera->setInertia(k);
        EXPECT_EQ(camera->inertiaX(), expected) << k;
        EXPECT_EQ(camera->inertiaY(), expected) << k;
    }

    // The lock and the minimum are stored but do not hold back these moves: x becomes 12.5 + 1 +
    // 0.5 = 14, and y becomes -3 + 1 = -2, below the minimum of 1.
    camera->setLocked(true);
    camera->setMinOffset(CGPointMake(1, 1));
    camera->moveOffsetTo(CGPointMake(12.5f, -3));
    camera->moveOffsetBy(CGPointMake(1, 1));
    camera->moveXBy(0.5f);
    EXPECT_EQ(camera->offset().x, 14.0f);
    EXPECT_EQ(camera->offset().y, -2.0f);
    const CGPoint p = CGPointMake(300.25f, 17);
    // Going to the layer subtracts the offset and going to the screen adds it, so the two undo
    // each other. The values are exact in binary, which allows an exact comparison.
    const CGPoint back = camera->posForScreen(camera->posForLayer(p));
    EXPECT_EQ(back.x, p.x);
    EXPECT_EQ(back.y, p.y);
    EXPECT_EQ(camera->posXForLayer(20), 6.0f);
    EXPECT_EQ(camera->posXForScreen(20), 34.0f);
    camera->reset();
    EXPECT_EQ(camera->offset().x, 0.0f);
    EXPECT_TRUE(camera->locked());  // reset keeps the lock and the minimum
    EXPECT_EQ(camera->minOffset().x, 1.0f);
}

TEST(GameEngineRandomTest, TheGeneratorsFormula) {
    auto* random = NSCreate<GameEngineRandom>();
    random->srand(1);
    // 1 x 214013 + 2531011 = 2745024, and shifted right by 16 bits that is 41.
    EXPECT_EQ(random->rand(), 41);
    // Independently: state x 214013 + 2531011 modulo 2^32, bits 16 to 30.
    for (unsigned seed : {1u, 0u, 12345u, 0xFFFFFFFFu}) {
        random->srand(seed);
        uint64_t state = seed;
        for (int i = 0; i < 5; ++i) {
            state = (state * 214013 + 2531011) % (uint64_t(1) << 32);
            EXPECT_EQ(random->rand(), static_cast<int>((state >> 16) & 0x7FFF)) << seed << " draw " << i;
        }
    }
}

TEST(GameEngineMathTest, GeometryScalingAndDraws) {
    GameEngineMath* m = GameEngineMath::Instance();
    EXPECT_EQ(m->scaleValueWithSource(5, 0, 10, 100, 200), 150.0f);
    EXPECT_EQ(m->scaleValueWithSource(20, 0, 10, 100, 200), 300.0f);  // not clamped
    // A quarter of the way from 200 down to 100 is 175.
    EXPECT_EQ(m->scaleValueInvertedWithSource(2.5f, 0, 10, 200, 100), 175.0f);
    EXPECT_EQ(m->getMaxFloatFromA(1, 7, -3), 7.0f);

    const CGRect r = CGRectMake(0, 0, 10, 5);
    EXPECT_TRUE(m->rect(r, CGPointMake(10, 2)));  // the right edge counts
    EXPECT_FALSE(m->rect(r, CGPointMake(10.01f, 2)));
    // With margins the result has three values: 0 inside the rectangle, 1 within the margin around
    // it, 2 beyond. Here the margin reaches from x = 10 to 12, so 11 gives 1 and 13 gives 2.
    EXPECT_EQ(m->rect(r, CGPointMake(5, 2), 2, 2), 0);
    EXPECT_EQ(m->rect(r, CGPointMake(11, 2), 2, 2), 1);
    EXPECT_EQ(m->rect(r, CGPointMake(13, 2), 2, 2), 2);
    EXPECT_EQ(m->rect(r, CGPointMake(11, 2), 0, 0), 2);  // no margin: never 1

    // The result is the sign of the turn: 1 for counter-clockwise, -1 for clockwise, 0 for three
    // points on one line.
    EXPECT_EQ(m->check_tri_clock_dirP1({0, 0}, {1, 0}, {0, 1}), 1);
    EXPECT_EQ(m->check_tri_clock_dirP1({0, 0}, {0, 1}, {1, 0}), -1);
    EXPECT_EQ(m->check_tri_clock_dirP1({0, 0}, {1, 1}, {2, 2}), 0);
    EXPECT_TRUE(m->lineIntersectsP1({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_FALSE(m->lineIntersectsP1({0, 0}, {1, 1}, {2, 0}, {3, -1}));
    EXPECT_FALSE(m->lineIntersectsP1({0, 0}, {2, 0}, {1, 0}, {3, 0}));  // collinear touching

    const CGRect unit = CGRectMake(0, 0, 1, 1);
    // Near a corner the straight distance to it decides: 1.5 each way is about 2.12, beyond the
    // radius of 1, while 0.5 each way is about 0.71. Above an edge only the height counts, 0.9
    // against 1.1.
    EXPECT_FALSE(m->circleAt({2.5f, 2.5f}, 1, unit));  // 1.5 right and above the corner
    EXPECT_TRUE(m->circleAt({1.5f, 1.5f}, 1, unit));   // 0.5 right and above
    EXPECT_TRUE(m->circleAt({0.5f, 1.9f}, 1, unit));   // above an edge
    EXPECT_FALSE(m->circleAt({0.5f, 2.1f}, 1, unit));

    EXPECT_EQ(m->getRandomFrom(5, 5), 5);
    // When the lower bound is not below the upper one, the first argument comes back and nothing
    // is drawn from a reversed range.
    EXPECT_EQ(m->getRandomFrom(7, 3), 7);
    for (int i = 0; i < 200; ++i) {
        const int v = m->getRandomFrom(-2, 2);
        EXPECT_TRUE(v >= -2 && v <= 2) << v;
    }
    EXPECT_FALSE(m->getRandomBoolWithChance(0));
    EXPECT_TRUE(m->getRandomBoolWithChance(100));
}

TEST(GameEngineMiscTest, BitmapFontStringsAndShortNames) {
    GameEngineMisc* misc = GameEngineMisc::Instance();
    // The limit is 254 UTF-16 units, not bytes.
    EXPECT_EQ(NSStr::length16(misc->makeValidBMFontString(std::string(300, 'a'))), 254u);
    // Characters up to U+07FF stay, and from U+0800 on each becomes one underscore. The string
    // holds the last character kept and the first one replaced.
    EXPECT_EQ(misc->makeValidBMFontString("Zoë\u07FF\u0800鳥x"), "Zoë\u07FF__x");

    // Every character is 10 points wide.
    GameEngineMisc::setTextMeasure([](const std::string& text, const std::string&, float) {
        return 10.0f * static_cast<float>(NSStr::length16(text));
    });
    struct Case {
        const char* name;
        float width;
        const char* expected;
    };
    // The dots count towards the width. At 130 points, 30 go to "..." and 100 are left for ten
    // characters; at 115 the remaining 85 hold eight. "Birdwatcher" at 109 has 79 left, which is
    // seven characters, and a name that short gets no dots.
    const Case cases[] = {
        {"Chris", 10, "Chris"},              // fewer than 8 characters: as it is
        {"Birdwatcher", 110, "Birdwatcher"},  // fits whole
        {"Birdwatcher", 109, "Birdwat"},      // too wide; shortened to 7 characters it comes back bare
        {"Birdwatcher_Longname", 130, "Birdwatche..."},  // 100 + 30 fits
        {"Birdwatcher_Longname", 115, "Birdwatc..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = misc->getShortPlayerName(std::string(c.name), "Arial", 12, c.width, false);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
    }
    EXPECT_FALSE(misc->getShortPlayerName(std::nullopt, "Arial", 12, 100, true).has_value());
    // With the last argument true, the name is also reduced to characters the bitmap font can
    // hold.
    EXPECT_EQ(*misc->getShortPlayerName(std::string("鳥鳥"), "Arial", 12, 100, true), "__");
    // The measure is a static setting, so it is cleared or the ten-point rule would reach later
    // tests.
    GameEngineMisc::setTextMeasure(nullptr);
}
