// The page tabs above a list, loaded from their layout as a list loads its
// header, tapped through real touches; the segmented bar under them; and a
// picture of the header.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFSegmentedView.h"
#include "OFTabBarItem.h"
#include "OFTabbedPageHeaderController.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"
#include "../support/ReviewPictures.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

namespace {

// The list that made the header: it records which page it was asked for.
class PageHeaderTestList : public NSObject {
    NS_CLASS(PageHeaderTestList, NSObject)
    std::vector<std::string> pages;
    // Each method records a text unlike its selector and its tab's name; the order in the vector
    // is the order of the calls.
    void allTimeSelected() { pages.push_back("all time"); }
    void todaySelected() { pages.push_back("today"); }
    void thisWeekSelected() { pages.push_back("this week"); }
};

using HeaderBundle = review::ClientBundle;

// A landscape holder turned into the portrait window, as the player holds it,
// with the header across its top over a pale list.
struct HeaderScene {
    // Strong references keep these objects alive for the whole scene, whatever becomes of the
    // autoreleased ones.
    Ref<UIWindow> window;
    Ref<UIView> holder;
    Ref<OFTabbedPageHeaderController> header;
    Ref<PageHeaderTestList> list;
    CGSize land;

    // The screen size is asked for here, so the UITestDriver that sets the device must exist
    // before the scene. If the layout does not load, the constructor stops early and leaves header
    // null; tests check it before they touch anything else.
    HeaderScene() {
        land = VuzoVedev::isLargeScreen() ? CGSizeMake(1024, 768) : CGSizeMake(480, 320);
        // Width and height are swapped: on the phone the window is 320 by 480 while the holder is
        // 480 by 320.
        window = NSMakeAutoreleased<UIWindow>(
            [&](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, land.height, land.width)); });
        window->makeVisible();
        window->makeKeyWindow();
        holder = NSMakeAutoreleased<UIView>(
            [&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, land.width, land.height)); });
        // The quarter turn goes around the centre, so the holder's centre is moved to the
        // window's, (160, 240) on the phone. Turned there, its 480 by 320 covers the window
        // exactly.
        holder->setCenter(CGPointMake(land.height / 2, land.width / 2));
        holder->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        holder->setBackgroundColor(UIColor::colorWithRed(0.93f, 0.95f, 0.93f, 1));
        window->addSubview(holder.get());
        list = NSCreate<PageHeaderTestList>();
        // The list is passed as the owner of the layout. The cast gives null both when nothing was
        // loaded and when the layout made another kind of controller.
        header = dynamic_cast<OFTabbedPageHeaderController*>(
            OFControllerLoaderObjC::loader()->load("TabbedPageHeader", list.get()));
        if (!header) return;
        header->setCallbackTarget(list.get());
        // The list it heads, upright inside the turned holder.
        UIView* table = NSMakeAutoreleased<UIView>(
            [&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, land.width, land.height)); });
        holder->addSubview(table);
        // The header takes its width from the table and keeps its own height. It is added after
        // the table so that it lies on top.
        header->resizeView(table);
        holder->addSubview(header->view());
        header->addTab("All Time", "allTimeSelected");
        header->addTab("Today", "todaySelected");
        header->addTab("This Week", "thisWeekSelected");
        // The segments need their final frames before a test taps them or reads their positions.
        window->layoutIfNeeded();
    }
    // The header may be null after a failed load, hence the check; the window exists in either
    // case.
    ~HeaderScene() {
        if (header) header->view()->removeFromSuperview();
        window->setHidden(true);
    }
    // The index is not checked, so tests make sure of the number of items first. The bar owns the
    // item returned.
    OFTabBarItem* item(int i) const { return header->tabBar()->items()[static_cast<size_t>(i)].get(); }
};

// Each channel has to be off by less than the tolerance: with 24, a red of 47 still passes for 24,
// and 48 does not.
bool tabbedHeaderNear(UITestDriver::Pixel p, int r, int g, int b, int tolerance = 24) {
    return std::abs(p.r - r) < tolerance && std::abs(p.g - g) < tolerance && std::abs(p.b - b) < tolerance;
}

}  // namespace

