// The director with a headless GL view: sizes and conversions per
// orientation, projections, the frame drawn through the orientation and read
// back at scale 1, 2 (Retina) and on the iPad profile, and the FPS label hook.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cstdlib>

#include "CCDrawingPrimitives.h"
#include "CCLayerColor.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "DirectorTestSupport.h"
#include "Foundation/NSLog.h"
#include "GL/GLES.h"
#include "GL/GLScreenshot.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIWindow.h"
#include "ccContentScale.h"

namespace {

// A closed outline in red, an open one in green (its left side missing) and a
// 4-pixel point in white, in node points.
class DirProbeDrawNode : public CCNode {
    NS_CLASS(DirProbeDrawNode, CCNode)

    void draw() override {
        glLineWidth(3);
        glColor4ub(255, 0, 0, 255);
        const CGPoint closed[] = {{40, 40}, {120, 40}, {120, 80}, {40, 80}};
        ccDrawPolygonOutline(closed, 4, true);
        glColor4ub(0, 255, 0, 255);
        const CGPoint open[] = {{160, 40}, {240, 40}, {240, 80}, {160, 80}};
        ccDrawPolygonOutline(open, 4, false);
        glPointSize(4);
        glColor4ub(255, 255, 255, 255);
        ccDrawSinglePoint(CGPointMake(300, 100));
        glLineWidth(1);
        glPointSize(1);
    }
};
NS_IMPLEMENT_CLASS(DirProbeDrawNode, CCNode)

// A stand-in for the bitmap-character FPS label.
class DirFPSLabel : public CCNode {
    NS_CLASS(DirFPSLabel, CCNode)

    void setString(const std::string& s) { strings.push_back(s); }
    void draw() override { ++draws; }

    std::vector<std::string> strings;
    int draws = 0;
};
NS_IMPLEMENT_CLASS(DirFPSLabel, CCNode,
    cls.method("setString:", &DirFPSLabel::setString);
)

class DirProjection : public NSObject, public CCProjectionProtocol {
    NS_CLASS(DirProjection, NSObject)
    void updateProjection() override { ++updates; }
    int updates = 0;
};
NS_IMPLEMENT_CLASS(DirProjection, NSObject)

std::array<float, 16> matrix(GLenum which) {
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

}  // namespace

TEST_F(DirectorGLTest, LandscapeSizesAndConversions) {
    if (!useProfile("iphone")) GTEST_SKIP() << "the display is open with another device profile";
    CCDirectorIOS* director = CCDirector::sharedDirector();
    ASSERT_NE(makeView(), nullptr);
    EXPECT_EQ(director->winSize(), CGSizeMake(320, 480));
    director->setDeviceOrientation(kCCOrientationLandscapeLeft);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), 3);
    EXPECT_EQ(director->winSize(), CGSizeMake(480, 320));
    EXPECT_EQ(director->winSizeInPixels(), CGSizeMake(480, 320));
    EXPECT_EQ(director->displaySizeInPixels(), CGSizeMake(320, 480));
    EXPECT_EQ(ccDirectorWinSize(), CGSizeMake(480, 320));
    CCScene* scene = CCScene::node();
    EXPECT_EQ(scene->contentSize(), CGSizeMake(480, 320));
    EXPECT_EQ(scene->anchorPoint(), CGPointMake(0.5f, 0.5f));
    EXPECT_EQ(scene->anchorPointInPixels(), CGPointMake(240, 160));
    EXPECT_FALSE(scene->isRelativeAnchorPoint());
    EXPECT_EQ(scene->position(), CGPointZero);

    struct Case {
        ccOrientation orientation;
        CGPoint ui, gl, backToUI;
    };
    // W = 320, H = 480. Portrait and upside down truncate the difference.
    const Case cases[] = {
        {kCCOrientationPortrait, {10, 20.5f}, {10, 459.5f}, {10, 20}},
        {kCCOrientationPortraitUpsideDown, {10.5f, 20}, {309.5f, 20}, {10, 20}},
        {kCCOrientationLandscapeLeft, {10, 20}, {20, 10}, {10, 20}},
        {kCCOrientationLandscapeRight, {10, 20}, {460, 310}, {10, 20}},
        {9, {10, 20}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        NSLogCapture capture;
        director->setDeviceOrientation(c.orientation);
        EXPECT_EQ(capture.contains("Director: Unknown device orientation"), c.orientation == 9);
        EXPECT_EQ(director->deviceOrientation(), c.orientation);
        EXPECT_EQ(director->convertToGL(c.ui), c.gl);
        EXPECT_EQ(director->convertToUI(c.gl), c.backToUI);
    }
    EXPECT_EQ(director->winSize(), CGSizeMake(320, 480));  // an unknown orientation swaps nothing
}

