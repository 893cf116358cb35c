// The touch view that widens the feed's targets: answered by hit tests and
// by real taps through the application's touch input.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "OFTouchView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"

namespace {

class TapCounter : public NSObject {
    NS_CLASS(TapCounter, NSObject)
public:
    void tapped(NSObject* sender) { last = sender; ++taps; }
    NSObject* last = nullptr;
    int taps = 0;
};

template <class T>
T* touchViewMake(CGRect frame) {
    return NSMakeAutoreleased<T>([&](T* v) { return v->initWithFrame(frame); });
}

UIButton* button(CGRect frame, TapCounter* counter) {
    UIButton* b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setFrame(frame);
    b->addTarget(counter, sel("tapped:"), UIControlEventTouchUpInside);
    return b;
}

// A window with a "game" button below, a strip (the receiver) holding one
// button, and a touch view over the strip's area and more.
struct TouchScene {
    TouchScene() {
        window = touchViewMake<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
        game = button(CGRectMake(0, 0, 320, 480), &counter);
        window->addSubview(game);
        strip = touchViewMake<UIView>(CGRectMake(100, 300, 200, 60));
        stripButton = button(CGRectMake(10, 10, 40, 40), &counter);
        strip->addSubview(stripButton);
        window->addSubview(strip);
        touch = touchViewMake<OFTouchView>(CGRectMake(0, 300, 320, 80));
        window->addSubview(touch);
    }
    ~TouchScene() { window->setHidden(true); }

    NSAutoreleasePool pool;
    TapCounter counter;
    UIWindow* window;
    UIButton* game;
    UIView* strip;
    UIButton* stripButton;
    OFTouchView* touch;
};

TEST(TouchView, AnswersItsReceiverOrLetsTouchesThrough) {
    UITestDriver driver;
    TouchScene s;
    // No receiver, no forwarding: nothing anywhere, so the game gets the touch.
    for (CGPoint p : {CGPointMake(5, 5), CGPointMake(120, 30), CGPointMake(400, 5)})
        EXPECT_EQ(s.touch->hitTest(p, nullptr), nullptr);
    const CGPoint besideStrip = UITestDriver::landscapePoint(CGPointMake(20, 370));
    driver.tapAt(besideStrip);
    EXPECT_EQ(s.counter.last, s.game);

    // A receiver takes every touch inside, even over another button.
    s.touch->setReceiver(s.stripButton);
    EXPECT_EQ(s.touch->hitTest(CGPointMake(5, 5), nullptr), s.stripButton);
    EXPECT_EQ(s.touch->hitTest(CGPointMake(5, 90), nullptr), nullptr);
    s.touch->setReceiver(s.game);
    s.counter.last = nullptr;
    driver.tap(s.stripButton);
    EXPECT_EQ(s.counter.last, s.game);

    // Forwarding to the strip's subviews: a button where one is, else the strip.
    s.touch->setReceiver(s.strip);
    s.touch->setForwardSubviewTouches(true);
    EXPECT_EQ(s.touch->hitTest(CGPointMake(120, 30), nullptr), s.stripButton);   // strip (10..50, 10..50) + (100, 0)
    EXPECT_EQ(s.touch->hitTest(CGPointMake(250, 30), nullptr), s.strip);
    EXPECT_EQ(s.touch->hitTest(CGPointMake(5, 5), nullptr), s.strip);
    EXPECT_EQ(s.touch->hitTest(CGPointMake(5, 200), nullptr), nullptr);  // outside: the plain hit test
    s.counter.last = nullptr;
    driver.tap(s.stripButton);
    EXPECT_EQ(s.counter.last, s.stripButton);
}

}  // namespace

NS_IMPLEMENT_CLASS(TapCounter, NSObject, cls.method("tapped:", &TapCounter::tapped);)