// The header finds its callbacks by these strings, so they must match the selectors given to
// addTab. A name not listed here, like "nearbySelected", counts as one the target lacks.
NS_IMPLEMENT_CLASS(PageHeaderTestList, NSObject,
    cls.method("allTimeSelected", &PageHeaderTestList::allTimeSelected);
    cls.method("todaySelected", &PageHeaderTestList::todaySelected);
    cls.method("thisWeekSelected", &PageHeaderTestList::thisWeekSelected);
)

TEST(TabbedPageHeader, TheFirstTabStartsSelectedSilentlyAndEveryTapCallsBack) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    // Declared before the scene so that it is in place while the layout loads and goes away only
    // after the scene.
    HeaderBundle bundle;
    HeaderScene s;
    ASSERT_NE(s.header, nullptr) << "\"TabbedPageHeader\" loads from its layout";
    OFTabBar* bar = s.header->tabBar();
    ASSERT_NE(dynamic_cast<OFSegmentedView*>(bar), nullptr);
    // The cast turns the header into its delegate base, so that the comparison is between pointers
    // of the same type.
    EXPECT_EQ(bar->delegate(), static_cast<OFTabBarDelegate*>(s.header.get()));
    ASSERT_EQ(bar->items().size(), 3u);
    EXPECT_EQ(bar->selectedTab(), s.item(0));
    EXPECT_TRUE(s.item(0)->isActive());
    EXPECT_TRUE(s.list->pages.empty()) << "no callback for the first selection";
    EXPECT_FLOAT_EQ(s.header->view()->frame().size.width, 480.0f);

    // The third tab goes first so that the next tap is a real change back; the last tap then hits
    // a segment that is already selected.
    driver.tap(s.item(2));
    driver.tap(s.item(0));  // the first tab again: a tap always calls back
    driver.tap(s.item(0));
    EXPECT_EQ(s.list->pages, (std::vector<std::string>{"this week", "all time", "all time"}));
    EXPECT_EQ(bar->selectedTab(), s.item(0));

    // Selecting in code stays silent; an unknown name changes nothing.
    s.header->showTab("Today");
    EXPECT_EQ(bar->selectedTab(), s.item(1));
    s.header->showTab("Yesterday");
    EXPECT_EQ(bar->selectedTab(), s.item(1));
    // Still the three calls from the taps: neither showTab added one.
    EXPECT_EQ(s.list->pages.size(), 3u);
}

TEST(TabbedPageHeader, CallbacksByNameAndTheirGaps) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    HeaderBundle bundle;
    HeaderScene s;
    ASSERT_NE(s.header, nullptr);
    // A later tab of the same name takes over the callback (and adds a segment).
    s.header->addTab("Today", "thisWeekSelected");
    // Callbacks are stored by tab name, not by segment. That is why a tap on the older "Today",
    // item 1, now reports "this week" although that segment was added with todaySelected.
    EXPECT_EQ(s.header->callbackFor("Today"), "thisWeekSelected");
    ASSERT_EQ(s.header->tabBar()->items().size(), 4u);
    driver.tap(s.item(1));
    EXPECT_EQ(s.list->pages, (std::vector<std::string>{"this week"}));
    // No stored selector, or one the target lacks: nothing happens, nothing breaks.
    s.header->addTab("Friends", "");
    s.header->addTab("Local", "nearbySelected");
    s.header->view()->layoutIfNeeded();
    s.header->tabBar()->layoutIfNeeded();
    // The delegate method is called directly, so the target lookup is tested without a tap. The
    // cases are an empty selector, a selector the list does not have, a name no tab has, and at
    // last a good tab without a target.
    s.header->tabBarDidSelectTabNamed(s.header->tabBar(), "Friends");
    s.header->tabBarDidSelectTabNamed(s.header->tabBar(), "Local");
    s.header->tabBarDidSelectTabNamed(s.header->tabBar(), "Nobody");
    s.header->setCallbackTarget(nullptr);
    s.header->tabBarDidSelectTabNamed(s.header->tabBar(), "All Time");
    // The one entry is from the tap on "Today" above; none of the four direct calls added to it.
    EXPECT_EQ(s.list->pages.size(), 1u);

    // Badges by tab name; zero hides.
    s.header->setBadgeValue(3, "Today");
    // Two tabs are called "Today" by now, and the badge is looked for on the first of them.
    EXPECT_EQ(s.item(1)->badgeView()->value(), 3);
    EXPECT_FALSE(s.item(1)->badgeView()->isHidden());
    s.header->setBadgeValue(0, "Today");
    EXPECT_TRUE(s.item(1)->badgeView()->isHidden());
}