TEST_F(DirectorGLTest, DefaultsAndProjections) {
    if (!useProfile("iphone")) GTEST_SKIP() << "the display is open with another device profile";
    CCDirectorIOS* director = CCDirector::sharedDirector();
    ASSERT_NE(makeView(), nullptr);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0, depthFunc = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(depthFunc, GL_LEQUAL);

    // The 3D projection after init: eye getZEye() above the window's centre.
    EXPECT_EQ(director->projection(), kCCProjection3D);
    EXPECT_FLOAT_EQ(director->getZEye(), 480 / 1.1566f);
    auto mv = matrix(GL_MODELVIEW_MATRIX);
    EXPECT_FLOAT_EQ(mv[12], -160);
    EXPECT_FLOAT_EQ(mv[13], -240);
    EXPECT_NEAR(mv[14], -director->getZEye(), 1e-3);
    EXPECT_FLOAT_EQ(matrix(GL_PROJECTION_MATRIX)[11], -1);

    director->setProjection(kCCProjection2D);
    auto p = matrix(GL_PROJECTION_MATRIX);
    EXPECT_FLOAT_EQ(p[0], 2.0f / 320);
    EXPECT_FLOAT_EQ(p[5], 2.0f / 480);
    EXPECT_FLOAT_EQ(p[10], -2.0f / 2048);
    EXPECT_FLOAT_EQ(matrix(GL_MODELVIEW_MATRIX)[12], 0);

    DirProjection* custom = NSCreate<DirProjection>();
    director->setProjectionDelegate(custom);
    director->setProjection(kCCProjectionCustom);
    EXPECT_EQ(custom->updates, 1);
    EXPECT_EQ(director->projection(), kCCProjectionCustom);
    EXPECT_FLOAT_EQ(matrix(GL_PROJECTION_MATRIX)[10], -2.0f / 2048);  // the delegate's business
    director->setProjection(7);
    EXPECT_EQ(director->projection(), 7);
    EXPECT_EQ(custom->updates, 1);

    // A grid going inactive puts the current projection back through the node services.
    director->setProjection(kCCProjectionCustom);
    ccDirectorRestoreProjection();
    EXPECT_EQ(custom->updates, 3);
}

struct ProfileCase {
    const char* profile;
    bool pad;
    bool retina;    // what enableRetinaDisplay(YES) answers
    float s;        // node points to pixels
    int viewportW;  // portrait viewport
    int viewportH;
    CGSize winSize;

    friend void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.profile; }
};

class DirectorFrameTest : public DirectorGLTest, public testing::WithParamInterface<ProfileCase> {};

