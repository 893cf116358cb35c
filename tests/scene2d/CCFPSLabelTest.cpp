// The director's frame-rate counter drawn by the label atlas on the bundle's
// "fps_images.png": the text follows the frames over the accumulated time and
// the digits sit at the origin of the oriented frame.
#include <gtest/gtest.h>

#include "CCLabelAtlas.h"
#include "CCTextureCache.h"
#include "DirectorTestSupport.h"
#include "Foundation/NSBundle.h"
#include "GL/GLScreenshot.h"
#include "UIKit/UIImage.h"

TEST_F(DirectorGLTest, FrameRateLabelShowsTheRateAtTheOrigin) {
    if (!useProfile("iphone")) GTEST_SKIP() << "the display is open with another device profile";
    NSManualClock clock;
    CCDirectorIOS* director = CCDirector::sharedDirector();
    CCDirector::setFPSLabelFactory([]() -> CCNode* { return CCLabelAtlas::labelForFPS(); });
    ASSERT_NE(makeView(), nullptr);
    auto* label = NSCast<CCLabelAtlas>(director->FPSLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), "00.0");
    EXPECT_EQ(label->mapStartChar(), '.');
    EXPECT_EQ(label->texture()->pixelFormat(), kCCTexturePixelFormat_RGBA4444);
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexturePixelFormat_RGBA8888);

    director->setProjection(kCCProjection2D);
    director->setDeviceOrientation(kCCOrientationLandscapeLeft);
    director->runWithScene(CCScene::node());
    director->setDisplayFPS(true);
    // 0.0625, then 0.125 s over 2 frames (> 0.1): 16 frames a second; then
    // 0.0625 again, and 0.0625 + 0.05 = 0.1125 s over 2 frames.
    const double steps[] = {0.0625, 0.0625, 0.0625, 0.05};
    const char* shown[] = {"00.0", "16.0", "16.0", "17.8"};
    for (int i = 0; i < 4; ++i) {
        clock.advance(steps[i]);
        director->drawScene();
        EXPECT_EQ(label->string(), shown[i]) << "frame " << i;
    }

    int w = 0, h = 0;
    std::vector<uint8_t> frame = presentedFrame(w, h);
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 320);
    if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT")) writeFramebufferPNG(std::string(keep) + ".fps.png");

    // Each 16 × 24 cell of "17.8" shows its cell of the image: a white glyph
    // whose brightness is the image's alpha (within the 4-bit texels).
    UIImage* image = UIImage::imageWithContentsOfFile(NSBundle::mainBundle()->pathForResource("fps_images", "png", ""));
    ASSERT_NE(image, nullptr);
    const CGImage* map = image->CGImage();
    const uint8_t* texels = map->pixels();
    const std::string text = "17.8";
    int lit = 0, off = 0;
    for (int i = 0; i < 4; ++i) {
        const int cell = text[i] - '.';
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 16; ++x) {
                const uint8_t* t = &texels[(static_cast<size_t>(23 - y) * map->width() + cell * 16 + x) * 4];
                const int expected = t[0] * t[3] / 255;
                // Landscape GL pixel (x, y) is window pixel (x, h - 1 - y).
                const RGBA seen = pixelAt(frame, w, i * 16 + x, h - 1 - y);
                EXPECT_NEAR(seen.r, expected, 24) << "cell " << i << " at " << x << "," << y;
                if (expected > 200) ++lit;
            }
        }
    }
    EXPECT_GT(lit, 40);  // the glyphs are there, not an empty image
    for (int y = 0; y < 40; ++y)
        for (int x = 64; x < 120; ++x) off += pixelAt(frame, w, x, h - 1 - y).r != 0;
    EXPECT_EQ(off, 0);  // nothing past the fourth cell
}