TEST(TabbedPageHeader, EachScreenGetsItsLayoutWithSegmentsThatFit) {
    NSAutoreleasePool pool;
    struct Case {
        const char* profile;
        float width, height, barHeight;
    };
    // A new driver, bundle and scene are made for each device, since the layout and the sizes
    // depend on the screen. On the phone a bar 33 high has to fit a strip of 43, on the iPad one
    // of 40 a strip of 52.
    for (const Case c : {Case{"iphone", 480, 43, 33}, Case{"ipad", 1024, 52, 40}}) {
        SCOPED_TRACE(c.profile);
        UITestDriver driver(c.profile, 3);
        HeaderBundle bundle;
        HeaderScene s;
        ASSERT_NE(s.header, nullptr);
        const CGRect view = s.header->view()->frame();
        EXPECT_FLOAT_EQ(view.size.width, c.width);
        EXPECT_FLOAT_EQ(view.size.height, c.height);
        const CGRect bar = s.header->tabBar()->frame();
        EXPECT_FLOAT_EQ(bar.size.height, c.barHeight);
        EXPECT_LE(CGRectGetMaxY(bar), c.height) << "the segments stay on the strip";
        EXPECT_LE(CGRectGetMaxX(bar), c.width);
        // The segments share the bar; the negative paddings and overlap let
        // the rounded ends reach 1 point left and 4 right over the strip's margin.
        s.header->tabBar()->layoutIfNeeded();
        // The tolerance of 0.51 leaves room for a position rounded by half a point.
        EXPECT_NEAR(s.item(0)->frame().origin.x, -1.0f, 0.51f);
        EXPECT_NEAR(CGRectGetMaxX(s.item(2)->frame()), bar.size.width + 4, 1.0f);
        // Item frames are relative to the bar, so the bar's own origin is added before comparing
        // with the width of the strip.
        EXPECT_LE(bar.origin.x + CGRectGetMaxX(s.item(2)->frame()), c.width);
    }
}

TEST(TabbedPageHeader, WithoutItsLayoutItMakesItsOwnBar) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    // Created directly and not through the loader, so no layout supplies a bar; one has to be
    // there once tabs are added.
    auto* header = NSCreate<OFTabbedPageHeaderController>();
    auto* list = NSCreate<PageHeaderTestList>();
    header->setCallbackTarget(list);
    header->addTab("All Time", "allTimeSelected");
    header->addTab("Today", "todaySelected");
    ASSERT_NE(header->tabBar(), nullptr);
    EXPECT_EQ(header->tabBar()->selectedTab(), header->tabBar()->items()[0].get());
    // Selecting through the bar does call back, unlike showTab on the header, which stays silent.
    // The single entry also shows that the first tab was selected without a callback.
    header->tabBar()->showTabNamed("Today");
    EXPECT_EQ(list->pages, (std::vector<std::string>{"today"}));
    auto* wide = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 700, 50)); });
    const float height = header->view()->frame().size.height;
    header->resizeView(wide);
    // Only the width follows the given view: 700 is taken over, while the 50 is ignored and the
    // header keeps the height it had.
    EXPECT_TRUE(CGRectEqualToRect(header->view()->frame(), CGRectMake(0, 0, 700, height)));
}