// The engine's start-up, then one frame of nodes drawing outlines and a point
// in landscape left, read back from the window.
TEST_P(DirectorFrameTest, PrimitivesLandWhereTheOrientationPutsThem) {
    const ProfileCase& c = GetParam();
    if (!useProfile(c.profile)) GTEST_SKIP() << "the display is open with another device profile";
    CCDirectorIOS* director = CCDirector::sharedDirector();
    director->setDeviceOrientation(kCCOrientationPortrait);
    EAGLView* view = makeView();
    ASSERT_NE(view, nullptr);
    if (c.pad) ccContentScaleFactorPad = 2.0f;
    director->setProjection(kCCProjection2D);
    director->setDeviceOrientation(kCCOrientationLandscapeLeft);
    EXPECT_EQ(director->enableRetinaDisplay(true), c.retina);
    EXPECT_EQ(director->enableRetinaDisplay(false), true);  // scale 1.0 where none was enabled
    if (c.retina) {
        EXPECT_EQ(director->contentScaleFactor(), 1.0f);
    }
    EXPECT_EQ(director->enableRetinaDisplay(true), c.retina);
    view->layoutIfNeeded();  // a new scale gives the view a new framebuffer size
    EXPECT_EQ(effectiveContentScaleFactor(), c.s);

    EXPECT_EQ(director->winSize(), c.winSize);
    EXPECT_EQ(director->winSizeInPixels(), CGSizeMake(c.winSize.width * c.s, c.winSize.height * c.s));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], c.viewportW);
    EXPECT_EQ(viewport[3], c.viewportH);
    // Near and far planes at -1024 and 1024 times the effective scale.
    EXPECT_FLOAT_EQ(matrix(GL_PROJECTION_MATRIX)[10], -2.0f / (2048.0f * c.s));

    CCScene* scene = CCScene::node();
    scene->addChild(NSCreate<DirProbeDrawNode>());
    director->pushScene(scene);
    director->drawScene();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    int w = 0, h = 0;
    std::vector<uint8_t> rgba = presentedFrame(w, h);
    ASSERT_EQ(w, c.viewportH);
    ASSERT_EQ(h, c.viewportW);
    if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT")) writeFramebufferPNG(std::string(keep) + "." + c.profile + ".png");
    // Landscape GL pixel (x, y) shows at window pixel (x, h - 1 - y).
    auto at = [&](float px, float py) {
        return pixelAt(rgba, w, static_cast<int>(px * c.s), h - 1 - static_cast<int>(py * c.s));
    };
    const RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(at(80, 40), red);     // bottom side of the closed outline
    EXPECT_EQ(at(120, 60), red);    // right side
    EXPECT_EQ(at(40, 60), red);     // the closing side
    EXPECT_EQ(at(80, 60), black);   // an outline, not a fill
    EXPECT_EQ(at(200, 40), green);  // the open outline's bottom
    EXPECT_EQ(at(240, 60), green);  // right side
    EXPECT_EQ(at(200, 80), green);  // top side
    EXPECT_EQ(at(160, 60), black);  // no closing side
    EXPECT_EQ(at(300, 100), white);
    EXPECT_EQ(pixelAt(rgba, w, static_cast<int>(300 * c.s) - 2, h - 1 - static_cast<int>(100 * c.s) - 1), white);
    EXPECT_EQ(pixelAt(rgba, w, static_cast<int>(300 * c.s) + 3, h - 1 - static_cast<int>(100 * c.s)), black);
    EXPECT_EQ(at(10, 10), black);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DirectorFrameTest,
                         testing::Values(ProfileCase{"iphone", false, false, 1, 320, 480, {480, 320}},
                                         ProfileCase{"iphone-retina", false, true, 2, 640, 960, {480, 320}},
                                         ProfileCase{"ipad", true, false, 2, 768, 1024, {1024, 768}}),
                         [](const testing::TestParamInfo<ProfileCase>& info) {
                             std::string n = info.param.profile;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

TEST_F(DirectorGLTest, FPSLabelThroughItsFactory) {
    if (!useProfile("iphone")) GTEST_SKIP() << "the display is open with another device profile";
    NSManualClock clock;
    CCDirectorIOS* director = CCDirector::sharedDirector();
    DirFPSLabel* label = nullptr;
    int made = 0;
    CCDirector::setFPSLabelFactory([&]() -> CCNode* {
        ++made;
        label = NSCreate<DirFPSLabel>();
        return label;
    });
    ASSERT_NE(makeView(), nullptr);
    ASSERT_EQ(made, 1);
    EXPECT_EQ(director->FPSLabel(), label);
    director->setGLDefaultValues();
    EXPECT_EQ(made, 1);  // one label for the director's life

    director->runWithScene(CCScene::node());
    director->setDisplayFPS(true);
    DirDrawCounter* notification = NSCreate<DirDrawCounter>();
    director->setNotificationNode(notification);
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.0625);
        director->drawScene();
    }
    // 0.0625, 0.125 (> 0.1: 2 frames / 0.125 s), 0.0625.
    EXPECT_EQ(label->strings, (std::vector<std::string>{"16.0"}));
    EXPECT_EQ(label->draws, 3);
    EXPECT_EQ(notification->draws, 3);  // drawn after the scene, every frame
    EXPECT_FLOAT_EQ(director->frameRate(), 16.0f);
    director->setDisplayFPS(false);
    director->drawScene();
    EXPECT_EQ(label->draws, 3);

    // The end lets go of the label and the view; later frames draw nothing.
    director->end();
    EXPECT_EQ(director->FPSLabel(), nullptr);
    EXPECT_EQ(director->openGLView(), nullptr);
    director->drawScene();
}

