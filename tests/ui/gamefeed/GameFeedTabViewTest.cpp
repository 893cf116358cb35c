// The feed's branding tab: where it sits and how wide it is for each end
// and orientation, which branding image it keeps, and what it draws, read
// back from the compositor's GL picture.
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/NSAutoreleasePool.h"
#include "OFGameFeedTabView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

namespace {

// Checks the branding tab's geometry, its choice of images and its drawn pixels. The tests make a
// tab with an empty frame and let its setters work out the rest: alignment 0 puts it at the left
// end of the bar and 1 at the right, and the text widens it. The dashboard orientation decides the
// bar length used for the right end, so it is set before the tab is made. The drawing test puts
// the tab on a real bar and reads colours at points converted from the tab's coordinates to the
// picture's.
OFGameFeedTabView* makeTab() {
    return NSMakeAutoreleased<OFGameFeedTabView>([](OFGameFeedTabView* t) { return t->initWithFrame(CGRectZero); });
}

// Scoped change of the global dashboard orientation: the old value is saved first and comes back
// when the scope ends, also when an assertion leaves the test early.
struct Orientation {
    explicit Orientation(int o) : saved(VuzoVedev::getDashboardOrientation()) { VuzoVedev::setDashboardOrientation(o); }
    ~Orientation() { VuzoVedev::setDashboardOrientation(saved); }
    int saved;
};

TEST(GameFeedTabView, SitsAboveTheBarAtItsEnd) {
    NSAutoreleasePool pool;
    UITestDriver driver;
    // Measured rather than written down, so the expected widths follow the font in use; floor
    // matches the tab's whole-point width.
    const float birdWidth = std::floor(
        sizeWithFont("Bird", UIFont::fontWithName("Helvetica-Bold", 11), CGSize{200, 12}, UILineBreakModeTailTruncation).width);
    // A width near zero would make the "Bird" cases no different from the empty ones.
    ASSERT_GT(birdWidth, 10);
    // The width is the text plus 28 at the left end or plus 30 at the right. A right tab ends
    // where the bar ends: 320 - 30 = 290 in orientation 1, 480 - 30 = 450 in orientation 3.
    struct Case {
        int orientation, alignment;
        const char* text;
        float x, width, textX;
    } cases[] = {
        {1, 0, "", 0, 28, 16},
        {1, 1, "", 290, 30, 32},
        {3, 0, "", 0, 28, 16},
        {3, 1, "", 450, 30, 32},
        {3, 0, "Bird", 0, birdWidth + 28, 16},
        {1, 1, "Bird", 320 - (birdWidth + 30), birdWidth + 30, 32},
    };
    for (const Case& c : cases) {
        Orientation o(c.orientation);
        OFGameFeedTabView* tab = makeTab();
        tab->setAlignment(c.alignment);
        tab->setText(c.text);
        const CGRect f = tab->frame();
        // With y = -16 and a height of 16, the tab's bottom edge lies exactly on the bar's top
        // edge.
        EXPECT_EQ(f, CGRectMake(c.x, -16, c.width, 16)) << c.orientation << " " << c.alignment << " " << c.text;
        EXPECT_EQ(tab->textRect().origin.x, c.textX) << c.orientation << " " << c.alignment << " " << c.text;
        // The text starts 2 points after the icon at either end: 2 + 12 + 2 = 16 and 18 + 12 + 2 =
        // 32.
        EXPECT_EQ(tab->iconRect(), CGRectMake(c.alignment ? 18 : 2, 2, 12, 12));
    }
}

TEST(GameFeedTabView, KeepsItsBrandingImageWhenTheAlignmentChanges) {
    NSAutoreleasePool pool;
    UITestDriver driver;
    OFGameFeedTabView* tab = makeTab();
    UIImage* left = tab->brandingTabImage();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(tab->icon(), nullptr);
    EXPECT_EQ(left->size().width, 24);
    tab->setAlignment(1);
    // The image is kept, not chosen anew: a change of alignment alone leaves the 24-point one, and
    // setting null picks the 36-point default of the current end.
    EXPECT_EQ(tab->brandingTabImage(), left);
    tab->setBrandingTabImage(nullptr);  // the default of the right end now
    ASSERT_NE(tab->brandingTabImage(), nullptr);
    EXPECT_EQ(tab->brandingTabImage()->size().width, 36);
    tab->setIcon(nullptr);  // the leaf again
    EXPECT_NE(tab->icon(), nullptr);
}

// Over a dark bar, the tab shows its light panel, the green leaf and dark
// text (points of the window turned into the upright picture's).
TEST(GameFeedTabView, DrawsPanelLeafAndText) {
    NSAutoreleasePool pool;
    UITestDriver driver;
    Orientation o(1);
    UIWindow* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyAndVisible();
    // Starting at y = 100 leaves room for the tab, which covers y = 84 to 100 of the window.
    UIView* bar = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 100, 320, 62)); });
    bar->setBackgroundColor(UIColor::colorWithRed(0.1f, 0.1f, 0.3f, 1));
    window->addSubview(bar);
    OFGameFeedTabView* tab = makeTab();
    tab->setText("BIRD NEWS");
    bar->addSubview(tab);
    driver.advance(0.1);
    ASSERT_TRUE(driver.screenshot(""));
    auto landscape = [&](CGPoint inTab) {
        const CGPoint w = tab->convertPointToWindow(inTab);
        return UITestDriver::landscapePoint(w);
    };
    const CGRect f = tab->frame();
    // The icon covers 2 to 14 both ways, so (8, 9) falls near its middle.
    const CGPoint leaf = landscape(CGPointMake(8, 9));
    const CGPoint panel = landscape(CGPointMake(f.size.width - 6, 12));
    // In the tab's coordinates y = 30 is 14 points below the bar's top edge, and x is past the
    // tab's right side, so this reads the bare bar.
    const CGPoint barPoint = landscape(CGPointMake(f.size.width + 20, 30));
    auto px = [&](CGPoint p) { return driver.screenshotPixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
    const auto l = px(leaf), p = px(panel), b = px(barPoint);
    EXPECT_GT(l.g, l.r + 30) << l.r << "," << l.g << "," << l.b;
    EXPECT_GT(p.r, 170);
    EXPECT_GT(p.g, 170);
    EXPECT_LT(b.r, 60);
    // Dark text pixels somewhere along the text's row.
    int dark = 0;
    // Walks one row at half the tab's height; a handful of dark pixels is enough, since the exact
    // glyph edges depend on the font.
    for (float x = tab->textRect().origin.x; x < CGRectGetMaxX(tab->textRect()); x += 1) {
        const auto t = px(landscape(CGPointMake(x, 8)));
        if (t.r < 110 && t.g < 110) ++dark;
    }
    EXPECT_GT(dark, 5);
    window->setHidden(true);
}

}  // namespace
