// The invisible keyboard trap in a real window: taps go through the view
// layer's hit testing from the window down, so what the trap stands in front
// of, and what it hands a touch to, is what a player's finger meets.
#include <gtest/gtest.h>

#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "OFTouchReceiverView.h"
#include "OFUIInvisibleKeyboardTrap.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"

namespace {

class KeyboardTrapTapLog : public NSObject {
    NS_CLASS(KeyboardTrapTapLog, NSObject)
    void touchReceiverWasTapped(OFTouchReceiverView* view) { taps.push_back(view); }
    std::vector<OFTouchReceiverView*> taps;
};

}  // namespace

NS_IMPLEMENT_CLASS(KeyboardTrapTapLog, NSObject,
    cls.method("touchReceiverWasTapped:", &KeyboardTrapTapLog::touchReceiverWasTapped);
)

namespace {

OFTouchReceiverView* keyboardTrapReceiver(CGRect frame, KeyboardTrapTapLog* log) {
    auto* view = NSMakeAutoreleased<OFTouchReceiverView>([&](OFTouchReceiverView* v) { return v->initWithFrame(frame); });
    view->setDelegate(log);
    return view;
}

// A screen whose page covers the trap's area; what the trap holds sits at an
// offset inside a trap that is itself offset in the window, so a point handed
// on without conversion lands in the wrong place.
TEST(InvisibleKeyboardTrap, HoldingAViewItStandsInFrontAndHandsOnlyThatViewsTouches) {
    UITestDriver driver;
    NSAutoreleasePool pool;
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyAndVisible();
    auto* log = NSCreate<KeyboardTrapTapLog>();
    auto* trap = NSMakeAutoreleased<OFUIInvisibleKeyboardTrap>(
        [](OFUIInvisibleKeyboardTrap* t) { return t->initWithFrame(CGRectMake(0, 200, 320, 280)); });
    window->addSubview(trap);
    OFTouchReceiverView* page = keyboardTrapReceiver(CGRectMake(0, 0, 320, 480), log);
    window->addSubview(page);
    driver.settle();

    // Empty, it is behind the page and takes nothing even where it lies.
    EXPECT_EQ(window->subviews().front(), trap);
    const CGPoint keyPoint = CGPointMake(170, 300);  // in the window
    EXPECT_FALSE(trap->pointInside(trap->convertPointFromView(keyPoint, window), nullptr));
    driver.tap(page);
    ASSERT_EQ(log->taps.size(), 1u);
    EXPECT_EQ(log->taps.back(), page);
    driver.advance(1);

    // A key put in it: the trap comes in front of the page, and a tap on the
    // key reaches the key although the page was added above the trap.
    OFTouchReceiverView* key = keyboardTrapReceiver(CGRectMake(150, 80, 40, 40), log);
    trap->addSubview(key);
    driver.settle();
    EXPECT_EQ(window->subviews().back(), trap);
    EXPECT_TRUE(trap->pointInside(trap->convertPointFromView(keyPoint, window), nullptr));
    EXPECT_EQ(window->hitTest(keyPoint, nullptr), key);
    driver.tap(key);
    ASSERT_EQ(log->taps.size(), 2u);
    EXPECT_EQ(log->taps.back(), key);
    driver.advance(1);

    // Inside the trap but off the key the trap itself is not there: the page
    // under it gets the tap.
    const CGPoint beside = CGPointMake(40, 420);
    EXPECT_FALSE(trap->pointInside(trap->convertPointFromView(beside, window), nullptr));
    EXPECT_EQ(window->hitTest(beside, nullptr), page);
    driver.tapAt(UITestDriver::landscapePoint(beside));
    ASSERT_EQ(log->taps.size(), 3u);
    EXPECT_EQ(log->taps.back(), page);
    driver.advance(1);

    // The key gone, the trap steps behind the page again.
    key->removeFromSuperview();
    driver.settle();
    EXPECT_EQ(window->subviews().front(), trap);
    EXPECT_EQ(window->hitTest(keyPoint, nullptr), page);
    page->setDelegate(nullptr);
}

}  // namespace