// Views with opaque contents over the whole frame (the social dashboard)
// hide the scene: it is left undrawn while they stay, and the frame shows them.
TEST_F(DirectorGLTest, TheSceneUnderViewsFillingTheFrameIsLeftUndrawn) {
    if (!useProfile("iphone")) GTEST_SKIP() << "the display is open with another device profile";
    NSManualClock clock;
    CCDirectorIOS* director = CCDirector::sharedDirector();
    UIWindow* window = keyWindowWithView();
    ASSERT_NE(window, nullptr);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255)));
    auto* counter = NSMakeAutoreleased<DirDrawCounter>([](DirDrawCounter* n) { return n->init(); });
    scene->addChild(counter);
    director->runWithScene(scene);
    director->drawScene();
    EXPECT_EQ(counter->draws, 1);

    UIView* panel = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(UIScreen::mainScreen()->bounds()); });
    panel->setBackgroundColor(UIColor::greenColor());
    window->addSubview(panel);
    director->drawScene();  // the panel's contents are rendered in this frame: not known opaque before
    EXPECT_EQ(counter->draws, 2);
    for (int i = 0; i < 3; ++i) {
        clock.advance(1.0 / 60);
        director->drawScene();
    }
    EXPECT_EQ(counter->draws, 2);
    int w = 0, h = 0;
    const std::vector<uint8_t> frame = presentedFrame(w, h);
    ASSERT_GT(w, 0);
    const RGBA middle = pixelAt(frame, w, w / 2, h / 2);
    EXPECT_TRUE(middle.r <= 8 && middle.g >= 247 && middle.b <= 8) << middle;
    // A strip left at the bottom: the scene is drawn (cut round it) and shows there.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    panel->setFrame(CGRectMake(0, 0, screen.size.width, screen.size.height - 20));
    director->drawScene();
    director->drawScene();
    EXPECT_EQ(counter->draws, 4);
    const std::vector<uint8_t> cut = presentedFrame(w, h);
    // The window shows the frame turned: count the scene's red and the panel's green.
    size_t red = 0, green = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBA p = pixelAt(cut, w, x, y);
            red += p.r >= 247 && p.g <= 8 && p.b <= 8;
            green += p.r <= 8 && p.g >= 247 && p.b <= 8;
        }
    const double stripShare = 20.0 / screen.size.height;
    EXPECT_NEAR(static_cast<double>(red), stripShare * w * h, 1.0);
    EXPECT_EQ(red + green, static_cast<size_t>(w) * h);
    // A see-through panel lets the scene show again.
    panel->setFrame(screen);
    panel->setAlpha(0.5f);
    director->drawScene();
    EXPECT_EQ(counter->draws, 5);
    window->setHidden(true);
    director->drawScene();
    EXPECT_EQ(counter->draws, 6);
}

TEST_F(DirectorGLTest, NoLabelWithoutAFactory) {
    if (!useProfile("iphone")) GTEST_SKIP() << "the display is open with another device profile";
    NSManualClock clock;
    CCDirectorIOS* director = CCDirector::sharedDirector();
    ASSERT_NE(makeView(), nullptr);
    EXPECT_EQ(director->FPSLabel(), nullptr);
    director->setDisplayFPS(true);
    director->runWithScene(CCScene::node());
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.0625);
        director->drawScene();
    }
    EXPECT_FLOAT_EQ(director->frameRate(), 16.0f);
}

// A scene of a translucent layer, outlines, a point and a turned, scaled,
// smoothly sampled sprite, drawn through the director in landscape left.
CCScene* windowProbeScene() {
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &rgba[(y * 32 + x) * 4];
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = static_cast<uint8_t>((x + y) * 4);
            p[3] = 255;
        }
    Ref<CGImage> image =
        Ref<CGImage>::adopt(CGImageCreateWithRGBA(32, 32, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(
        NSMake<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImage(UIImage::imageWithCGImage(image)); }));
    CCScene* scene = CCScene::node();
    CCLayerColor* layer = CCLayerColor::layerWithColor(ccc4(0, 0, 160, 128), 200, 120);
    layer->setPosition(CGPointMake(250, 30));
    scene->addChild(layer);
    scene->addChild(NSCreate<DirProbeDrawNode>());
    CCSprite* sprite = CCSprite::spriteWithTexture(texture);
    sprite->setPosition(CGPointMake(360, 200));
    sprite->setRotation(30);
    sprite->setScale(2.5f);
    scene->addChild(sprite);
    return scene;
}

class DirectorWindowTest : public DirectorGLTest, public testing::WithParamInterface<const char*> {
protected:
    // A portrait view of the format given to the director, which then turns
    // to landscape left with Retina enabled where the profile has it.
    EAGLView* landscapeView(const std::string& format, GLuint depth) {
        CCDirectorIOS* director = CCDirector::sharedDirector();
        director->setDeviceOrientation(kCCOrientationPortrait);
        EAGLView* view = EAGLView::viewWithFrame(UIScreen::mainScreen()->bounds(), format, depth, false, nullptr, false, 0);
        EXPECT_NE(view, nullptr) << GLDisplay::shared().lastError();
        if (!view) return nullptr;
        view->layoutIfNeeded();
        director->setOpenGLView(view);
        director->setProjection(kCCProjection2D);
        director->setDeviceOrientation(kCCOrientationLandscapeLeft);
        director->enableRetinaDisplay(true);
        view->layoutIfNeeded();
        return view;
    }

