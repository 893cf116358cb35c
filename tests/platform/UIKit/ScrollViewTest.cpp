// Scroll views driven by scripted fingers on the manual monotonic clock:
// drags against taps on the content, glides, bounces, pages, animated
// offsets and the wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <cmath>

#include "Foundation/NSClock.h"
#include "HeadlessGL.h"
#include "PlayOutAnimations.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UIWindow.h"

namespace {
class ButtonLog : public NSObject {
    NS_CLASS(ButtonLog, NSObject)
    std::vector<std::string> log;
    void down() { log.push_back("down"); }
    void upInside() { log.push_back("upInside"); }
    void cancel() { log.push_back("cancel"); }
};
NS_IMPLEMENT_CLASS(ButtonLog, NSObject,
    cls.method("down", &ButtonLog::down);
    cls.method("upInside", &ButtonLog::upInside);
    cls.method("cancel", &ButtonLog::cancel);
)

struct DelegateLog : UIScrollViewDelegate {
    std::vector<std::string> events;  // every callback but did-scroll
    std::vector<CGPoint> offsets;     // at each did-scroll
    void scrollViewDidScroll(UIScrollView* s) override { offsets.push_back(s->contentOffset()); }
    void scrollViewWillBeginDragging(UIScrollView*) override { events.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(UIScrollView*, bool decelerate) override {
        events.push_back(decelerate ? "didEndDragging+decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(UIScrollView*) override { events.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView*) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView*) override { events.push_back("didEndScrollingAnimation"); }
};

class ScrollViewTest : public testing::Test {
protected:
    void SetUp() override {
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeKeyWindow();
        scroll = NSMakeAutoreleased<UIScrollView>(
            [](UIScrollView* s) { return s->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        scroll->setContentSize(CGSizeMake(320, 2000));
        scroll->setDelegate(&delegate);
        window->addSubview(scroll);
        button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(100, 100, 100, 40));
        scroll->addSubview(button);
        buttonLog = NSMakeAutoreleased<ButtonLog>([](ButtonLog* l) { return l->init(); });
        button->addTarget(buttonLog, sel("down"), UIControlEventTouchDown);
        button->addTarget(buttonLog, sel("upInside"), UIControlEventTouchUpInside);
        button->addTarget(buttonLog, sel("cancel"), UIControlEventTouchCancel);
    }
    void TearDown() override {
        scroll->setDelegate(nullptr);
        UIWindow::resignKeyWindow();
        playOutAnimations(clock);
    }

    void down(CGPoint p) {
        input.touchDown(finger, p, clock.now());
        input.flush();
    }
    // Moves in `steps` equal steps, `dt` seconds apart.
    void moveTo(CGPoint to, int steps, double dt) {
        const CGPoint from = last;
        for (int i = 1; i <= steps; ++i) {
            clock.advance(dt);
            last = CGPointMake(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
            input.touchMove(finger, last, clock.now());
            input.flush();
        }
    }
    void up() {
        input.touchUp(finger, last, clock.now());
        input.flush();
    }
    void press(CGPoint p) {
        last = p;
        down(p);
    }
    // Runs frames until the glide or settle ends; answers the frames it took.
    int settle(int maxFrames = 2000) {
        int frames = 0;
        while (scroll->isDecelerating() && frames < maxFrames) {
            clock.advance(1.0 / 60);
            NSRunLoop::currentRunLoop()->runOnce(0);
            ++frames;
        }
        return frames;
    }

    NSManualMonotonicClock clock;
    UIWindow* window = nullptr;
    UIScrollView* scroll = nullptr;
    UIButton* button = nullptr;
    ButtonLog* buttonLog = nullptr;
    DelegateLog delegate;
    UITouchInput input;
    const UITouchInput::FingerID finger{7, 1};
    CGPoint last = CGPointZero;
};

TEST_F(ScrollViewTest, AHundredPointDragMovesTheOffsetAndCancelsTheContentsTouch) {
    press(CGPointMake(150, 220));  // on nothing but the scroll view
    EXPECT_TRUE(scroll->isTracking());
    moveTo(CGPointMake(150, 120), 10, 0.05);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(UIApplication::sharedApplication()->runLoopMode(), UITrackingRunLoopMode);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 100);
    EXPECT_FLOAT_EQ(scroll->contentOffset().x, 0);  // the content is as wide as the view
    clock.advance(0.3);  // held still: no speed left
    up();
    EXPECT_FALSE(scroll->isTracking());
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(UIApplication::sharedApplication()->runLoopMode(), NSDefaultRunLoopMode);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"willBeginDragging", "didEndDragging"}));
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 100);
    EXPECT_TRUE(buttonLog->log.empty());

