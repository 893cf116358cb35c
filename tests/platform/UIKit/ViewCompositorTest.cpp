// The view layer over a drawn scene: layers rendered by the software context,
// composited in tree order with their alphas into a real GL framebuffer and
// read back; re-rendering only what was marked; touches going to the topmost
// view before the game's view; alerts drawn, tapped and answered by script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSRunLoop.h"
#include "GLTestContext.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFadingClipView.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"

namespace {

// Counts its drawRect calls; draws a white square in its top-left quarter.
class CountingView : public UIView {
    NS_CLASS(CountingView, UIView)
    int draws = 0;
    void drawRect(CGRect) override {
        ++draws;
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillRect(c, CGRectMake(0, 0, bounds().size.width / 2, bounds().size.height / 2));
    }
};
NS_IMPLEMENT_CLASS(CountingView, UIView)

// A container: no drawing of its own.
class ContainerBox : public UIView {
    NS_CLASS(ContainerBox, UIView)
};
NS_IMPLEMENT_CLASS(ContainerBox, UIView)

// Writes down the phases of the touches it receives.
class TouchLog : public UIView {
    NS_CLASS(TouchLog, UIView)
    std::vector<std::string> log;
    void touchesBegan(UITouchSet*, UIEvent*) override { log.push_back("began"); }
    void touchesEnded(UITouchSet*, UIEvent*) override { log.push_back("ended"); }
};
NS_IMPLEMENT_CLASS(TouchLog, UIView)

class AlertAnswers : public UIAlertViewDelegate {
public:
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(UIAlertView*, int i) override { calls.push_back("clicked " + std::to_string(i)); }
    void alertViewWillDismissWithButtonIndex(UIAlertView*, int i) override {
        calls.push_back("will " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView*, int i) override {
        calls.push_back("did " + std::to_string(i));
    }
};

template <class V = UIView>
V* makeCompositorView(CGRect frame, UIColor* background = nullptr) {
    V* v = NSMakeAutoreleased<V>([&](V* x) { return x->initWithFrame(frame); });
    v->setBackgroundColor(background);
    return v;
}

struct CompositorPixel {
    int r, g, b, a;
};

class ViewCompositorTest : public testing::Test {
protected:
    static constexpr int kW = 320, kH = 480;  // the phone's screen, one pixel per point

    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        window = makeCompositorView<UIWindow>(CGRectMake(0, 0, kW, kH));
        window->makeVisible();
    }
    void TearDown() override {
        for (UIAlertView* a : UIAlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(-1, false);
        UIAlertView::clearScriptedAnswers();
        window->setHidden(true);
        UIWindow::resignKeyWindow();
        UIViewCompositor::shared().compositeOver(nullptr, kW, kH);  // lets go of the textures
    }

    // The scene: one colour over the whole frame.
    void drawScene(float r, float g, float b) {
        glViewport(0, 0, kW, kH);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Screen point (x, y), y down.
    CompositorPixel at(int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
    static void expectNear(CompositorPixel got, CompositorPixel want, const char* where) {
        SCOPED_TRACE(where);
        EXPECT_NEAR(got.r, want.r, 3);
        EXPECT_NEAR(got.g, want.g, 3);
        EXPECT_NEAR(got.b, want.b, 3);
    }

    GLTestContext gl{kW, kH};
    UIWindow* window = nullptr;
};

TEST_F(ViewCompositorTest, ColoursAndAlphasOverTheSceneInTreeOrder) {
    UIView* blue = makeCompositorView(CGRectMake(10, 10, 100, 100), UIColor::blueColor());
    UIView* green = makeCompositorView(CGRectMake(60, 60, 100, 100), UIColor::greenColor());
    green->setAlpha(0.5f);
    UIView* hidden = makeCompositorView(CGRectMake(200, 10, 50, 50), UIColor::whiteColor());
    hidden->setHidden(true);
    // A half-transparent parent without a colour of its own: its child shows at half.
    UIView* parent = makeCompositorView(CGRectMake(200, 200, 100, 100));
    parent->setAlpha(0.5f);
    UIView* child = makeCompositorView(CGRectMake(10, 10, 20, 20), UIColor::whiteColor());
    parent->addSubview(child);
    window->addSubview(blue);
    window->addSubview(green);
    window->addSubview(hidden);
    window->addSubview(parent);

    drawScene(1, 0, 0);
    EXPECT_EQ(UIViewCompositor::shared().compositeOver(nullptr, kW, kH), 3);  // the window and the parent draw nothing
    expectNear(at(30, 30), {0, 0, 255, 255}, "blue alone");
    expectNear(at(100, 100), {0, 128, 127, 255}, "half green over blue");
    expectNear(at(150, 150), {127, 128, 0, 255}, "half green over the scene");
    expectNear(at(220, 30), {255, 0, 0, 255}, "hidden: the scene");
    expectNear(at(215, 215), {255, 128, 128, 255}, "white child at its parent's half");
    expectNear(at(250, 250), {255, 0, 0, 255}, "the parent has no colour");

    // Tree order, not creation order: the blue view brought above the green one.
    window->bringSubviewToFront(blue);
    drawScene(1, 0, 0);
    UIViewCompositor::shared().compositeOver(nullptr, kW, kH);
    expectNear(at(100, 100), {0, 0, 255, 255}, "blue on top");

    // A quarter turn about the view's centre: a 100 x 20 bar stands upright.
    UIView* bar = makeCompositorView(CGRectMake(100, 340, 100, 20), UIColor::whiteColor());
    bar->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
    window->addSubview(bar);
    EXPECT_EQ(bar->frame().size.width, 20);
    drawScene(0, 0, 0);
    UIViewCompositor::shared().compositeOver(nullptr, kW, kH);
    expectNear(at(150, 305), {255, 255, 255, 255}, "turned bar, top end");
    expectNear(at(180, 350), {0, 0, 0, 255}, "turned bar is narrow");
}

// A clipping view's edge fades: its opaque child fades out over the last
// 50 points before the right edge, the first 50 after the left one, or
// both, and what lies beneath shows through there (the child covers it only
// where it is drawn whole).
TEST_F(ViewCompositorTest, EdgeFadesShowWhatLiesBeneath) {
    struct Case {
        const char* name;
        float left, right;  // fade widths in points
    } cases[] = {{"right", 0, 50}, {"left", 50, 0}, {"both", 50, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSAutoreleasePool pool;
        UIView* beneath = makeCompositorView(CGRectMake(20, 100, 200, 40), UIColor::redColor());
        auto* clip = makeCompositorView<UIFadingClipView>(CGRectMake(20, 100, 200, 40));
        clip->setEdgeFades(c.left, c.right);
        UIView* child = makeCompositorView(CGRectMake(0, 0, 200, 40), UIColor::greenColor());
        child->setOpaque(true);
        clip->addSubview(child);
        window->addSubview(beneath);
        window->addSubview(clip);

        // The second frame too: by then the child's contents are drawn and opaque.
        for (int frame = 0; frame < 2; ++frame) {
            drawScene(0, 0, 1);
            UIViewCompositor::shared().compositeOver(nullptr, kW, kH);
        }
        expectNear(at(120, 120), {0, 255, 0, 255}, "between the fades: the child");
        // Each edge: 25 points inside it half faded, at it the view beneath.
        const struct {
            float width;
            int mid, end;
        } edges[] = {{c.right, 195, 219}, {c.left, 45, 20}};
        for (const auto& e : edges) {
            SCOPED_TRACE(e.end);
            const CompositorPixel mid = at(e.mid, 120), end = at(e.end, 120);
            if (!(e.width > 0)) {
                expectNear(mid, {0, 255, 0, 255}, "no fade at this edge: the child");
                expectNear(end, {0, 255, 0, 255}, "no fade at this edge: the child");
                continue;
            }
            EXPECT_GT(mid.r, 90) << "half way: red beneath shows";
            EXPECT_GT(mid.g, 90) << "half way: the child still shows";
            EXPECT_LT(mid.b, 10) << "not the scene";
            EXPECT_GT(end.r, 230) << "at the edge: the view beneath, not the scene";
            EXPECT_LT(end.b, 10);
        }
        if (!(c.left > 0)) expectNear(at(60, 120), {0, 255, 0, 255}, "before the fade: the child");
        beneath->removeFromSuperview();
        clip->removeFromSuperview();
    }
}

// A view whose layer holds given pixels (as the web view's frames are), never rendered over.
class PixelsView : public UIView {
    NS_CLASS(PixelsView, UIView)
    bool displayLayerIfNeeded(int) override { return false; }
};
NS_IMPLEMENT_CLASS(PixelsView, UIView)

// A one-pixel checkerboard, opaque: drawn texel for pixel it stays sharp and
// replaces the scene; off the pixel grid, at another scale or faded it is
// filtered and blended as before.
TEST_F(ViewCompositorTest, OpaqueContentsTexelForPixelAndOtherwise) {
    struct Case {
        const char* name;
        float x;      // the view's left edge in points
        float scale;  // texels per point
        float alpha;
        CompositorPixel white, black;  // at the view's first and second pixel of its first row
    } cases[] = {
        {"on the grid", 20, 1, 1, {255, 255, 255, 255}, {0, 0, 0, 255}},
        {"half a pixel off", 20.5f, 1, 1, {127, 127, 127, 255}, {127, 127, 127, 255}},
        {"two texels a point", 20, 2, 1, {127, 127, 127, 255}, {127, 127, 127, 255}},
        {"faded", 20, 1, 0.5f, {255, 128, 128, 255}, {128, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int side = static_cast<int>(8 * c.scale);
        std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                uint8_t* p = &pixels[(static_cast<size_t>(y) * side + x) * 4];
                p[0] = p[1] = p[2] = (x + y) % 2 == 0 ? 255 : 0;
                p[3] = 255;
            }
        PixelsView* v = makeCompositorView<PixelsView>(CGRectMake(c.x, 20, 8, 8));
        v->setAlpha(c.alpha);
        v->layer()->setContentsScale(c.scale);
        v->layer()->setContents(pixels, side, side);
        window->addSubview(v);
        drawScene(1, 0, 0);
        EXPECT_EQ(UIViewCompositor::shared().compositeOver(nullptr, kW, kH), 1);
        const int first = static_cast<int>(c.x + 0.5f);
        const CompositorPixel a = at(first, 20), b = at(first + 1, 20);
        if (c.x == 20 && c.scale == 1 && c.alpha == 1) {
            // Exactly the texels, nothing of the scene.
            EXPECT_EQ(a.r + a.g + a.b, 3 * 255);
            EXPECT_EQ(b.r + b.g + b.b, 0);
        }
        expectNear(a, c.white, "first pixel");
        expectNear(b, c.black, "second pixel");
        v->removeFromSuperview();
    }
}

// A screen is mostly containers that draw nothing; once a class is known to
// keep UIView's drawRect, its views render no layer (no cleared bitmap of
// their bounds) unless they have a background colour, and what they hold
// still shows.
TEST_F(ViewCompositorTest, ContainersThatDrawNothingRenderNoLayer) {
    UIView* game = makeCompositorView(CGRectMake(0, 0, kW, kH));
    window->addSubview(game);
    UIViewCompositor& c = UIViewCompositor::shared();
    // The first of its class: the class is found to draw nothing.
    window->addSubview(makeCompositorView<ContainerBox>(CGRectMake(0, 0, kW, kH)));
    drawScene(0, 0, 0);
    c.compositeOver(game, kW, kH);

    ContainerBox* outer = makeCompositorView<ContainerBox>(CGRectMake(0, 0, kW, kH));
    ContainerBox* middle = makeCompositorView<ContainerBox>(CGRectMake(0, 0, kW, kH));
    ContainerBox* inner = makeCompositorView<ContainerBox>(CGRectMake(20, 20, 200, 200));
    CountingView* drawn = makeCompositorView<CountingView>(CGRectMake(20, 20, 40, 40));
    ContainerBox* coloured = makeCompositorView<ContainerBox>(CGRectMake(250, 400, 20, 20), UIColor::blueColor());
    inner->addSubview(drawn);
    middle->addSubview(inner);
    outer->addSubview(middle);
    outer->addSubview(coloured);
    window->addSubview(outer);
    const uint64_t rendered = c.layersRendered();
    drawScene(0, 0, 0);
    EXPECT_EQ(c.compositeOver(game, kW, kH), 2);
    EXPECT_EQ(c.layersRendered() - rendered, 2u) << "the drawing view and the coloured container only";
    EXPECT_EQ(drawn->draws, 1);
    expectNear(at(45, 45), {255, 255, 255, 255}, "drawn inside three containers");
    expectNear(at(75, 75), {0, 0, 0, 255}, "through the containers: the scene");
    expectNear(at(260, 410), {0, 0, 255, 255}, "a container's background colour");
    for (UIView* v : {static_cast<UIView*>(outer), static_cast<UIView*>(middle), static_cast<UIView*>(inner)}) {
        EXPECT_FALSE(v->needsDisplay());
        EXPECT_EQ(v->layer()->contentsWidth(), 0);
    }
}

TEST_F(ViewCompositorTest, OnlyViewsAboveTheGameViewAndOnlyWhatWasMarkedIsRendered) {
    UIView* below = makeCompositorView(CGRectMake(0, 0, 50, 50), UIColor::whiteColor());
    UIView* game = makeCompositorView(CGRectMake(0, 0, kW, kH));
    CountingView* above = makeCompositorView<CountingView>(CGRectMake(100, 100, 40, 40), UIColor::blueColor());
    window->addSubview(below);
    window->addSubview(game);
    window->addSubview(above);

    UIViewCompositor& c = UIViewCompositor::shared();
    const uint64_t rendered = c.layersRendered(), filled = c.texturesFilled();
    drawScene(0, 0, 0);
    EXPECT_EQ(c.compositeOver(game, kW, kH), 1);
    expectNear(at(10, 10), {0, 0, 0, 255}, "under the game view");
    expectNear(at(105, 105), {255, 255, 255, 255}, "drawRect over the background");
    expectNear(at(135, 135), {0, 0, 255, 255}, "the background");
    EXPECT_EQ(above->draws, 1);

    // Frames without changes draw the kept texture again.
    for (int i = 0; i < 3; ++i) {
        drawScene(0, 0, 0);
        c.compositeOver(game, kW, kH);
    }
    expectNear(at(105, 105), {255, 255, 255, 255}, "kept texture");
    EXPECT_EQ(above->draws, 1);
    // Moving or fading a view does not render it again.
    above->setCenter(CGPointMake(220, 220));
    above->setAlpha(0.5f);
    drawScene(0, 0, 0);
    c.compositeOver(game, kW, kH);
    EXPECT_EQ(above->draws, 1);
    expectNear(at(205, 205), {128, 128, 128, 255}, "moved and faded");
    EXPECT_EQ(c.layersRendered() - rendered, 1u);
    EXPECT_EQ(c.texturesFilled() - filled, 1u);
    // A mark renders it once more; so does a new background colour.
    above->setNeedsDisplay();
    c.compositeOver(game, kW, kH);
    above->setBackgroundColor(UIColor::redColor());
    c.compositeOver(game, kW, kH);
    c.compositeOver(game, kW, kH);
    EXPECT_EQ(above->draws, 3);
    EXPECT_EQ(c.texturesFilled() - filled, 3u);
}

// Once in a texture, a rendered layer lets go of its pixels (the texture is
// what is drawn); it renders again only when they are needed: a lost
// texture, a picture of the tree.
TEST_F(ViewCompositorTest, RenderedPixelsGoOnceUploadedAndComeBackWhenNeeded) {
    CountingView* v = makeCompositorView<CountingView>(CGRectMake(100, 100, 40, 40), UIColor::blueColor());
    window->addSubview(v);
    UIViewCompositor& c = UIViewCompositor::shared();
    auto expectPicture = [&](const char* when) {
        SCOPED_TRACE(when);
        drawScene(0, 0, 0);
        EXPECT_EQ(c.compositeOver(nullptr, kW, kH), 1);
        expectNear(at(105, 105), {255, 255, 255, 255}, "drawRect");
        expectNear(at(135, 135), {0, 0, 255, 255}, "the background");
        expectNear(at(95, 95), {0, 0, 0, 255}, "the scene beside it");
        EXPECT_TRUE(v->layer()->contents().empty());
        EXPECT_TRUE(v->layer()->contentsPixelsReleased());
        EXPECT_EQ(v->layer()->contentsWidth(), 40);
    };
    expectPicture("first frame");
    expectPicture("kept texture");
    EXPECT_EQ(v->draws, 1);

    c.purge();
    expectPicture("texture lost");
    EXPECT_EQ(v->draws, 2);

    UIGraphicsBeginImageContext(CGSizeMake(40, 40));
    CGContext* picture = UIGraphicsGetCurrentContext();
    v->layer()->renderInContext(picture);
    const uint8_t* white = picture->data() + 5 * picture->bytesPerRow() + 5 * 4;
    const uint8_t* blue = picture->data() + 35 * picture->bytesPerRow() + 35 * 4;
    EXPECT_EQ(std::vector<int>(white, white + 4), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<int>(blue, blue + 4), (std::vector<int>{0, 0, 255, 255}));
    UIGraphicsEndImageContext();
    EXPECT_EQ(v->draws, 3);
    expectPicture("after the picture");

    // Contents set from outside are not the view's to let go.
    PixelsView* set = makeCompositorView<PixelsView>(CGRectMake(10, 10, 2, 2));
    set->layer()->setContents(std::vector<uint8_t>(16, 255), 2, 2);
    window->addSubview(set);
    drawScene(0, 0, 0);
    c.compositeOver(nullptr, kW, kH);
    EXPECT_EQ(set->layer()->contents().size(), 16u);
    expectNear(at(10, 10), {255, 255, 255, 255}, "set contents");
}

TEST_F(ViewCompositorTest, AViewBackOnTheScreenSoonIsDrawnFromItsKeptTexture) {
    // Drawn, so that it holds a texture (a plain colour needs none).
    UIView* stays = makeCompositorView<CountingView>(CGRectMake(0, 0, 20, 20), UIColor::redColor());
    window->addSubview(stays);
    UIViewCompositor& c = UIViewCompositor::shared();
    auto frame = [&] {
        drawScene(0, 0, 0);
        c.compositeOver(nullptr, kW, kH);
    };
    // Held only here (and by the window while shown), so that letting go ends it.
    auto own = [] {
        NSAutoreleasePool pool;
        return Ref<CountingView>(makeCompositorView<CountingView>(CGRectMake(100, 100, 40, 40), UIColor::blueColor()));
    };
    Ref<CountingView> v = own();
    window->addSubview(v.get());
    frame();
    ASSERT_EQ(c.textureCount(), 2u);
    ASSERT_TRUE(v->layer()->contentsPixelsReleased());

    // Away for fewer frames than are kept (a tab switched from and back).
    v->removeFromSuperview();
    for (int i = 0; i < UIViewCompositor::kKeptUnplacedFrames; ++i) frame();
    EXPECT_EQ(c.textureCount(), 2u);
    const uint64_t filled = c.texturesFilled();
    window->addSubview(v.get());
    frame();
    EXPECT_EQ(v->draws, 1) << "drawn from the texture, not rendered again";
    EXPECT_EQ(c.texturesFilled(), filled);
    expectNear(at(105, 105), {255, 255, 255, 255}, "drawRect, back");
    expectNear(at(135, 135), {0, 0, 255, 255}, "the background, back");

    // Away longer: the texture goes, and the view renders when it is back.
    v->removeFromSuperview();
    for (int i = 0; i <= UIViewCompositor::kKeptUnplacedFrames; ++i) frame();
    EXPECT_EQ(c.textureCount(), 1u);
    window->addSubview(v.get());
    frame();
    EXPECT_EQ(v->draws, 2);
    expectNear(at(105, 105), {255, 255, 255, 255}, "drawRect, rendered again");

    // A view that went takes its texture with it on the next frame.
    v->removeFromSuperview();
    v = nullptr;
    frame();
    EXPECT_EQ(c.textureCount(), 1u);

    // Nothing on the screen: no texture is kept.
    Ref<CountingView> w = own();
    window->addSubview(w.get());
    frame();
    EXPECT_EQ(c.textureCount(), 2u);
    w->removeFromSuperview();
    stays->removeFromSuperview();
    frame();
    EXPECT_EQ(c.textureCount(), 0u);
}

// A view that only fills its bounds with a plain colour is drawn as a quad
// of that colour: no bitmap in its layer and no texture, the same pixels
// opaque, half clear and faded, covering what lies under it, drawn anew
// with a new colour or size, and in a picture of the tree.
TEST_F(ViewCompositorTest, PlainColouredViewsTakeNoBitmapAndNoTexture) {
    UIViewCompositor& c = UIViewCompositor::shared();
    CountingView* under = makeCompositorView<CountingView>(CGRectMake(20, 20, 40, 40));
    UIView* opaque = makeCompositorView(CGRectMake(10, 10, 100, 100), UIColor::blueColor());
    UIView* halfClear = makeCompositorView(CGRectMake(150, 10, 100, 100), UIColor::colorWithRed(1, 0, 0, 0.5f));
    UIView* faded = makeCompositorView(CGRectMake(10, 150, 100, 100), UIColor::greenColor());
    faded->setAlpha(0.5f);
    ContainerBox* box = makeCompositorView<ContainerBox>(CGRectMake(150, 150, 100, 100), UIColor::whiteColor());
    for (UIView* v : {static_cast<UIView*>(under), opaque, halfClear, faded, static_cast<UIView*>(box)})
        window->addSubview(v);
    auto frame = [&] {
        drawScene(0, 0, 0);
        return c.compositeOver(nullptr, kW, kH);
    };
    frame();  // the cover renders; it cannot cover before its contents exist
    EXPECT_EQ(frame(), 4) << "the view under the opaque colour is left out";
    EXPECT_EQ(under->draws, 1);
    expectNear(at(50, 50), {0, 0, 255, 255}, "opaque");
    expectNear(at(200, 50), {128, 0, 0, 255}, "half clear");
    expectNear(at(50, 200), {0, 128, 0, 255}, "faded");
    expectNear(at(200, 200), {255, 255, 255, 255}, "a container's colour");
    expectNear(at(120, 120), {0, 0, 0, 255}, "the scene between them");
    for (UIView* v : {opaque, halfClear, faded, static_cast<UIView*>(box)}) {
        EXPECT_TRUE(v->layer()->hasSolidContents());
        EXPECT_TRUE(v->layer()->contents().empty());
        EXPECT_EQ(v->layer()->contentsWidth(), 100);
    }
    EXPECT_TRUE(opaque->layer()->contentsAreOpaque());
    EXPECT_FALSE(halfClear->layer()->contentsAreOpaque());
    EXPECT_EQ(c.textureCount(), 1u) << "the drawn view's alone";

    opaque->setBackgroundColor(UIColor::redColor());
    opaque->setFrame(CGRectMake(10, 10, 130, 100));
    frame();
    expectNear(at(50, 50), {255, 0, 0, 255}, "a new colour");
    expectNear(at(135, 50), {255, 0, 0, 255}, "a new size");
    expectNear(at(145, 50), {0, 0, 0, 255}, "beside the new size");

    // A picture of the tree has the colour, premultiplied as a bitmap holds it.
    UIGraphicsBeginImageContext(CGSizeMake(100, 100));
    CGContext* picture = UIGraphicsGetCurrentContext();
    halfClear->layer()->renderInContext(picture);
    const uint8_t* p = picture->data() + 50 * picture->bytesPerRow() + 50 * 4;
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[3], 128, 2);
    UIGraphicsEndImageContext();
}

// A texture takes the layer's own size where the GL samples textures of any
// size: rounded up to powers of two, a screen-sized layer held up to four
// times its pixels.
TEST_F(ViewCompositorTest, TexturesTakeTheLayersOwnSize) {
    const std::string names = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if ((" " + names + " ").find(" GL_OES_texture_npot ") == std::string::npos)
        GTEST_SKIP() << "the GL takes powers of two only";
    UIViewCompositor& c = UIViewCompositor::shared();
    const size_t before = c.textureBytes();
    CountingView* v = makeCompositorView<CountingView>(CGRectMake(0, 0, 300, 130), UIColor::blueColor());
    window->addSubview(v);
    drawScene(0, 0, 0);
    c.compositeOver(nullptr, kW, kH);
    EXPECT_EQ(c.textureBytes() - before, 300u * 130u * 4u);
    expectNear(at(10, 10), {255, 255, 255, 255}, "drawRect");
    expectNear(at(295, 125), {0, 0, 255, 255}, "the last texels");
    expectNear(at(150, 131), {0, 0, 0, 255}, "below it");
}

TEST_F(ViewCompositorTest, TouchesGoToTheTopmostViewBeforeTheGame) {
    window->makeKeyWindow();
    TouchLog* game = makeCompositorView<TouchLog>(CGRectMake(0, 0, kW, kH));
    TouchLog* button = makeCompositorView<TouchLog>(CGRectMake(100, 100, 50, 50));
    TouchLog* passive = makeCompositorView<TouchLog>(CGRectMake(200, 200, 50, 50));
    passive->setUserInteractionEnabled(false);
    window->addSubview(game);
    window->addSubview(button);
    window->addSubview(passive);
    UITouchInput input;
    auto tap = [&](float x, float y) {
        input.touchDown({1, 1}, CGPointMake(x, y), 0);
        input.touchUp({1, 1}, CGPointMake(x, y), 0.05);
        input.flush();
    };
    tap(120, 120);
    tap(10, 10);
    tap(210, 210);
    EXPECT_EQ(button->log, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(game->log, (std::vector<std::string>{"began", "ended", "began", "ended"}));
    EXPECT_TRUE(passive->log.empty());

    // An alert takes every touch while it shows; a real tap on its second
    // button answers it.
    AlertAnswers answers;
    UIAlertView* alert = UIAlertView::alertWithTitle("Title", "Message", &answers, "Cancel", {"One", "Two"});
    alert->show();
    game->log.clear();
    button->log.clear();
    tap(120, 120);
    tap(5, 5);
    EXPECT_TRUE(game->log.empty());
    EXPECT_TRUE(button->log.empty());
    EXPECT_TRUE(alert->isVisible());
    const CGRect r = alert->buttonRect(1);
    const CGPoint p = alert->convertPointToWindow(CGPointMake(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2));
    input.touchDown({1, 2}, p, 1);
    input.flush();
    EXPECT_EQ(alert->highlightedButtonIndex(), 1);
    input.touchUp({1, 2}, p, 1.1);
    input.flush();
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
    tap(10, 10);
    EXPECT_EQ(game->log.size(), 2u);  // the game has its touches back

    // A touch that leaves the button before lifting taps nothing.
    alert = UIAlertView::alertWithTitle("", "Again", &answers, "", {"OK"});
    alert->show();
    const CGRect ok = alert->buttonRect(0);
    const CGPoint on = alert->convertPointToWindow(CGPointMake(ok.origin.x + 5, ok.origin.y + 5));
    const CGPoint off = alert->convertPointToWindow(CGPointMake(ok.origin.x + 5, ok.origin.y - 30));
    input.touchDown({1, 3}, on, 2);
    input.touchMove({1, 3}, off, 2.1);
    input.touchUp({1, 3}, off, 2.2);
    input.flush();
    EXPECT_TRUE(alert->isVisible());
    alert->setDelegate(nullptr);
}

TEST_F(ViewCompositorTest, ScriptedAnswersAreDeliveredOnTheMainRunLoop) {
    AlertAnswers first, second;
    UIAlertView::scriptAnswers({2, 0, 7});
    UIAlertView* a = UIAlertView::alertWithTitle("A", "", &first, "No", {"Yes", "Later"});
    a->show();
    EXPECT_TRUE(a->isVisible());  // not answered inside show
    EXPECT_EQ(UIAlertView::scriptedAnswersLeft(), 2u);
    NSRunLoop::mainRunLoop()->runOnce(0);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(first.calls, (std::vector<std::string>{"clicked 2", "will 2", "did 2"}));
    UIAlertView* b = UIAlertView::alertWithTitle("B", "", &second, "No", {});
    b->show();
    NSRunLoop::mainRunLoop()->runOnce(0);
    EXPECT_EQ(second.calls, (std::vector<std::string>{"clicked 0", "will 0", "did 0"}));
    // An answer naming no button leaves the alert up.
    UIAlertView* c = UIAlertView::alertWithTitle("C", "", nullptr, "Only", {});
    c->show();
    NSRunLoop::mainRunLoop()->runOnce(0);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(UIAlertView::scriptedAnswersLeft(), 0u);
}

TEST_F(ViewCompositorTest, AnAlertIsDrawnDimmedAndCentredInTheInterfaceOrientation) {
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
    UIAlertView* alert = UIAlertView::alertWithTitle("Shop", "Cannot connect to the store.", nullptr, "Back", {});
    alert->show();
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
    EXPECT_EQ(alert->bounds().size.width, 480);  // landscape inside the portrait screen
    EXPECT_EQ(alert->frame().size.width, 320);
    const CGRect panel = alert->panelRect();
    EXPECT_FLOAT_EQ(panel.origin.x + panel.size.width / 2, 240);

    drawScene(1, 1, 1);
    EXPECT_EQ(UIViewCompositor::shared().compositeOver(nullptr, kW, kH), 1);
    // The dimmed scene at a corner: white under 45% black.
    expectNear(at(2, 2), {140, 140, 140, 255}, "dimmed");
    // The panel's middle (landscape (240, 160) is the screen's centre) is deep blue, not dim grey.
    const CompositorPixel centreish = at(160, 240);
    EXPECT_LT(centreish.r + centreish.g, 160);
    // The button (bottom of the landscape panel) lies towards the screen's
    // left, as the landscape bottom is the portrait left.
    const CGRect back = alert->buttonRect(0);
    const CGPoint inButton = alert->convertPointToWindow(CGPointMake(back.origin.x + 4, back.origin.y + back.size.height / 2));
    EXPECT_LT(inButton.x, 160);
    const CompositorPixel button = at(static_cast<int>(inButton.x), static_cast<int>(inButton.y));
    EXPECT_GT(button.b, button.r);

    // However long the message, every button stays on the screen.
    alert->dismissWithClickedButtonIndex(0, false);
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
    std::string report;
    for (int i = 0; i < 80; ++i) report += "a long report line ";
    UIAlertView* longOne = UIAlertView::alertWithTitle("Assert Failed", report, nullptr, "Ignore", {"OK", "More", "Less"});
    longOne->show();
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
    for (int i = 0; i < longOne->numberOfButtons(); ++i) {
        const CGRect r = longOne->buttonRect(i);
        EXPECT_GE(r.origin.y, 0);
        EXPECT_LE(r.origin.y + r.size.height, 320) << i;
        EXPECT_GE(r.size.height, 28);
    }
    EXPECT_LE(longOne->panelRect().origin.y + longOne->panelRect().size.height, 320);
}

TEST(UIViewGeometry, FrameCentreBoundsAndConversionsWithTransforms) {
    UIWindow* window = makeCompositorView<UIWindow>(CGRectMake(0, 0, 320, 480));
    UIView* outer = makeCompositorView(CGRectMake(10, 20, 200, 100));
    UIView* inner = makeCompositorView(CGRectMake(50, 30, 40, 20));
    window->addSubview(outer);
    outer->addSubview(inner);
    EXPECT_EQ(inner->center(), CGPointMake(70, 40));
    EXPECT_EQ(inner->convertPointToWindow(CGPointMake(1, 2)), CGPointMake(61, 52));
    outer->setBounds(CGRectMake(5, 5, 200, 100));  // scrolled: the content moves up-left
    EXPECT_EQ(inner->convertPointToWindow(CGPointMake(1, 2)), CGPointMake(56, 47));
    inner->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));  // a quarter turn
    EXPECT_EQ(inner->frame(), CGRectMake(60, 20, 20, 40));
    EXPECT_EQ(inner->bounds().size, CGSizeMake(40, 20));
    const CGPoint w = inner->convertPointToWindow(CGPointMake(0, 0));
    EXPECT_EQ(inner->convertPointFromWindow(w), CGPointMake(0, 0));
    EXPECT_EQ(outer->hitTest(outer->convertPointFromWindow(w), nullptr), inner);
    inner->setAlpha(0.005f);  // nearly invisible views take no touches
    EXPECT_EQ(outer->hitTest(outer->convertPointFromWindow(w), nullptr), outer);
    inner->setAlpha(NAN);
    EXPECT_EQ(inner->alpha(), 0);
}

}  // namespace
