// The two-picture toggle and the tap receiver, tapped through the touch input
// (a second quick tap arrives with tap count 2) and drawn into a bitmap.
#include <gtest/gtest.h>

#include "../base/ViewRendering.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "ImageFixtures.h"
#include "OFToggleControl.h"
#include "OFTouchReceiverView.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"

namespace {

// Stands in for both listeners, as the toggle's target and as the tap receiver's delegate. Each
// call appends to a list, so the tests check how often and in what order the calls came as well as
// the last value.
class ToggleWatcher : public NSObject {
    NS_CLASS(ToggleWatcher, NSObject)
    void changed(OFToggleControl* toggle) { states.push_back(toggle->isLeftSelected()); }
    void touchReceiverWasTapped(OFTouchReceiverView* view) { taps.push_back(view); }
    std::vector<bool> states;
    std::vector<OFTouchReceiverView*> taps;
};

// Answers nothing it is sent: it has no touchReceiverWasTapped:.
class DeafDelegate : public NSObject {
    NS_CLASS(DeafDelegate, NSObject)
};

}  // namespace

// The controls find these methods by selector name, so the strings must match what is sent:
// "changed:" is the one given to addTarget below. DeafDelegate registers none, which is what makes
// it deaf.
NS_IMPLEMENT_CLASS(ToggleWatcher, NSObject,
    cls.method("changed:", &ToggleWatcher::changed);
    cls.method("touchReceiverWasTapped:", &ToggleWatcher::touchReceiverWasTapped);
)
NS_IMPLEMENT_CLASS(DeafDelegate, NSObject)