    // From the button: it is pressed, then its touch is cancelled by the drag.
    delegate.events.clear();
    scroll->setContentOffset(CGPointZero);
    press(CGPointMake(150, 120));
    EXPECT_TRUE(button->isHighlighted());
    moveTo(CGPointMake(150, 20), 10, 0.05);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 100);
    EXPECT_FALSE(button->isHighlighted());
    clock.advance(0.3);
    up();
    EXPECT_EQ(buttonLog->log, (std::vector<std::string>{"down", "cancel"}));
}

TEST_F(ScrollViewTest, AFivePointTapReachesAButtonInside) {
    scroll->setContentOffset(CGPointMake(0, 50));
    press(CGPointMake(150, 70));  // the button at content y 100..140 shows at 50..90
    moveTo(CGPointMake(153, 74), 2, 0.02);
    up();
    EXPECT_EQ(buttonLog->log, (std::vector<std::string>{"down", "upInside"}));
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 50);
    EXPECT_TRUE(delegate.events.empty());

    // Disabled scrolling: a long move is still the button's.
    buttonLog->log.clear();
    scroll->setScrollEnabled(false);
    press(CGPointMake(150, 70));
    moveTo(CGPointMake(150, 100), 3, 0.02);
    up();
    EXPECT_EQ(buttonLog->log, (std::vector<std::string>{"down", "upInside"}));
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 50);
}

// A plain view takes no touches of its own: it passes them up its responder
// chain, which leads back to the scroll view that handed them over. The
// touch is then the scroll view's alone: a tap ends, a drag scrolls.
TEST_F(ScrollViewTest, ATouchOnAViewThatTakesNoTouchesIsTheScrollViewsOwn) {
    UIView* plain = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 300, 320, 60)); });
    UIView* inner = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(20, 10, 100, 40)); });
    plain->addSubview(inner);
    scroll->addSubview(plain);
    for (CGPoint p : {CGPointMake(200, 320), CGPointMake(50, 330)}) {  // on the view, on its subview
        SCOPED_TRACE(p.x);
        scroll->setContentOffset(CGPointZero);
        delegate.events.clear();
        press(p);
        EXPECT_TRUE(scroll->isTracking());
        moveTo(CGPointMake(p.x + 2, p.y + 2), 2, 0.02);
        up();
        EXPECT_FALSE(scroll->isTracking());
        EXPECT_FLOAT_EQ(scroll->contentOffset().y, 0);

        press(p);
        moveTo(CGPointMake(p.x, p.y - 100), 10, 0.05);
        EXPECT_TRUE(scroll->isDragging());
        EXPECT_TRUE(scroll->isTracking());
        EXPECT_FLOAT_EQ(scroll->contentOffset().y, 100);
        clock.advance(0.3);
        up();
        EXPECT_FALSE(scroll->isDragging());
        EXPECT_EQ(delegate.events, (std::vector<std::string>{"willBeginDragging", "didEndDragging"}));
    }
    // The button beside it still takes its taps.
    scroll->setContentOffset(CGPointZero);
    press(CGPointMake(150, 120));
    up();
    EXPECT_EQ(buttonLog->log, (std::vector<std::string>{"down", "upInside"}));
}

TEST_F(ScrollViewTest, AFlickGlidesSlowsAndStaysInsideTheContent) {
    // A moderate flick: 150 points in 0.1 s, up the screen.
    press(CGPointMake(150, 400));
    moveTo(CGPointMake(150, 250), 5, 0.02);
    up();
    const float released = scroll->contentOffset().y;
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"willBeginDragging", "didEndDragging+decelerate",
                                                         "willBeginDecelerating"}));
    delegate.offsets.clear();
    const int frames = settle();
    EXPECT_LT(frames, 2000);
    EXPECT_FALSE(scroll->isDecelerating());
    const float rest = scroll->contentOffset().y;
    // 1500 points a second against 0.998 per millisecond: about 750 points on.
    EXPECT_NEAR(rest - released, 750, 40);
    ASSERT_GT(delegate.offsets.size(), 10u);
    for (size_t i = 1; i < delegate.offsets.size(); ++i) ASSERT_GE(delegate.offsets[i].y, delegate.offsets[i - 1].y);
    EXPECT_EQ(std::count(delegate.events.begin(), delegate.events.end(), "didEndDecelerating"), 1);
    EXPECT_EQ(delegate.events.back(), "didEndDecelerating");

    // A hard flick towards the end overshoots and springs back to the last offset.
    delegate.events.clear();
    delegate.offsets.clear();
    press(CGPointMake(150, 450));
    moveTo(CGPointMake(150, 50), 5, 0.02);
    up();
    settle();
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, scroll->maximumContentOffset().y);
    EXPECT_FLOAT_EQ(scroll->maximumContentOffset().y, 1520);
    float furthest = 0;
    for (CGPoint p : delegate.offsets) furthest = std::max(furthest, p.y);
    EXPECT_GT(furthest, 1520);        // it went past the edge
    EXPECT_LT(furthest, 1520 + 240);  // by less than half a screen
    EXPECT_EQ(std::count(delegate.events.begin(), delegate.events.end(), "didEndDecelerating"), 1);

    // Without bouncing the edge stops it dead.
    scroll->setBounces(false);
    scroll->setContentOffset(CGPointMake(0, 1000));
    delegate.offsets.clear();
    press(CGPointMake(150, 450));
    moveTo(CGPointMake(150, 50), 5, 0.02);
    up();
    settle();
    for (CGPoint p : delegate.offsets) ASSERT_LE(p.y, 1520);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 1520);
}

TEST_F(ScrollViewTest, APagingViewSettlesOnAPage) {
    scroll->setContentSize(CGSizeMake(320 * 3, 480));
    scroll->setPagingEnabled(true);
    struct Case {
        float startOffset;
        float fingerDx;
        int steps;
        double stepTime;
        double hold;
        float expected;
    };
    const Case cases[] = {
        {0, -200, 10, 0.05, 0.3, 320},    // slowly past half a page: the next page
        {0, -100, 10, 0.05, 0.3, 0},      // slowly less than half: back
        {0, -60, 3, 0.02, 0, 320},        // a short fast flick: the next page
        {320, 60, 3, 0.02, 0, 0},         // and back
        {640, -60, 3, 0.02, 0, 640},      // no page after the last
        {320, -300, 3, 0.02, 0, 640},     // one page on at most
    };
    for (const Case& c : cases) {
        scroll->setContentOffset(CGPointMake(c.startOffset, 0));
        delegate.events.clear();
        press(CGPointMake(200, 240));
        moveTo(CGPointMake(200 + c.fingerDx, 240), c.steps, c.stepTime);
        clock.advance(c.hold);
        up();
        settle();
        EXPECT_FLOAT_EQ(scroll->contentOffset().x, c.expected) << c.startOffset << " by " << c.fingerDx;
        EXPECT_FLOAT_EQ(scroll->contentOffset().y, 0);
        EXPECT_LE(std::count(delegate.events.begin(), delegate.events.end(), "didEndDecelerating"), 1);
        EXPECT_FALSE(scroll->isDecelerating());
    }
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeastThatShowsTheRectangleWhole) {
    struct Case {
        float offset;
        CGRect rect;
        float expected;
    };
    const Case cases[] = {
        {0, CGRectMake(0, 600, 10, 50), 170},    // below: its bottom at the bottom
        {500, CGRectMake(0, 100, 10, 50), 100},  // above: its top at the top
        {500, CGRectMake(0, 600, 10, 50), 500},  // shown: no move
        {0, CGRectMake(0, 800, 10, 600), 800},   // taller than the view: its top
        {0, CGRectMake(0, 1990, 10, 50), 1520},  // past the content: the end
        {300, CGRectMake(0, -40, 10, 20), 0},    // before it: the start
    };
    for (const Case& c : cases) {
        scroll->setContentOffset(CGPointMake(0, c.offset));
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_FLOAT_EQ(scroll->contentOffset().y, c.expected) << c.rect.origin.y;
    }

    // Animated: it arrives after the animation and says so once.
    scroll->setContentOffset(CGPointZero);
    delegate.events.clear();
    scroll->scrollRectToVisible(CGRectMake(0, 600, 10, 50), true);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 0);
    for (int i = 0; i < 30; ++i) {
        clock.advance(1.0 / 60);
        NSRunLoop::currentRunLoop()->runOnce(0);
    }
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 170);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"didEndScrollingAnimation"}));
}