    // One frame of the probe scene as presented, checked for the landscape
    // window's size; the director is ended after. With BIRD_KEEP_SCREENSHOT
    // the frame is written with `keepSuffix`.
    std::vector<uint8_t> presentProbeFrame(NSManualClock& clock, const std::string& keepSuffix) {
        CCDirectorIOS* director = CCDirector::sharedDirector();
        director->runWithScene(windowProbeScene());
        clock.advance(1.0 / 60);
        director->drawScene();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        int w = 0, h = 0;
        std::vector<uint8_t> picture = presentedFrame(w, h);
        EXPECT_EQ(w, static_cast<int>(480 * effectiveContentScaleFactor()));
        EXPECT_EQ(h, static_cast<int>(320 * effectiveContentScaleFactor()));
        if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT"))
            writeFramebufferPNG(std::string(keep) + "." + GetParam() + keepSuffix);
        director->end();
        CCDirector::purgeSharedDirector();
        return picture;
    }
};

// Where the window has the frame's pixels, an RGBA8 view without depth buffer
// draws straight into it; the same view with a depth buffer draws into the
// renderer's texture framebuffer, whose texture presenting draws. Both show
// one picture.
TEST_P(DirectorWindowTest, DrawingStraightIntoTheWindowShowsTheCopiedPicture) {
    if (!useProfile(GetParam())) GTEST_SKIP() << "the display is open with another device profile";
    NSManualClock clock;
    std::vector<uint8_t> pictures[2];
    for (int k = 0; k < 2; ++k) {
        const bool direct = k == 0;
        SCOPED_TRACE(direct ? "straight into the window" : "through the frame texture");
        EAGLView* view = landscapeView(kEAGLColorFormatRGBA8, direct ? 0 : GL_DEPTH_COMPONENT16_OES);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->drawsIntoWindow(), direct);
        EXPECT_EQ(view->drawsIntoTexture(), !direct);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        EXPECT_EQ(bound == 0, direct);

        pictures[k] = presentProbeFrame(clock, direct ? ".direct.png" : ".copied.png");
    }
    // The same pixels: outlines, point and layer exactly, the smoothly
    // sampled turned sprite within one step of rounding.
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    size_t differing = 0, farOff = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        const int d = std::abs(int(pictures[0][i]) - int(pictures[1][i]));
        differing += d != 0;
        farOff += d > 1;
    }
    EXPECT_EQ(farOff, 0u);
    EXPECT_LT(differing, 200u);
}

// The game's RGB565 view, whose frame the window cannot hold, draws into a
// texture of its own format: presenting draws it without copying, and the
// picture is the one a 565 renderbuffer copied into the window shows (the
// same quantisation).
TEST_P(DirectorWindowTest, An565FrameTextureShowsTheRenderbuffersPicture) {
    if (!useProfile(GetParam())) GTEST_SKIP() << "the display is open with another device profile";
    NSManualClock clock;
    std::vector<uint8_t> pictures[2];
    for (int k = 0; k < 2; ++k) {
        const bool texture = k == 0;
        SCOPED_TRACE(texture ? "through the frame texture" : "copied from the renderbuffer");
        EAGLView* view = landscapeView(kEAGLColorFormatRGB565, 0);
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->drawsIntoWindow());
        ASSERT_TRUE(view->drawsIntoTexture());
        auto* renderer = static_cast<ES1Renderer*>(view->renderer());
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), renderer->textureFrameBuffer());
        GLint redBits = 0;
        glGetIntegerv(GL_RED_BITS, &redBits);
        EXPECT_EQ(redBits, 5);
        // Code may still draw into the renderer's renderbuffer; it is copied.
        if (!texture) glBindFramebufferOES(GL_FRAMEBUFFER_OES, renderer->defaultFrameBuffer());

        pictures[k] = presentProbeFrame(clock, texture ? ".565-texture.png" : ".565-copied.png");
    }
    // Widening five or six bits to eight rounds in one path and truncates in
    // the other: one step at most, on any channel.
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    int largest = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i)
        if (i % 4 != 3) largest = std::max(largest, std::abs(pictures[0][i] - pictures[1][i]));
    EXPECT_LE(largest, 1);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DirectorWindowTest, testing::Values("iphone", "iphone-retina"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });
