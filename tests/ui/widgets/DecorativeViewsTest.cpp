// The dashboard's backgrounds probed in their drawn layers: the patterned
// gradient's stops, direction and pattern tiles, the inset kept round an intro
// content frame, the rounded panel's transparent corners; and the page strip.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "../base/ViewRendering.h"
#include "Foundation/NSArray.h"
#include "OFButtonPanelPatternedGradientView.h"
#include "OFIntroPatternedGradientView.h"
#include "OFPageSelectionView.h"
#include "OFPatternedGradientView.h"
#include "OFProfilePatternedGradientView.h"
#include "OFRoundedRectView.h"
#include "OFUnframedIntroPatternedGradientView.h"
#include "UIKit/UILabel.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"
#include "WidgetFixtures.h"

using widgets::solidImage;

namespace {

// A 4 x 4 tile, clear but for one red pixel at its top-left.
UIImage* dotTile() {
    // Opaque is false, so the pixels left unpainted stay clear, and scale 1 makes one point one
    // pixel. The filled 1 x 1 rectangle is then exactly one pixel of the tile.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), false, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    // The image has to be taken while the context is still current, so this comes before the end
    // call.
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Draws the whole view afresh on each call, so a probe sees the view's state at that moment. The
// tests use it after changing a property. The point must lie inside the view's bounds, whose size
// is cut to whole pixels.
RenderedPixel at(UIView* view, int x, int y) {
    ViewRendering r(static_cast<int>(view->bounds().size.width), static_cast<int>(view->bounds().size.height));
    r.draw(view);
    return r.at(x, y);
}

}  // namespace

// Draws each gradient into a 100 x 60 view and reads the grey at both ends, in the middle and at a
// point beside the middle. The two angles tell a run down the view from a run across it.
TEST(OFPatternedGradientView, GradientStopsRunAlongTheAngle) {
    UITestDriver driver;
    widgets::CacheScope cache;
    struct Case {
        const char* what;
        CGGradientRef (*make)();
        float angle;
        int first, last;  // grey at the start and the end of the run
        bool vertical;
    };
    // Angles are in radians with y growing downwards: a quarter turn runs from the top row to the
    // bottom one, and 0 runs from left to right.
    const Case cases[] = {
        {"light, down", &OFPatternedGradientView::createLightGradient, static_cast<float>(M_PI / 2), 230, 155, true},
        {"default, down", &OFPatternedGradientView::createDefaultGradient, static_cast<float>(M_PI / 2), 128, 87, true},
        {"light, across", &OFPatternedGradientView::createLightGradient, 0, 230, 155, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGGradientRef gradient = c.make();
        auto* view = NSMakeAutoreleased<OFPatternedGradientView>(
            [&](OFPatternedGradientView* v) { return v->initWithFrame(CGRectMake(0, 0, 100, 60), gradient, ""); });
        // The test gives up its own reference before anything is drawn, so the view needs a hold
        // of its own on the gradient.
        CGGradientRelease(gradient);
        view->setGradientAngle(c.angle);
        EXPECT_TRUE(view->isOpaque());
        ViewRendering r(100, 60);
        r.draw(view);
        // The probes sit half a pixel inside the ends, hence the tolerance. For 230 to 155 over 60
        // rows, the centre of row 0 is at 0.5 / 60 of the run, about 229.4, and row 30 gives about
        // 191.9 against the expected 192.
        const RenderedPixel a = c.vertical ? r.at(50, 0) : r.at(0, 30);
        const RenderedPixel b = c.vertical ? r.at(50, 59) : r.at(99, 30);
        const RenderedPixel mid = c.vertical ? r.at(10, 30) : r.at(50, 10);
        EXPECT_NEAR(a.r, c.first, 3);
        EXPECT_NEAR(b.r, c.last, 3);
        EXPECT_NEAR(mid.r, (c.first + c.last) / 2, 4);
        EXPECT_EQ(a.r, a.g);
        EXPECT_EQ(a.a, 255);
        // Across the run's direction the colour stays.
        const RenderedPixel side = c.vertical ? r.at(90, 30) : r.at(50, 50);
        EXPECT_NEAR(side.r, mid.r, 1);
    }
}

// Uses the one-dot tile to show where the tiling starts, then a content frame view to show which
// part of the background is drawn while that frame is visible.
TEST(OFPatternedGradientView, PatternTilesFromTheOriginAndTheContentFrameKeepsItsMargin) {
    UITestDriver driver;
    widgets::CacheScope cache;
    // The tile goes into the cache before the view is made, so that the view finds it under this
    // name.
    cache.put("OFIntroPattern.png", dotTile());
    OFPatternedGradientView* view = OFPatternedGradientView::defaultView(CGRectMake(0, 0, 40, 40));
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(view->direction().y, 1, 1e-6);
    ViewRendering r(40, 40);
    r.draw(view);
    // Both coordinates of each point are multiples of 4, the tile size, so each is the top-left
    // pixel of a tile: (8, 12) is two tiles across and three down. Low green shows that the dot
    // covers the grey instead of mixing with it.
    for (CGPoint p : {CGPointMake(0, 0), CGPointMake(4, 0), CGPointMake(8, 12), CGPointMake(36, 36)}) {
        SCOPED_TRACE(p.x * 100 + p.y);
        EXPECT_GT(r.at(static_cast<int>(p.x), static_cast<int>(p.y)).r, 240);
        EXPECT_LT(r.at(static_cast<int>(p.x), static_cast<int>(p.y)).g, 20);
    }
    // Between the dots: the grey gradient.
    const RenderedPixel between = r.at(2, 1);
    EXPECT_EQ(between.r, between.g);
    // Row 1 is barely into the run from 128 to 87 over 40 rows: 128 - 41 * 1.5 / 40 is about
    // 126.5.
    EXPECT_NEAR(between.r, 128, 3);

    // A visible content frame: 8 points stay clear round the edge; hidden, they are drawn.
    UIView* frame = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 10, 10)); });
    // The margin is measured from the view's edges, not from this 10 x 10 frame: (4, 20) is within
    // 8 points of the left edge, (20, 35) within 8 of the bottom, and (8, 8) is the first pixel
    // inside both margins.
    view->setContentFrameView(frame);
    EXPECT_EQ(at(view, 4, 20).a, 0);
    EXPECT_EQ(at(view, 20, 35).a, 0);
    EXPECT_EQ(at(view, 8, 8).a, 255);
    EXPECT_GT(at(view, 8, 8).r, 240) << "the tiles still start at the view's origin";
    // Nothing is set on the gradient view itself here, so the hidden flag has to be taken into
    // account by the next drawing.
    frame->setHidden(true);
    EXPECT_EQ(at(view, 4, 20).a, 255);
}

TEST(OFPatternedGradientView, IntroViewCoversTheDashboard) {
    struct Case {
        const char* profile;
        CGRect expected;
    };
    for (Case c : {Case{"iphone", CGRectMake(0, 0, 480, 320)}, Case{"ipad", CGRectMake(3, 3, 640, 480)}}) {
        SCOPED_TRACE(c.profile);
        UITestDriver driver(c.profile);
        widgets::CacheScope cache;
        // The orientation is shared by the whole dashboard and outlives the view, so the old value
        // is kept here and put back at the end of the pass. The new one must be in place before
        // introView() works out its frame.
        const int oldOrientation = VuzoVedev::getDashboardOrientation();
        VuzoVedev::setDashboardOrientation(3);
        OFPatternedGradientView* intro = OFPatternedGradientView::introView();
        ASSERT_NE(intro, nullptr);
        const CGRect f = intro->frame();
        EXPECT_EQ(f.origin.x, c.expected.origin.x);
        EXPECT_EQ(f.origin.y, c.expected.origin.y);
        EXPECT_EQ(f.size.width, c.expected.size.width);
        EXPECT_EQ(f.size.height, c.expected.size.height);
        ASSERT_NE(intro->gradient(), nullptr);
        EXPECT_NEAR(intro->gradient()->stops()[0].rgba[0], 230 / 255.f, 1e-6);
        // 1.2740904 radians is 73 degrees: the direction is about (0.292, 0.956), mostly downwards
        // with a slight lean to the right.
        EXPECT_NEAR(intro->direction().x, std::cos(1.2740904f), 1e-6);
        EXPECT_NE(intro->patternImage(), nullptr) << "the bundle's intro pattern";
        VuzoVedev::setDashboardOrientation(oldOrientation);
    }
}

TEST(OFPatternedGradientView, LayoutVariantsTakeTheirPatternsAndGradients) {
    struct Case {
        const char* cls;
        const char* pattern;
        bool gradient;
    };
    const Case cases[] = {
        {"OFUnframedIntroPatternedGradientView", "OFIntroPattern.png", true},
        {"OFIntroPatternedGradientView", "OFIntroPattern.png", true},
        {"OFProfilePatternedGradientView", "OFProfileBackgroundPattern.png", false},
        {"OFButtonPanelPatternedGradientView", "OFButtonPanelBackgroundPattern.png", false},
    };
    for (const char* profile : {"iphone", "ipad"}) {
        UITestDriver driver(profile);
        widgets::CacheScope cache;
        std::map<std::string, UIImage*> patterns;
        // Two cases share the intro pattern's name, so the second tile replaces the first in the
        // map. All tiles are put in place before the first layout is loaded, because the check
        // below compares image pointers, not pixels.
        for (const Case& c : cases) patterns[c.pattern] = dotTile(), cache.put(c.pattern, patterns[c.pattern]);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + " " + c.cls);
            NSArray* objects = widgets::loadNib({{c.cls, "bg", "0,0,100,80", {}}});
            ASSERT_NE(objects, nullptr);
            auto* view = NSCast<OFPatternedGradientView>(objects->objectAtIndex(0));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->patternImage(), patterns[c.pattern]);
            EXPECT_TRUE(view->isOpaque());
            if (c.gradient) {
                ASSERT_NE(view->gradient(), nullptr);
                EXPECT_NEAR(view->direction().x, std::cos(1.2740904f), 1e-6);
                EXPECT_NEAR(view->direction().y, std::sin(1.2740904f), 1e-6);
                ASSERT_EQ(view->gradient()->stops().size(), 2u);
                EXPECT_NEAR(view->gradient()->stops()[0].rgba[0], 230 / 255.f, 1e-6);
                EXPECT_NEAR(view->gradient()->stops()[1].rgba[0], 155 / 255.f, 1e-6);
                // Clear behind on a large screen, where the intro sits in a panel over the game.
                EXPECT_EQ(view->backgroundColor() != nullptr, std::string(profile) == "ipad");
            } else {
                EXPECT_EQ(view->gradient(), nullptr);
                EXPECT_EQ(view->autoresizingMask(), UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
                // Nothing but the tiles: clear between the dots.
                EXPECT_EQ(at(view, 2, 1).a, 0);
                EXPECT_EQ(at(view, 4, 4).r, 255);
            }
        }
    }
}

// Probes the fill with clear border art first, so the alpha read back is the fill's alone, then
// swaps in visible art for a panel loaded from a layout.
TEST(OFRoundedRectView, CornersStayClearOutsideTheRadius) {
    UITestDriver driver;
    widgets::CacheScope cache;
    // First the fill alone: border art that draws nothing.
    cache.put("OFRoundedRectBorder.png", solidImage(21, 21, 0, 0, 0, 0));
    auto* panel = NSMakeAutoreleased<OFRoundedRectView>(
        [](OFRoundedRectView* v) { return v->initWithFrame(CGRectMake(0, 0, 80, 50)); });
    EXPECT_FALSE(panel->isOpaque());
    ASSERT_NE(panel->fillColor(), nullptr);
    ViewRendering r(80, 50);
    r.draw(panel);
    // Black at 40 % inside (premultiplied: no colour, alpha 102).
    EXPECT_NEAR(r.at(40, 25).a, 102, 2);
    // Column 11 is the first whole one past the 10.5 radius, so the top edge is already straight
    // there.
    EXPECT_NEAR(r.at(11, 1).a, 102, 2) << "the straight edge is filled";
    // Pixel (1, 1) has its centre at (1.5, 1.5), about 12.7 from the arc's centre and so outside
    // 10.5. (78, 48) is its mirror image in the opposite corner of the 80 x 50 panel.
    for (CGPoint p : {CGPointMake(0, 0), CGPointMake(1, 1), CGPointMake(2, 0), CGPointMake(79, 0), CGPointMake(0, 49),
                      CGPointMake(79, 49), CGPointMake(78, 48)}) {
        SCOPED_TRACE(p.x * 100 + p.y);
        EXPECT_EQ(r.at(static_cast<int>(p.x), static_cast<int>(p.y)).a, 0);
    }
    // Just inside the arc of radius 10.5 round (10.5, 10.5).
    EXPECT_GT(r.at(4, 4).a, 50);

    // The fill colour is the panel's; the view itself stays clear.
    panel->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1));
    // The qualified call goes past the panel's own override and reads the colour held by the base
    // view.
    ASSERT_NE(panel->UIView::backgroundColor(), nullptr);
    EXPECT_EQ(panel->UIView::backgroundColor()->alpha(), 0);
    EXPECT_EQ(at(panel, 40, 25).b, 255);
    EXPECT_EQ(at(panel, 0, 0).a, 0);

    // From a layout file: its colour fills, with the border art over it.
    cache.put("OFRoundedRectBorder.png", solidImage(21, 21, 1, 1, 1, 0.5f));
    // The new border art is cached before this panel is loaded. Half-transparent white over opaque
    // green leaves green at 255 and lifts red from 0 to about 128, which tells the art from the
    // fill.
    NSArray* objects = widgets::loadNib({{"OFRoundedRectView", "p", "0,0,60,40", {{"backgroundColor", "#00FF00FF"}}}});
    ASSERT_NE(objects, nullptr);
    auto* fromLayout = NSCast<OFRoundedRectView>(objects->objectAtIndex(0));
    ASSERT_NE(fromLayout, nullptr);
    const RenderedPixel inside = at(fromLayout, 30, 20);
    EXPECT_EQ(inside.a, 255);
    EXPECT_NEAR(inside.g, 255, 1);
    EXPECT_NEAR(inside.r, 128, 2) << "the border art drawn over the fill";
    EXPECT_FALSE(fromLayout->isOpaque());
}

// Checks the numbered labels laid side by side, one strip width each, then moves the scroller and
// reads the current page, which counts from 1.
TEST(OFPageSelectionView, NumberedPagesAndTheCurrentOneFollowsTheScroll) {
    UITestDriver driver;
    auto* strip = NSMakeAutoreleased<OFPageSelectionView>(
        [](OFPageSelectionView* v) { return v->initWithFrame(CGRectMake(0, 0, 30, 20), 5); });
    UIScrollView* scroller = strip->pageScroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->isPagingEnabled());
    EXPECT_EQ(scroller->contentSize().width, 150);
    auto labels = scroller->subviews();
    std::vector<std::string> texts;
    for (UIView* v : labels)
        if (auto* l = NSCast<UILabel>(v)) {
            texts.push_back(l->text());
            // The text has just been added, so the size less one is this label's index: "3" starts
            // at 60. This holds only if the labels are added in page order; other kinds of subview
            // are skipped.
            EXPECT_EQ(l->frame().origin.x, 30 * (static_cast<int>(texts.size()) - 1));
            EXPECT_EQ(l->frame().size.width, 30);
        }
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(strip->currentPage(), 1);
    struct Case {
        float offset;
        int page;
    };
    // The nearest page wins, changing halfway between two: 44 / 30 is 1.47, which rounds to 1 and
    // gives page 2, while 46 / 30 is 1.53 and gives page 3. The offsets also jump backwards, so
    // the page must follow from the offset, not from the page before.
    for (Case c : {Case{60, 3}, Case{44, 2}, Case{46, 3}, Case{0, 1}, Case{120, 5}}) {
        SCOPED_TRACE(c.offset);
        scroller->setContentOffset(CGPointMake(c.offset, 0));
        // The callback is called by hand after the offset is set, so the check doesn't depend on
        // the scroller telling its delegate.
        strip->scrollViewDidScroll(scroller);
        EXPECT_EQ(strip->currentPage(), c.page);
    }
    // A page count from server data is bounded.
    auto* huge = NSMakeAutoreleased<OFPageSelectionView>(
        [](OFPageSelectionView* v) { return v->initWithFrame(CGRectMake(0, 0, 30, 20), 2000000000); });
    // Two billion still fits a signed 32-bit int, so the count arrives unchanged and it is the
    // strip that has to cut it down.
    EXPECT_LE(huge->maxPages(), 1000);
}