namespace {

// Builds opaque RGBA bytes, encodes them as a PNG and decodes that again, so the picture reaches
// the toggle through UIImage's own decoding. The result is autoreleased and needs a live pool.
UIImage* toggleSolidImage(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(w, h, rgba);
    return UIImage::imageWithData(NSData::dataWithBytes(png.data(), png.size()));
}

UIWindow* landscapeWindow() {
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyAndVisible();
    return window;
}

TEST(ToggleControl, SingleTapFlipsDoubleTapOnlyRedraws) {
    UITestDriver driver;
    // Declared after the driver, so it is destroyed first and the autoreleased window and views
    // are released while the driver still exists.
    NSAutoreleasePool pool;
    UIWindow* window = landscapeWindow();
    auto* toggle = NSMakeAutoreleased<OFToggleControl>(
        [](OFToggleControl* t) { return t->initWithFrame(CGRectMake(40, 60, 80, 30)); });
    window->addSubview(toggle);
    auto* watcher = NSCreate<ToggleWatcher>();
    toggle->addTarget(watcher, sel("changed:"), UIControlEventValueChanged);
    EXPECT_TRUE(toggle->isLeftSelected());
    EXPECT_FALSE(toggle->isOpaque());
    driver.settle();

    // Clears the pending redraw, so that needsDisplay below can only have been set by the tap. The
    // same call comes before each later check of needsDisplay for this reason.
    toggle->displayLayerIfNeeded();
    driver.tap(toggle);  // tap count 1
    EXPECT_FALSE(toggle->isLeftSelected());
    EXPECT_TRUE(toggle->needsDisplay());
    EXPECT_EQ(watcher->states, std::vector<bool>{false});

    toggle->displayLayerIfNeeded();
    driver.tap(toggle);  // at once, at the same place: tap count 2
    EXPECT_FALSE(toggle->isLeftSelected()) << "the second tap of a double tap does not flip back";
    EXPECT_TRUE(toggle->needsDisplay()) << "but it redraws";
    EXPECT_EQ(watcher->states, std::vector<bool>{false});

    // Lets time pass so that the next tap starts a new count at 1 and flips the toggle again.
    // Without it the tap could count as part of the earlier series.
    driver.advance(1);
    driver.tap(toggle);
    EXPECT_TRUE(toggle->isLeftSelected());
    EXPECT_EQ(watcher->states, (std::vector<bool>{false, true}));

    // Setting the state it already has still tells the targets.
    toggle->displayLayerIfNeeded();
    // The state is already true here, yet a further true is recorded. The change to false then
    // adds the last entry, which makes false, true, true, false.
    toggle->setLeftSelected(true);
    toggle->setLeftSelected(false);
    EXPECT_EQ(watcher->states, (std::vector<bool>{false, true, true, false}));
    EXPECT_TRUE(toggle->needsDisplay());
    // A null action with all events removes every registration of this target, whatever it was
    // added for.
    toggle->removeTarget(watcher, nullptr, UIControlEventAllEvents);
}

TEST(ToggleControl, DrawsThePictureOfItsStateUnscaledOrNothing) {
    NSAutoreleasePool pool;
    auto* toggle = NSMakeAutoreleased<OFToggleControl>(
        [](OFToggleControl* t) { return t->initWithFrame(CGRectMake(0, 0, 40, 20)); });
    // Each call draws the toggle into a fresh 40 x 20 bitmap, so no pixel of an earlier state can
    // be left over in the one it returns.
    auto drawn = [&](int x, int y) {
        ViewRendering r(40, 20);
        r.draw(toggle);
        return r.at(x, y);
    };
    // No pictures: not a pixel, in either state.
    EXPECT_EQ(drawn(5, 5).a, 0);
    toggle->setLeftSelected(false);
    EXPECT_EQ(drawn(5, 5).a, 0);

    // Pictures smaller than the toggle stay at their size, at the top left.
    toggle->setImageForLeftSelected(toggleSolidImage(30, 10, 0, 200, 0));
    // The two sizes differ in both directions, so a point tells which picture was drawn: x = 25
    // lies only in the left one (30 wide), y = 12 only in the right one (16 high).
    toggle->setImageForRightSelected(toggleSolidImage(20, 16, 200, 0, 0));
    RenderedPixel right = drawn(5, 5);
    EXPECT_EQ(right.r, 200);
    EXPECT_EQ(right.g, 0);
    EXPECT_EQ(drawn(25, 5).a, 0) << "the right picture is 20 points wide";
    EXPECT_EQ(drawn(5, 18).a, 0) << "and 16 high";
    toggle->setLeftSelected(true);
    EXPECT_EQ(drawn(25, 5).g, 200);
    EXPECT_EQ(drawn(25, 12).a, 0) << "the left picture is 10 points high";
    EXPECT_EQ(drawn(35, 5).a, 0);
}

TEST(TouchReceiverView, ReportsSingleTapsToADelegateThatListens) {
    UITestDriver driver;
    NSAutoreleasePool pool;
    UIWindow* window = landscapeWindow();
    auto* receiver = NSMakeAutoreleased<OFTouchReceiverView>(
        [](OFTouchReceiverView* v) { return v->initWithFrame(CGRectMake(100, 100, 60, 60)); });
    window->addSubview(receiver);
    driver.settle();

    // No delegate, and one without the method: nothing is sent, nothing breaks.
    driver.tap(receiver);
    driver.advance(1);
    auto* deaf = NSCreate<DeafDelegate>();
    receiver->setDelegate(deaf);
    driver.tap(receiver);
    driver.advance(1);

    auto* watcher = NSCreate<ToggleWatcher>();
    receiver->setDelegate(watcher);
    driver.tap(receiver);
    ASSERT_EQ(watcher->taps.size(), 1u);
    EXPECT_EQ(watcher->taps[0], receiver);
    // Comes without an advance, so it has tap count 2 and the list stays at one entry. The tap
    // after the pause below is a single one again and makes it two.
    driver.tap(receiver);  // the double tap's second
    EXPECT_EQ(watcher->taps.size(), 1u);
    driver.advance(1);
    driver.tap(receiver);
    EXPECT_EQ(watcher->taps.size(), 2u);
    // Unhooks the watcher before the pool releases the receiver at the end of the test.
    receiver->setDelegate(nullptr);
}

}  // namespace
