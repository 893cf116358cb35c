/*
 * Checks the drawing primitives by drawing white shapes into the framebuffer of an offscreen view
 * and reading single pixels back. The fixture first makes the view, which supplies the GL context,
 * then sets a projection of one unit per pixel, on which the pixel numbers in the tests depend.
 * The vertex pointer left behind in GL shows whether the caller's points or a scaled copy were
 * drawn. The configuration tests cover version packing, which needs no context, and the values
 * read from the driver, which do.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "CCConfiguration.h"
#include "CCDrawingPrimitives.h"
#include "Foundation/NSStringUtilities.h"
#include "GL/GLDisplay.h"
#include "Platforms/EAGLView.h"
#include "SceneTestSupport.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"

namespace {

// Draws into a headless GL view's framebuffer: a 64 x 64 corner with one unit
// per pixel and the frame's default state.
class PrimitivesTest : public SceneTest {
protected:
    void SetUp() override {
        // Has to be set before anything starts SDL's video part, which reads the variable when it
        // picks its driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SceneTest::SetUp();
        view_ = EAGLView::viewWithFrame(UIScreen::mainScreen()->bounds(), kEAGLColorFormatRGBA8);
        ASSERT_NE(view_, nullptr) << GLDisplay::shared().lastError();
        view_->layoutIfNeeded();
        ccSetDeviceIsPadQuery(nullptr);
        // Both the drawing and glReadPixels work on the bound framebuffer, so the view's own must
        // be bound here.
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<ES1Renderer*>(view_->renderer())->defaultFrameBuffer());
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, 64, 0, 64, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);
        glColor4ub(255, 255, 255, 255);
    }
    void TearDown() override {
        SceneTest::TearDown();
        // Done after the base class, whose clean-up thus still finds the context current.
        EAGLContext::setCurrentContext(nullptr);
    }

    // Red alone is enough, as the tests draw white on black. GL counts y from the bottom row.
    static bool lit(int x, int y) {
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return p[0] > 128;
    }

    // Only the address is compared. The memory behind it may be gone once the draw call has
    // returned.
    static const void* vertexPointer() {
        void* p = nullptr;
        glGetPointerv(GL_VERTEX_ARRAY_POINTER, &p);
        return p;
    }

    EAGLView* view_ = nullptr;
};

TEST_F(PrimitivesTest, OpenOutlinesLackTheClosingSide) {
    // Half-pixel coordinates: one-pixel lines cover exactly one row or column.
    const CGPoint triangle[] = {{10.5f, 10.5f}, {50.5f, 10.5f}, {50.5f, 50.5f}};
    ccDrawPolygonOutline(triangle, 3, false);
    EXPECT_EQ(vertexPointer(), triangle);  // at scale 1 the caller's points are drawn
    EXPECT_TRUE(lit(30, 10));
    EXPECT_TRUE(lit(50, 30));
    // (30, 30) lies on the line from the last corner back to the first, so it tells the open
    // outline from the closed one.
    EXPECT_FALSE(lit(30, 30));  // two segments: no diagonal back
    EXPECT_FALSE(lit(20, 40));

    // Drawn over the first picture without clearing: only the closing side is new.
    ccDrawPolygonOutline(triangle, 3, true);
    EXPECT_TRUE(lit(30, 30));
    EXPECT_FALSE(lit(20, 40));

    ccDrawPolygonOutline(nullptr, 3, true);  // nothing to draw
    ccDrawPolygonOutline(triangle, 0, true);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PrimitivesTest, PointsScaleByTheEffectiveFactorAndTheStateComesBack) {
    struct Case {
        const char* what;
        float scale, padScale;
        bool pad;
    };
    // Both rows give an effective factor of 2, once from the content scale and once from the pad
    // scale.
    const Case cases[] = {{"retina", 2, 1, false}, {"pad", 1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glClear(GL_COLOR_BUFFER_BIT);
        ccContentScaleFactor = c.scale;
        ccContentScaleFactorPad = c.padScale;
        // The plus signs turn the two lambdas into plain function pointers. Their own types
        // differ, and the conditional needs a common one.
        ccSetDeviceIsPadQuery(c.pad ? +[] { return true; } : +[] { return false; });
        glPointSize(2);
        // (10, 20) becomes (20, 40), a corner between pixels, and a size of 2 reaches one pixel to
        // each side.
        ccDrawSinglePoint(CGPointMake(10, 20));  // pixels 19..20 x 39..40
        EXPECT_TRUE(lit(19, 39));
        EXPECT_TRUE(lit(20, 40));
        EXPECT_FALSE(lit(10, 20));
        EXPECT_FALSE(lit(21, 40));

        // A copy at another scale: the outline lands doubled.
        const CGPoint line[] = {{5.25f, 3.25f}, {25.25f, 3.25f}};
        // 3.25 * 2 = 6.5 is the centre of row 6, and x runs from 10.5 to 50.5. Row 3 would be hit
        // without the scaling.
        ccDrawPolygonOutline(line, 2, false);
        EXPECT_NE(vertexPointer(), line);
        EXPECT_TRUE(lit(30, 6));
        EXPECT_FALSE(lit(30, 3));
    }
    // The default drawing state is on again, even where it was off before.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_TEXTURE_2D);
    ccDrawSinglePoint(CGPointMake(1, 1));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
}

TEST(CCConfiguration, PacksTheSystemVersion) {
    const std::pair<const char*, unsigned> cases[] = {
        {"4.2.1", (4u << 24) + (2u << 16) + (1u << 8)},
        {"3.1", (3u << 24) + (1u << 16)},
        {"1.2.3.4.5", (1u << 24) + (2u << 16) + (3u << 8) + 4u},  // after the fourth: nothing
        {"5.x.2", (5u << 24) + (2u << 8)},                        // not a number: 0
        {"", 0},
    };
    // One byte for each part, the first in the highest: "4.2.1" gives 0x04020100. A part that is
    // no number still takes up its place, so "5.x.2" gives 0x05000200.
    for (auto [version, packed] : cases) EXPECT_EQ(CCConfiguration::packOSVersion(version), packed) << version;
}

TEST_F(PrimitivesTest, ConfigurationReadsTheDriverOnceWithTheDeviceTextureLimit) {
    CCConfiguration* config = CCConfiguration::sharedConfiguration();
    EXPECT_EQ(CCConfiguration::sharedConfiguration(), config);
    EXPECT_EQ(config->maxTextureSize(), 2048);  // the device's, whatever the driver takes
    EXPECT_GT(config->maxModelviewStackDepth(), 0);
    EXPECT_EQ(config->OSVersion(), CCConfiguration::packOSVersion(UIDevice::currentDevice()->systemVersion()));
    EXPECT_FALSE(config->supportsPVRTC());
    // The flags must agree with the driver's own list, so the test holds whether or not the
    // extension is there.
    EXPECT_EQ(config->supportsDiscardFramebuffer(), config->checkForGLExtension("GL_EXT_discard_framebuffer"));
    EXPECT_EQ(view_->discardFramebufferSupported(), config->supportsDiscardFramebuffer());
    EXPECT_EQ(config->supportsNPOT(), config->checkForGLExtension("GL_APPLE_texture_2D_limited_npot"));

    // Whole names only: a prefix of a listed name is not found.
    ASSERT_TRUE(config->checkForGLExtension("GL_OES_framebuffer_object"));
    // A plain substring search would accept this prefix, and the name with a trailing space could
    // match across the separator in the list.
    EXPECT_FALSE(config->checkForGLExtension("GL_OES_framebuffer"));
    EXPECT_FALSE(config->checkForGLExtension("GL_OES_framebuffer_object "));

    EXPECT_EQ(assertionReason([] { delete new CCConfiguration(); }),
              "Attempted to allocate a second instance of a singleton.");
}

}  // namespace
