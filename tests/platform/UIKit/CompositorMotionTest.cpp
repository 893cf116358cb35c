// The compositor drawing what animations, transitions and clips show, read
// back from a real GL framebuffer, on a manual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/NSClock.h"
#include "GL/GLScreenshot.h"
#include "GLTestContext.h"
#include "PlayOutAnimations.h"
#include "QuartzCore/CAAnimationClock.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"

namespace {

// Counts its renders; fills its bounds white.
class Counted : public UIView {
    NS_CLASS(Counted, UIView)
    int draws = 0;
    void drawRect(CGRect) override {
        ++draws;
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillRect(c, bounds());
    }
};
NS_IMPLEMENT_CLASS(Counted, UIView)

template <class V = UIView>
V* makeMotionView(CGRect frame, UIColor* background = nullptr) {
    V* v = NSMakeAutoreleased<V>([&](V* x) { return x->initWithFrame(frame); });
    v->setBackgroundColor(background);
    return v;
}

struct MotionPixel {
    int r, g, b;
    bool operator==(const MotionPixel& o) const { return std::abs(r - o.r) <= 3 && std::abs(g - o.g) <= 3 && std::abs(b - o.b) <= 3; }
};
std::ostream& operator<<(std::ostream& o, const MotionPixel& p) { return o << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }

const MotionPixel kScene{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

class CompositorMotionTest : public testing::Test {
protected:
    static constexpr int kW = 320, kH = 480;

    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        window = makeMotionView<UIWindow>(CGRectMake(0, 0, kW, kH));
        window->makeVisible();
    }
    void TearDown() override {
        window->setHidden(true);
        playOutAnimations(clock);
        frame();  // lets go of the textures
    }
    // One frame: the scene (black), then the views; the clock steps inside.
    int frame() {
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return UIViewCompositor::shared().compositeOver(nullptr, kW, kH);
    }
    int frameAfter(double seconds) {
        clock.advance(seconds);
        return frame();
    }
    // A frame drawn with covered views skipped or not: its pixels, and how
    // many the compositor drew.
    std::vector<uint8_t> pictureSkipping(bool skips, uint64_t& pixels) {
        UIViewCompositor& c = UIViewCompositor::shared();
        c.setSkipsHidden(skips);
        const uint64_t before = c.pixelsDrawn();
        frame();
        pixels = c.pixelsDrawn() - before;
        std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    MotionPixel at(float x, float y) {
        uint8_t p[4] = {};
        glReadPixels(static_cast<int>(x), kH - 1 - static_cast<int>(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    NSManualMonotonicClock clock{3000.0};
    GLTestContext gl{kW, kH};
    UIWindow* window = nullptr;
};

TEST_F(CompositorMotionTest, PresentationValuesAreDrawnWhileTheModelHasArrived) {
    UIView* box = makeMotionView(CGRectMake(0, 0, 40, 40), UIColor::redColor());
    window->addSubview(box);
    frame();
    UIView::beginAnimations("move", nullptr);
    UIView::setAnimationDuration(1);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    box->setCenter(CGPointMake(220, 20));
    box->setAlpha(0.5f);
    UIView::commitAnimations();
    frameAfter(0.5);
    EXPECT_EQ(at(120, 20), (MotionPixel{191, 0, 0}));  // halfway along and halfway faded (alpha 0.75)
    EXPECT_EQ(at(10, 20), kScene);
    EXPECT_EQ(at(215, 20), kScene);
    frameAfter(0.6);
    EXPECT_EQ(at(220, 20), (MotionPixel{128, 0, 0}));
}

TEST_F(CompositorMotionTest, ARevealOnALayerHiddenRightAfterShowsItSlidingAwayUntilTheEnd) {
    UIView* container = makeMotionView(CGRectMake(60, 100, 200, 200));
    UIView* content = makeMotionView(CGRectMake(0, 0, 200, 200), UIColor::blueColor());
    container->addSubview(content);
    window->addSubview(container);
    frame();
    EXPECT_EQ(at(160, 200), kBlue);

    CATransition* reveal = CATransition::animation();
    reveal->setType(kCATransitionReveal);
    reveal->setSubtype(kCATransitionFromBottom);
    reveal->setDuration(0.5);
    reveal->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    container->layer()->addAnimation(reveal, "");
    container->setHidden(true);
    frame();
    EXPECT_EQ(at(160, 110), kBlue);  // still there at the start
    frameAfter(0.25);
    // Half way down: its top edge at 200, its bottom below the container.
    EXPECT_EQ(at(160, 190), kScene);
    EXPECT_EQ(at(160, 210), kBlue);
    EXPECT_EQ(at(160, 390), kBlue);
    frameAfter(0.24);
    EXPECT_EQ(at(160, 299), kBlue);  // the last moment
    frameAfter(0.02);
    EXPECT_EQ(at(160, 390), kScene);  // ended: the hidden state shows
    EXPECT_EQ(at(160, 200), kScene);
    EXPECT_EQ(container->layer()->animationForKey(kCATransition), nullptr);
}

TEST_F(CompositorMotionTest, AMoveInFromTheTopStartsAboveTheContainer) {
    UIView* container = makeMotionView(CGRectMake(60, 200, 200, 100));
    UIView* content = makeMotionView(CGRectMake(0, 0, 200, 100), UIColor::greenColor());
    container->addSubview(content);
    window->addSubview(container);
    CATransition* moveIn = CATransition::animation();
    moveIn->setType(kCATransitionMoveIn);
    moveIn->setSubtype(kCATransitionFromTop);
    moveIn->setDuration(0.5);
    moveIn->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
    container->layer()->addAnimation(moveIn, "");
    frame();
    EXPECT_EQ(at(160, 150), kGreen);  // one container height above
    EXPECT_EQ(at(160, 250), kScene);
    frameAfter(0.25);
    EXPECT_EQ(at(160, 199), kGreen);  // half way (ease in-out is even at its middle)
    EXPECT_EQ(at(160, 260), kScene);
    frameAfter(0.3);
    EXPECT_EQ(at(160, 250), kGreen);
    EXPECT_EQ(at(160, 150), kScene);

    // A push of a layer hidden meanwhile slides it out the other way; a fade fades.
    CATransition* push = CATransition::animation();
    push->setType(kCATransitionPush);
    push->setSubtype(kCATransitionFromRight);
    push->setDuration(1);
    push->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    container->layer()->addAnimation(push, "");
    container->setHidden(true);
    frameAfter(0.5);
    EXPECT_EQ(at(10, 250), kGreen);   // moved 100 points left
    EXPECT_EQ(at(200, 250), kScene);
    frameAfter(1);
    container->setHidden(false);
    CATransition* fade = CATransition::animation();
    fade->setDuration(1);
    fade->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    container->layer()->addAnimation(fade, "");
    frameAfter(0.5);
    EXPECT_EQ(at(160, 250), (MotionPixel{0, 128, 0}));
}

TEST_F(CompositorMotionTest, ClipsOfEveryClippingAncestorInATurnedContainer) {
    // The dashboard's model: a landscape container turned inside the portrait screen.
    UIView* dashboard = makeMotionView(CGRectZero);
    dashboard->setBounds(CGRectMake(0, 0, 480, 320));
    dashboard->setCenter(CGPointMake(160, 240));
    dashboard->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
    window->addSubview(dashboard);
    UIView* outer = makeMotionView(CGRectMake(100, 100, 200, 100), UIColor::redColor());
    outer->setClipsToBounds(true);
    dashboard->addSubview(outer);
    UIView* inner = makeMotionView(CGRectMake(50, -50, 100, 100));  // reaches above `outer`
    inner->setClipsToBounds(true);
    outer->addSubview(inner);
    UIView* wide = makeMotionView(CGRectMake(-500, 60, 1000, 20), UIColor::blueColor());  // reaches out both ways
    inner->addSubview(wide);
    UIView* high = makeMotionView(CGRectMake(0, 0, 100, 20), UIColor::greenColor());  // above `outer`
    inner->addSubview(high);
    UIView* unclipped = makeMotionView(CGRectMake(-80, 60, 20, 20), UIColor::greenColor());
    outer->addSubview(unclipped);  // outside `outer`: cut away whole
    frame();
    auto probe = [&](UIView* v, float x, float y) {
        const CGPoint p = v->convertPointToWindow(CGPointMake(x, y));
        return at(p.x, p.y);
    };
    EXPECT_EQ(probe(outer, 10, 10), kRed);
    EXPECT_EQ(probe(wide, 505, 10), kBlue);   // inside both clips
    EXPECT_EQ(probe(wide, 595, 10), kBlue);
    EXPECT_EQ(probe(wide, 480, 10), kRed);    // left of `inner`, inside `outer`
    EXPECT_EQ(probe(wide, 620, 10), kRed);    // right of `inner`
    EXPECT_EQ(probe(wide, 900, 10), kScene);  // outside both
    EXPECT_EQ(probe(high, 50, 10), kScene);   // inside `inner`, cut by `outer`
    EXPECT_EQ(probe(unclipped, 10, 10), kScene);
}

TEST_F(CompositorMotionTest, NothingChangingRendersNothingAndCoveredViewsAreSkipped) {
    Counted* below = makeMotionView<Counted>(CGRectMake(20, 20, 100, 100));
    UIView* cover = makeMotionView(CGRectMake(10, 10, 200, 200), UIColor::greenColor());
    window->addSubview(below);
    window->addSubview(cover);
    UIViewCompositor& c = UIViewCompositor::shared();
    frame();  // the cover renders; it cannot cover before its contents exist
    frame();
    const uint64_t rendered = c.layersRendered(), filled = c.texturesFilled();
    const int belowDraws = below->draws;
    for (int i = 0; i < 600; ++i) {
        clock.advance(1.0 / 60);
        EXPECT_EQ(frame(), 1);  // only the cover is drawn
    }
    EXPECT_EQ(c.layersRendered(), rendered);
    EXPECT_EQ(c.texturesFilled(), filled);
    EXPECT_EQ(below->draws, belowDraws);
    EXPECT_EQ(at(50, 50), kGreen);
    // A see-through or transparent cover covers nothing, whatever it promises.
    cover->setAlpha(0.5f);
    EXPECT_EQ(frame(), 2);
    cover->setAlpha(1);
    cover->setBackgroundColor(UIColor::colorWithRed(0, 1, 0, 0.9f));
    EXPECT_EQ(frame(), 2);
    // An opaque background covers without the opaque promise.
    cover->setOpaque(false);
    cover->setBackgroundColor(UIColor::greenColor());
    frame();  // rendered anew: its contents are not known before
    const uint64_t pixels = c.pixelsDrawn();
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(c.pixelsDrawn(), pixels + 200 * 200);
    EXPECT_EQ(below->draws, belowDraws);
    EXPECT_EQ(at(50, 50), kGreen);
}

// A shade over the whole screen under an opaque panel, and a panel half off
// the screen: each pixel of the screen is drawn once, the picture unchanged.
TEST_F(CompositorMotionTest, APartlyCoveredViewIsDrawnOnlyWhereItShows) {
    UIView* shade = makeMotionView(CGRectMake(0, 0, kW, kH), UIColor::colorWithRed(0, 0, 0.5f, 0.5f));
    UIView* panel = makeMotionView(CGRectMake(40, 100, 240, 200), UIColor::redColor());
    UIView* half = makeMotionView(CGRectMake(kW - 50, 400, 100, 40), UIColor::greenColor());
    for (UIView* v : {shade, panel, half}) window->addSubview(v);
    UIViewCompositor& c = UIViewCompositor::shared();
    const MotionPixel kHalfBlue{0, 0, 64};  // the shade over the black scene
    frame();  // renders the layers
    for (bool skips : {false, true}) {
        SCOPED_TRACE(skips);
        c.setSkipsHidden(skips);
        const uint64_t pixels = c.pixelsDrawn();
        EXPECT_EQ(frame(), 3);
        EXPECT_EQ(c.pixelsDrawn() - pixels, skips ? uint64_t{kW * kH} : uint64_t{kW * kH + 240 * 200 + 100 * 40});
        EXPECT_EQ(at(20, 20), kHalfBlue);
        EXPECT_EQ(at(100, 200), kRed);
        EXPECT_EQ(at(kW - 10, 420), kGreen);
        EXPECT_EQ(at(kW - 60, 420), kHalfBlue);
    }
}

// An opaque panel sliding in (the dashboard's move-in) covers what lies
// under it where it is in each frame, off whole pixels as well: what it
// hides is not drawn, and the picture is the same pixel for pixel.
TEST_F(CompositorMotionTest, AViewSlidingInCoversWhatLiesUnderItWhereItIsNow) {
    UIView* under = makeMotionView(CGRectMake(40, 190, 240, 120), UIColor::colorWithRed(0, 0, 1, 0.5f));
    window->addSubview(under);
    UIView* container = makeMotionView(CGRectMake(60, 200, 200, 100));
    container->addSubview(makeMotionView(CGRectMake(0, 0, 200, 100), UIColor::greenColor()));
    window->addSubview(container);
    UIViewCompositor& c = UIViewCompositor::shared();
    frame();  // renders the layers
    CATransition* moveIn = CATransition::animation();
    moveIn->setType(kCATransitionMoveIn);
    moveIn->setSubtype(kCATransitionFromTop);
    moveIn->setDuration(1);
    moveIn->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    container->layer()->addAnimation(moveIn, "");
    double at = 0;
    for (double step : {0.2371, 0.2, 0.3113}) {  // 23.71, 43.71 and 74.84 points on its way
        clock.advance(step);
        at += step;
        SCOPED_TRACE(at);
        uint64_t whole = 0, skipping = 0;
        const std::vector<uint8_t> all = pictureSkipping(false, whole), skipped = pictureSkipping(true, skipping);
        size_t differing = 0;
        for (size_t i = 0; i < all.size(); i += 4) differing += !std::equal(&all[i], &all[i] + 4, &skipped[i]);
        EXPECT_EQ(differing, 0u);
        // The panel's part over `under` (its height grows with the slide) is drawn once, not twice.
        const double overlap = 200 * (100 * at + 10);
        EXPECT_GE(static_cast<double>(whole - skipping), overlap - 2 * 200);
        EXPECT_LE(static_cast<double>(whole - skipping), overlap + 2 * 200);
    }
    // A see-through panel covers nothing while it slides either.
    container->setAlpha(0.99f);
    uint64_t whole = 0, skipping = 0;
    clock.advance(0.1);
    pictureSkipping(false, whole);
    pictureSkipping(true, skipping);
    EXPECT_EQ(whole, skipping);
    c.setSkipsHidden(true);
}

// Opaque views that fill the frame together (no one of them alone) hide the
// scene: the game leaves it undrawn, and the views still set every pixel.
// What they leave is answered as one rectangle round the gaps.
TEST_F(CompositorMotionTest, OpaqueViewsCoveringTheFrameTogetherLeaveTheSceneOnlyTheirGaps) {
    UIView* left = makeMotionView(CGRectMake(0, 0, 160, kH), UIColor::greenColor());
    UIView* right = makeMotionView(CGRectMake(160, 0, 160, kH), UIColor::blueColor());
    UIView* shade = makeMotionView(CGRectMake(40, 40, 240, 100), UIColor::colorWithRed(1, 1, 1, 0.5f));
    for (UIView* v : {left, right, shade}) window->addSubview(v);
    UIViewCompositor& c = UIViewCompositor::shared();
    frame();  // renders the layers
    // What the frame holds before the views (the scene left undrawn): red, which must not show.
    auto redLeft = [&] {
        glViewport(0, 0, kW, kH);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        c.compositeOver(nullptr, kW, kH);
        std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        size_t red = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) red += rgba[i] == 255 && rgba[i + 1] == 0 && rgba[i + 2] == 0;
        return red;
    };
    const CGRect none = c.prepareFrame(nullptr);
    EXPECT_FALSE(none.size.width > 0 && none.size.height > 0);
    EXPECT_EQ(redLeft(), 0u);
    EXPECT_EQ(at(100, 90), (MotionPixel{128, 255, 128}));  // the shade over the green half
    struct Case {
        const char* name;
        CGRect rightFrame;
        float alpha;
        bool skips;
        CGRect shows;
    };
    const Case cases[] = {
        {"a strip of a point", CGRectMake(161, 0, 159, kH), 1, true, CGRectMake(160, 0, 1, kH)},
        {"a corner", CGRectMake(160, 0, 160, kH - 30), 1, true, CGRectMake(160, kH - 30, 160, 30)},
        {"a see-through half", CGRectMake(160, 0, 160, kH), 0.99f, true, CGRectMake(160, 0, 160, kH)},
        {"hidden views drawn", CGRectMake(160, 0, 160, kH), 1, false, CGRectMake(0, 0, kW, kH)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        right->setFrame(k.rightFrame);
        right->setAlpha(k.alpha);
        c.setSkipsHidden(k.skips);
        frame();
        const CGRect shows = c.prepareFrame(nullptr);
        EXPECT_TRUE(CGRectEqualToRect(shows, k.shows))
            << shows.origin.x << ", " << shows.origin.y << ", " << shows.size.width << " x " << shows.size.height;
        frame();
    }
    c.setSkipsHidden(true);
}

TEST_F(CompositorMotionTest, BadSizesDrawNothingAndHugeLayersAreScaledToFit) {
    UIView* nan = makeMotionView(CGRectMake(10, 10, NAN, 10), UIColor::redColor());
    UIView* negative = makeMotionView(CGRectMake(10, 10, -100, -100), UIColor::redColor());
    UIView* flat = makeMotionView(CGRectMake(10, 10, 50, 50), UIColor::redColor());
    flat->setTransform(CGAffineTransformMake(0, 0, 0, 0, 0, 0));
    UIView* nanTurn = makeMotionView(CGRectMake(10, 10, 50, 50), UIColor::redColor());
    nanTurn->setTransform(CGAffineTransformMake(NAN, 0, 0, 1, 0, 0));
    for (UIView* v : {nan, negative, flat, nanTurn}) window->addSubview(v);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(at(20, 20), kScene);

    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    // Wider than any texture: drawn at a smaller scale, stretched over its bounds.
    UIView* huge = makeMotionView(CGRectMake(-static_cast<float>(max), 300, static_cast<float>(max) * 2 + 320, 20),
                            UIColor::whiteColor());
    window->addSubview(huge);
    EXPECT_EQ(frame(), 1);
    EXPECT_LE(huge->layer()->contentsWidth(), max);
    EXPECT_EQ(at(5, 310), kWhite);
    EXPECT_EQ(at(315, 310), kWhite);
}

// The review picture tests/platform/review/view-motion.png (written when
// BIRD_WRITE_REVIEW is set), turned upright as the window shows it: a
// dashboard turned a quarter turn over a game frame, its list
// scrolled so that the top row is cut by the list's clip, a banner half way
// through its slide and a panel half way through a move-in from the right.
TEST_F(CompositorMotionTest, ReviewPictureOfADashboardInMotionOverAGameFrame) {
    auto makeLabel = [](CGRect f, const std::string& text, float size, UIColor* colour) {
        UILabel* l = makeMotionView<UILabel>(f, nullptr);
        l->setText(text);
        l->setFont(UIFont::boldSystemFontOfSize(size));
        l->setTextColor(colour);
        l->setOpaque(false);
        return l;
    };
    UIView* root = makeMotionView(CGRectZero, UIColor::colorWithRed(0.12f, 0.16f, 0.24f, 0.6f));
    root->setBounds(CGRectMake(0, 0, 480, 320));
    root->setCenter(CGPointMake(160, 240));
    root->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
    window->addSubview(root);
    UIView* content = makeMotionView(CGRectMake(40, 30, 300, 270), UIColor::colorWithWhite(0.9f, 1));
    content->setClipsToBounds(true);
    root->addSubview(content);
    UIView* bar = makeMotionView(CGRectMake(0, 0, 300, 40), UIColor::colorWithRed(0.2f, 0.31f, 0.52f, 1));
    bar->addSubview(makeLabel(CGRectMake(10, 8, 280, 24), "High Scores", 18, UIColor::whiteColor()));
    content->addSubview(bar);
    UIView* list = makeMotionView(CGRectMake(0, 40, 300, 230), nullptr);
    list->setClipsToBounds(true);
    list->setOpaque(false);
    content->addSubview(list);
    for (int i = 0; i < 6; ++i) {
        UIView* row = makeMotionView(CGRectMake(0, static_cast<float>(i) * 50, 300, 49),
                               UIColor::colorWithWhite(i % 2 ? 0.86f : 0.97f, 1));
        row->addSubview(makeLabel(CGRectMake(10, 12, 180, 24), "Player " + std::to_string(i + 1), 15,
                                  UIColor::colorWithWhite(0.25f, 1)));
        row->addSubview(makeLabel(CGRectMake(200, 12, 90, 24), std::to_string(9800 - i * 1111), 15,
                                  UIColor::colorWithRed(0.2f, 0.31f, 0.52f, 1)));
        list->addSubview(row);
    }
    list->setBounds(CGRectMake(0, 22, 300, 230));  // scrolled: the first row cut at the top
    UIView* panel = makeMotionView(CGRectMake(360, 30, 100, 270), UIColor::colorWithRed(0.85f, 0.45f, 0.1f, 1));
    panel->addSubview(makeLabel(CGRectMake(8, 8, 90, 24), "Moving in", 13, UIColor::whiteColor()));
    root->addSubview(panel);
    UIView* banner = makeMotionView(CGRectMake(90, 270, 300, 40), UIColor::colorWithRed(0.1f, 0.5f, 0.2f, 1));
    banner->addSubview(makeLabel(CGRectMake(10, 8, 280, 24), "Achievement Unlocked!", 16, UIColor::whiteColor()));
    root->addSubview(banner);
    frame();

    CATransition* moveIn = CATransition::animation();
    moveIn->setType(kCATransitionMoveIn);
    moveIn->setSubtype(kCATransitionFromRight);
    moveIn->setDuration(1);
    moveIn->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    panel->layer()->addAnimation(moveIn, "");
    CABasicAnimation* slide = CABasicAnimation::animationWithKeyPath("position.y");
    slide->setFromValue(CAAnimationValue::number(340));
    slide->setDuration(1);
    slide->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    banner->layer()->addAnimation(slide, "position.y");

    // The game's frame: a sky to ground gradient and a few blocks, drawn by GL.
    clock.advance(0.5);
    glViewport(0, 0, kW, kH);
    glClearColor(0.42f, 0.67f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, kW, kH, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Portrait x 0..80 is the landscape bottom: the ground.
    const GLfloat ground[] = {0, 0, 80, 0, 0, kH, 80, kH};
    const GLubyte groundColours[] = {70, 120, 40, 255, 120, 170, 70, 255, 70, 120, 40, 255, 120, 170, 70, 255};
    glVertexPointer(2, GL_FLOAT, 0, ground);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, groundColours);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_COLOR_ARRAY);
    for (int i = 0; i < 6; ++i) {
        const GLfloat y = 30.0f + static_cast<GLfloat>(i) * 75, x = 80;
        const GLfloat block[] = {x, y, x + 40.0f + static_cast<GLfloat>(i % 3) * 25, y, x, y + 40, x + 40.0f + static_cast<GLfloat>(i % 3) * 25, y + 40};
        glColor4f(0.55f, 0.35f, 0.2f, 1);
        glVertexPointer(2, GL_FLOAT, 0, block);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    UIViewCompositor::shared().compositeOver(nullptr, kW, kH);

    std::vector<uint8_t> portrait(static_cast<size_t>(kW) * kH * 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, portrait.data());
    // Upright: landscape (X, Y) is portrait (319 - Y, X); GL rows run bottom up.
    std::vector<uint8_t> upright(static_cast<size_t>(kW) * kH * 4);
    for (int Y = 0; Y < kW; ++Y)
        for (int X = 0; X < kH; ++X)
            for (int k = 0; k < 4; ++k)
                upright[(static_cast<size_t>(Y) * kH + X) * 4 + k] =
                    portrait[(static_cast<size_t>(kH - 1 - X) * kW + (kW - 1 - Y)) * 4 + k];
    if (getenv("BIRD_WRITE_REVIEW"))
        writeRGBAPNG(std::string(BIRD_SOURCE_DIR) + "/tests/platform/review/view-motion.png", upright.data(), kH, kW);
    auto up = [&](int X, int Y) {
        const uint8_t* p = &upright[(static_cast<size_t>(Y) * kH + X) * 4];
        return MotionPixel{p[0], p[1], p[2]};
    };
    // The panel half way in from the right: its left edge at landscape x 410.
    const MotionPixel panelLeft = up(415, 150), beforePanel = up(405, 150);
    EXPECT_GT(panelLeft.r, 150);
    EXPECT_LT(beforePanel.r, 150);
    // The banner half way up from y 340: centre at 315, so its top at 295.
    EXPECT_GT(up(100, 300).g, up(100, 300).r);
    // Above the content view (landscape y 20) only the faded root over the game shows, no list row.
    const MotionPixel aboveContent = up(200, 20);
    EXPECT_LT(aboveContent.r, 200);
}

// A frame round a clear middle: a border `width` wide in see-through blue,
// and a dot at `dot` (in its own points) when that is inside.
class BorderView : public UIView {
    NS_CLASS(BorderView, UIView)
    float width = 12;
    CGPoint dot = CGPointMake(-1, -1);
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextSetRGBStrokeColor(c, 0.2f, 0.4f, 1, 0.6f);
        CGContextSetLineWidth(c, width);
        CGContextStrokeRect(c, CGRectInset(bounds(), width / 2, width / 2));
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        if (dot.x >= 0) CGContextFillRect(c, CGRectMake(dot.x, dot.y, 1, 1));
    }
};
NS_IMPLEMENT_CLASS(BorderView, UIView)

TEST_F(CompositorMotionTest, ALayersClearMiddleIsFoundOnlyWhenClearThroughoutAndLarge) {
    struct Case {
        const char* name;
        CGSize size;
        float border;
        CGPoint dot;
        CGRect clear;  // expected, in contents pixels
    };
    const Case cases[] = {
        {"frame", CGSizeMake(300, 200), 12, CGPointMake(-1, -1), CGRectMake(12, 12, 276, 176)},
        {"a dot off the middle row and column", CGSizeMake(300, 200), 12, CGPointMake(40, 30), CGRectZero},
        {"a dot in the middle", CGSizeMake(300, 200), 12, CGPointMake(150, 100), CGRectZero},
        {"a thick border leaves a small middle", CGSizeMake(300, 200), 70, CGPointMake(-1, -1), CGRectZero},
        {"too small to be worth it", CGSizeMake(100, 100), 4, CGPointMake(-1, -1), CGRectZero},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BorderView* v = makeMotionView<BorderView>(CGRectMake(0, 0, k.size.width, k.size.height));
        v->width = k.border;
        v->dot = k.dot;
        window->addSubview(v);
        frame();
        v->redisplayReleasedLayer();  // the pixels, let go of once in the texture
        CALayer* l = v->layer();
        const CGRect clear =
            UIViewCompositor::clearMiddle(l->contents().data(), l->contentsWidth(), l->contentsHeight());
        EXPECT_EQ(clear.origin.x, k.clear.origin.x);
        EXPECT_EQ(clear.origin.y, k.clear.origin.y);
        EXPECT_EQ(clear.size.width, k.clear.size.width);
        EXPECT_EQ(clear.size.height, k.clear.size.height);
        v->removeFromSuperview();
    }
}

// A frame over a list's rows, drawn without its clear middle, is the same
// picture pixel for pixel as drawn whole, placed texel for pixel, faded,
// scaled either way (filtered samples near the middle's edge) or turned a quarter.
TEST_F(CompositorMotionTest, AFramesClearMiddleIsNotDrawnAndThePictureStaysTheSame) {
    auto makeLabel = [](CGRect f, const std::string& text) {
        UILabel* l = makeMotionView<UILabel>(f, UIColor::colorWithRed(0.9f, 0.8f, 0.3f, 0.7f));
        l->setText(text);
        l->setFont(UIFont::boldSystemFontOfSize(17));
        l->setTextColor(UIColor::redColor());
        l->setOpaque(false);
        return l;
    };
    for (int i = 0; i < 8; ++i)
        window->addSubview(makeLabel(CGRectMake(10, 20 + 55.0f * i, 300, 50), "Row " + std::to_string(i)));
    BorderView* border = makeMotionView<BorderView>(CGRectMake(20, 40, 280, 400));
    window->addSubview(border);
    struct Case {
        const char* name;
        CGSize size;
        CGAffineTransform transform;
        float alpha;
    };
    const Case cases[] = {
        {"texel for pixel", CGSizeMake(280, 400), CGAffineTransformIdentity, 1},
        {"faded", CGSizeMake(280, 400), CGAffineTransformIdentity, 0.5f},
        {"scaled down", CGSizeMake(280, 400), CGAffineTransformMakeScale(0.77f, 0.9f), 1},
        // The middle's left and top edges land just short of whole pixels: the
        // pixels next to them take filtered samples of the border's texels.
        {"scaled up", CGSizeMake(150, 200), CGAffineTransformMakeScale(1.8897f, 2.0915f), 1},
        {"a quarter turn", CGSizeMake(280, 400), CGAffineTransformMakeRotation(static_cast<float>(M_PI / 2)), 1},
    };
    UIViewCompositor& c = UIViewCompositor::shared();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        border->setTransform(CGAffineTransformIdentity);
        border->setFrame(CGRectMake(0, 0, k.size.width, k.size.height));
        border->setCenter(CGPointMake(kW / 2.0f, kH / 2.0f));
        border->setTransform(k.transform);
        border->setAlpha(k.alpha);
        frame();  // renders the layers
        uint64_t whole = 0, skipping = 0;
        const std::vector<uint8_t> all = pictureSkipping(false, whole);
        const std::vector<uint8_t> skipped = pictureSkipping(true, skipping);
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < all.size(); i += 4)
            if (!std::equal(&all[i], &all[i] + 4, &skipped[i]) && differing++ == 0) first = i / 4;
        EXPECT_EQ(differing, 0u) << "first at " << first % kW << ", " << first / kW;
        // Most of the middle (its size less the border, scaled by at least 0.77 x 0.9) is left out.
        EXPECT_GE(whole - skipping, static_cast<uint64_t>((k.size.width - 30) * 0.77 * (k.size.height - 30) * 0.9));
    }
    c.setSkipsHidden(true);
}

}  // namespace