TEST(SegmentedView, DressesTheBarAsOverlappingSegmentsForEachScreen) {
    NSAutoreleasePool pool;
    struct Case {
        const char* profile;
        float height;
        float artHeight;
    };
    for (const Case c : {Case{"iphone", 33, 32}, Case{"ipad", 40, 40}}) {
        SCOPED_TRACE(c.profile);
        UITestDriver driver(c.profile, 3);
        HeaderBundle bundle;
        // The height is a static value that follows the current screen, so it is read only once
        // the driver for this device exists.
        EXPECT_FLOAT_EQ(OFSegmentedView::segmentedViewHeight(), c.height);
        auto* bar = NSMakeAutoreleased<OFSegmentedView>(
            [](OFSegmentedView* v) { return v->initWithFrame(CGRectMake(0, 0, 300, 10)); });
        // The height of 10 asked for above is replaced by the screen's own, 33 or 40.
        EXPECT_FLOAT_EQ(bar->frame().size.height, c.height);
        EXPECT_EQ(bar->style(), 1);
        ASSERT_NE(bar->inactiveItemBackgroundImage(), nullptr);
        ASSERT_NE(bar->activeItemBackgroundImage(), nullptr);
        // On the phone the art is 32 high and so one point lower than the bar; on the iPad both
        // are 40.
        EXPECT_FLOAT_EQ(bar->inactiveItemBackgroundImage()->size().height, c.artHeight) << "the screen's own art";
        EXPECT_EQ(bar->inactiveItemBackgroundImage()->leftCapWidth(), 27);
        EXPECT_EQ(bar->dividerImage(), nullptr);
        EXPECT_EQ(bar->backgroundImage(), nullptr);
        EXPECT_FLOAT_EQ(bar->inactiveTextColor()->red(), 98.0f / 255);
        EXPECT_FLOAT_EQ(bar->activeTextColor()->red(), 98.0f / 255);
        EXPECT_TRUE(CGRectEqualToRect(bar->labelPadding(), CGRectMake(31, 1, 0, 0)));
        EXPECT_FLOAT_EQ(bar->badgeOffset().x, -10.0f);
        EXPECT_FLOAT_EQ(bar->badgeOffset().y, 2.0f);
        // Three segments share the width less the paddings and overlap: (300 + 1 + 3 + 1) / 3.
        for (const char* n : {"A", "B", "C"}) bar->addSegmentNamed(n, nullptr, nullptr, nullptr);
        bar->setNeedsLayout();
        bar->layoutIfNeeded();
        const CGRect second = bar->items()[1]->frame();
        // A share is 305 / 3 = 101.67. The width rounds to 102, while the second origin, 100.67,
        // rounds to 101, so position and width are rounded separately.
        EXPECT_FLOAT_EQ(second.size.width, 102.0f);
        EXPECT_FLOAT_EQ(second.origin.x, 101.0f);  // round(101.67 - 1)
    }
}

TEST(TabbedPageHeaderReview, ThePhonesHeaderOverAList) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    HeaderBundle bundle;
    HeaderScene s;
    ASSERT_NE(s.header, nullptr);
    s.header->setBadgeValue(2, "Today");
    // Selecting the middle segment leaves an unselected one on its right to compare with; the half
    // second that follows lets changes on screen settle before the picture is taken.
    driver.tap(s.item(1));
    driver.advance(0.5);
    s.window->layoutIfNeeded();
    const std::string path = std::string(BIRD_SOURCE_DIR) + "/tests/ui/review/tabbed-page-header.png";
    // The picture is taken on each run because the pixel checks below read it. The path in the
    // source tree is passed on only if BIRD_WRITE_REVIEW is set, whatever its value.
    ASSERT_TRUE(driver.screenshot(std::getenv("BIRD_WRITE_REVIEW") ? path : std::string()));
    // The dark green strip across the top, the pale list beneath it.
    EXPECT_TRUE(tabbedHeaderNear(driver.screenshotPixel(2, 2), 24, 81, 80)) << "strip";
    // The expected colour is the holder's: 0.93 and 0.95 of 255 are about 237 and 242. The table
    // is given no colour of its own, and y = 200 is well below the 43 point strip.
    EXPECT_TRUE(tabbedHeaderNear(driver.screenshotPixel(240, 200), 237, 242, 237)) << "list";
    // The selected segment differs from the ones beside it.
    const CGRect active = s.item(1)->frame();
    const CGRect idle = s.item(2)->frame();
    // Both samples lie 20 points in from the segment's left edge and at the same height, so they
    // compare the same spot on each segment.
    const auto a = driver.screenshotPixel(static_cast<int>(active.origin.x + 20), 30);
    const auto b = driver.screenshotPixel(static_cast<int>(idle.origin.x + 20), 30);
    // The three channel differences are added up, so a small shift in each is enough: 11 per
    // channel makes 33 and passes.
    EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 30);
}