TEST_F(ScrollViewTest, TheWheelScrollsWithinTheContent) {
    scroll->scrollWheel(0, 3);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 3 * UIScrollView::kWheelStep);
    scroll->scrollWheel(0, -10);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 0);
    scroll->scrollWheel(5, 100);  // not wider than the view: no sideways move
    EXPECT_FLOAT_EQ(scroll->contentOffset().x, 0);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 1520);
    scroll->setContentInset(UIEdgeInsetsMake(30, 0, 20, 0));
    scroll->scrollWheel(0, 2);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 1540);
    scroll->scrollWheel(0, -100);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, -30);
}

// The wheel from SDL: the scroll view under the pointer moves along the
// screen's axes, whichever way its container is turned on the landscape screen.
class ScrollWheelSDLTest : public HeadlessGLTest {};

class WheelTaker : public UIView {
    NS_CLASS(WheelTaker, UIView)
    bool wheelTurned(float dx, float dy, CGPoint point) override {
        turns.push_back(CGPointMake(dx, dy));
        at = point;
        return takes;
    }
    std::vector<CGPoint> turns;
    CGPoint at{};
    bool takes = true;
};
NS_IMPLEMENT_CLASS(WheelTaker, UIView)

TEST_F(ScrollWheelSDLTest, TheWheelScrollsTheViewUnderThePointerAsTheScreenShowsIt) {
    UIWindow* window = NSMakeAutoreleased<UIWindow>(
        [](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
    window->makeKeyAndVisible();
    ASSERT_TRUE(GLDisplay::shared().isOpen()) << GLDisplay::shared().lastError();
    // A landscape screen as the game's screens are: a container turned a
    // quarter turn in the portrait window.
    UIView* landscape = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    landscape->setCenter(CGPointMake(160, 240));
    landscape->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
    window->addSubview(landscape);
    UIScrollView* scroll = NSMakeAutoreleased<UIScrollView>(
        [](UIScrollView* s) { return s->initWithFrame(CGRectMake(0, 0, 240, 320)); });
    scroll->setContentSize(CGSizeMake(2000, 2000));
    scroll->setContentOffset(CGPointMake(400, 400));
    landscape->addSubview(scroll);

    UITouchInput input;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.mouseX = 100;  // over the scroll view, the left half of the screen
    e.wheel.mouseY = 160;
    e.wheel.y = -1;  // towards the user: down the screen
    e.wheel.preciseY = -1;
    ASSERT_TRUE(input.handleSDLEvent(e));
    EXPECT_NEAR(scroll->contentOffset().y, 440, 0.01);
    EXPECT_NEAR(scroll->contentOffset().x, 400, 0.01);
    e.wheel.y = e.wheel.preciseY = 0;
    e.wheel.x = 2;  // right
    e.wheel.preciseX = 2;
    ASSERT_TRUE(input.handleSDLEvent(e));
    EXPECT_NEAR(scroll->contentOffset().x, 480, 0.01);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reverses it
    ASSERT_TRUE(input.handleSDLEvent(e));
    EXPECT_NEAR(scroll->contentOffset().x, 400, 0.01);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = 400;  // over the container, not the scroll view: nothing moves
    ASSERT_TRUE(input.handleSDLEvent(e));
    EXPECT_NEAR(scroll->contentOffset().x, 400, 0.01);
    EXPECT_NEAR(scroll->contentOffset().y, 440, 0.01);

    // A view that takes the wheel itself (a web page) is asked first, in its
    // own axes and at its own point; one that declines passes it up.
    WheelTaker* taker = NSMakeAutoreleased<WheelTaker>([](WheelTaker* t) { return t->initWithFrame(CGRectMake(240, 0, 240, 320)); });
    landscape->addSubview(taker);
    ASSERT_TRUE(input.handleSDLEvent(e));
    ASSERT_EQ(taker->turns.size(), 1u);
    EXPECT_NEAR(taker->turns[0].x, 2, 0.01);
    EXPECT_NEAR(taker->turns[0].y, 0, 0.01);
    EXPECT_TRUE(CGRectContainsPoint(taker->bounds(), taker->at));
    taker->takes = false;
    WheelTaker* inner = NSMakeAutoreleased<WheelTaker>([](WheelTaker* t) { return t->initWithFrame(CGRectMake(0, 0, 240, 320)); });
    inner->takes = false;
    taker->addSubview(inner);
    ASSERT_TRUE(input.handleSDLEvent(e));
    EXPECT_EQ(inner->turns.size(), 1u);
    EXPECT_EQ(taker->turns.size(), 2u);  // asked, declined; nothing further up takes it
    EXPECT_NEAR(scroll->contentOffset().x, 400, 0.01);
}

struct ScrollToTopLog : DelegateLog {
    bool allow = true;
    int asked = 0;
    bool scrollViewShouldScrollToTop(UIScrollView*) override {
        ++asked;
        return allow;
    }
    void scrollViewDidScrollToTop(UIScrollView*) override { events.push_back("didScrollToTop"); }
};

// Shows the status bar for one test and puts it back as it was.
class StatusBarTest : public ScrollViewTest {
protected:
    void SetUp() override {
        ScrollViewTest::SetUp();
        app = UIApplication::sharedApplication();
        wasHidden = app->isStatusBarHidden();
        wasOrientation = app->statusBarOrientation();
        app->setStatusBarHidden(false);
        scroll->setDelegate(&topLog);
    }
    void TearDown() override {
        app->setStatusBarHidden(wasHidden);
        app->setStatusBarOrientation(wasOrientation);
        ScrollViewTest::TearDown();
    }
    void tap(CGPoint p, CGPoint liftAt) {
        input.touchDown(finger, p, clock.now());
        input.flush();
        clock.advance(0.05);
        input.touchUp(finger, liftAt, clock.now());
        input.flush();
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1.0 / 60);
            NSRunLoop::currentRunLoop()->runOnce(0);
        }
    }
    UIApplication* app = nullptr;
    bool wasHidden = true;
    int wasOrientation = UIInterfaceOrientationPortrait;
    ScrollToTopLog topLog;
};

TEST_F(StatusBarTest, ATapOnTheStatusBarScrollsTheOneScrollViewToTheTopAnimated) {
    scroll->setContentInset(UIEdgeInsetsMake(12, 0, 0, 0));
    scroll->setContentOffset(CGPointMake(0, 900));
    button->setFrame(CGRectMake(0, 900, 320, 40));  // lies under the status bar as shown
    tap(CGPointMake(160, 8), CGPointMake(170, 10));
    EXPECT_TRUE(buttonLog->log.empty()) << "the status bar's touch reached a view";
    EXPECT_EQ(topLog.asked, 1);
    runFrames(3);
    const float midway = scroll->contentOffset().y;
    EXPECT_LT(midway, 900) << "no motion";
    EXPECT_GT(midway, -12) << "not animated";
    runFrames(30);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, -12);  // the top, inset included
    EXPECT_FLOAT_EQ(scroll->contentOffset().x, 0);
    EXPECT_EQ(topLog.events, (std::vector<std::string>{"didScrollToTop"}));
}

TEST_F(StatusBarTest, WhatATouchOnTheStatusBarDoes) {
    struct Case {
        const char* what;
        int orientation;
        bool statusBarHidden;
        CGPoint down, up;
        bool delegateAllows;
        bool scrolls;
        bool buttonTapped;
    } cases[] = {
        {"lifted on the bar", UIInterfaceOrientationPortrait, false, {40, 5}, {60, 15}, true, true, false},
        {"lifted below the bar", UIInterfaceOrientationPortrait, false, {40, 5}, {40, 200}, true, false, false},
        {"the delegate refuses", UIInterfaceOrientationPortrait, false, {40, 5}, {40, 5}, false, false, false},
        {"no status bar: the view under it", UIInterfaceOrientationPortrait, true, {150, 5}, {150, 5}, true, false, true},
        // Held in landscape right, the bar runs down the screen's right edge.
        {"landscape bar", UIInterfaceOrientationLandscapeRight, false, {310, 240}, {312, 200}, true, true, false},
        {"landscape, the old top edge", UIInterfaceOrientationLandscapeRight, false, {150, 5}, {150, 5}, true, false, true},
    };
    button->setFrame(CGRectMake(100, 400, 100, 40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->setStatusBarOrientation(c.orientation);
        app->setStatusBarHidden(c.statusBarHidden);
        topLog.allow = c.delegateAllows;
        topLog.events.clear();
        buttonLog->log.clear();
        scroll->setContentOffset(CGPointMake(0, 400));
        tap(c.down, c.up);
        runFrames(30);
        EXPECT_FLOAT_EQ(scroll->contentOffset().y, c.scrolls ? 0 : 400);
        EXPECT_EQ(topLog.events.size(), c.scrolls ? 1u : 0u);
        EXPECT_EQ(!buttonLog->log.empty(), c.buttonTapped);
    }
}

TEST_F(StatusBarTest, SeveralScrollViewsThatScrollToTheTopMeanNoneScrolls) {
    UIScrollView* other = NSMakeAutoreleased<UIScrollView>(
        [](UIScrollView* s) { return s->initWithFrame(CGRectMake(20, 300, 200, 100)); });
    other->setContentSize(CGSizeMake(200, 1000));
    window->addSubview(other);
    scroll->setContentOffset(CGPointMake(0, 400));
    other->setContentOffset(CGPointMake(0, 300));

    tap(CGPointMake(100, 10), CGPointMake(100, 10));
    runFrames(30);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 400);
    EXPECT_FLOAT_EQ(other->contentOffset().y, 300);
    EXPECT_EQ(topLog.asked, 0);

    // A hidden one does not count, nor one inside a hidden view.
    other->setHidden(true);
    tap(CGPointMake(100, 10), CGPointMake(100, 10));
    runFrames(30);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 0);
    EXPECT_FLOAT_EQ(other->contentOffset().y, 300);

    // The flag off on the first: the other one, shown again, is the one.
    other->setHidden(false);
    scroll->setContentOffset(CGPointMake(0, 400));
    scroll->setScrollsToTop(false);
    tap(CGPointMake(100, 10), CGPointMake(100, 10));
    runFrames(30);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 400);
    EXPECT_FLOAT_EQ(other->contentOffset().y, 0);
}

}  // namespace
