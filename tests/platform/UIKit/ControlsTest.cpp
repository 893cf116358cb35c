// Controls driven by scripted fingers: target-action per event, the tracking
// slop, per-state button content, the switch, image views and the spinner,
// drawn into bitmap contexts and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "GL/GLScreenshot.h"
#include "PlayOutAnimations.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIWindow.h"

namespace {
// Writes down every action it receives, by name.
class ActionLog : public NSObject {
    // The log is public and is cleared by the tests between steps, so each expectation covers only
    // the events since the last clear.
    NS_CLASS(ActionLog, NSObject)
    std::vector<std::string> log;
    // A plain pointer, compared by identity with the control under test. The log never calls
    // through it, nor through lastEvent, which is only checked against null.
    NSObject* lastSender = nullptr;
    UIEvent* lastEvent = nullptr;
    void down(NSObject* sender) { note("down", sender); }
    void upInside(NSObject* sender) { note("upInside", sender); }
    void upOutside(NSObject* sender) { note("upOutside", sender); }
    void exit(NSObject* sender) { note("exit", sender); }
    void enter(NSObject* sender) { note("enter", sender); }
    void changed(NSObject* sender) { note("changed", sender); }
    void cancel(NSObject* sender) { note("cancel", sender); }
    // Takes no sender, so it leaves lastSender as the previous action set it.
    void bare() { log.push_back("bare"); }
    // Stores the event even when it is null. That is how a send from code, which has no touch
    // behind it, wipes the event left by an earlier tap.
    void withEvent(NSObject* sender, UIEvent* event) {
        note("withEvent", sender);
        lastEvent = event;
    }
    void note(const char* what, NSObject* sender) {
        log.push_back(what);
        lastSender = sender;
    }
};
// The selector strings are what the tests pass to sel(), so they must match these exactly. The
// colons follow the argument count: "bare" takes none, "down:" the sender, "withEvent:event:" the
// sender and the event.
NS_IMPLEMENT_CLASS(ActionLog, NSObject,
    cls.method("down:", &ActionLog::down);
    cls.method("upInside:", &ActionLog::upInside);
    cls.method("upOutside:", &ActionLog::upOutside);
    cls.method("exit:", &ActionLog::exit);
    cls.method("enter:", &ActionLog::enter);
    cls.method("changed:", &ActionLog::changed);
    cls.method("cancel:", &ActionLog::cancel);
    cls.method("bare", &ActionLog::bare);
    cls.method("withEvent:event:", &ActionLog::withEvent);
)

// A plain view that counts the touches it is given, and answers one action
// when it is on the responder chain.
class Backdrop : public UIView {
    NS_CLASS(Backdrop, UIView)
    int touches = 0;
    std::vector<std::string> actions;
    // Counts calls, not fingers, and does not pass the touch on to the base class.
    void touchesBegan(UITouchSet*, UIEvent*) override { ++touches; }
    // No test names the backdrop as this action's target. It is reached by walking up from a
    // button whose target is null.
    void chained(NSObject*) { actions.push_back("chained"); }
};
NS_IMPLEMENT_CLASS(Backdrop, UIView, cls.method("chained:", &Backdrop::chained);)

void wireAll(UIControl* control, ActionLog* log) {
    // One selector per event, so the order of the log is the order of the events. Plain drags
    // inside are not wired: a move that crosses no edge adds no entry.
    control->addTarget(log, sel("down:"), UIControlEventTouchDown);
    control->addTarget(log, sel("upInside:"), UIControlEventTouchUpInside);
    control->addTarget(log, sel("upOutside:"), UIControlEventTouchUpOutside);
    control->addTarget(log, sel("exit:"), UIControlEventTouchDragExit);
    control->addTarget(log, sel("enter:"), UIControlEventTouchDragEnter);
    control->addTarget(log, sel("changed:"), UIControlEventValueChanged);
    control->addTarget(log, sel("cancel:"), UIControlEventTouchCancel);
}

// The shared stage: a key window, a backdrop filling it, and a log. Controls are added on top of
// the backdrop, so a touch that no control takes is counted there. Touches go in through the input
// object with times from t, while animations follow the manual clock; the two are not linked.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeKeyWindow();
        backdrop = NSMakeAutoreleased<Backdrop>([](Backdrop* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        // The backdrop covers the full 320 × 480 of the window, so window, backdrop and touch
        // coordinates are all the same numbers.
        window->addSubview(backdrop);
        log = NSMakeAutoreleased<ActionLog>([](ActionLog* l) { return l->init(); });
    }
    void TearDown() override {
        // The members outlive TearDown, so the clock is still there to run the remaining
        // animations to their end.
        UIWindow::resignKeyWindow();
        playOutAnimations(clock);  // a switch's knob
    }

    // One finger: down at the first point, through the others, up at the last.
    void drag(std::vector<CGPoint> path) {
        // The path needs at least one point, since front() and back() are read unchecked. With a
        // single point the loop is skipped and the finger lifts where it landed, which is how
        // tap() works.
        const UITouchInput::FingerID f{1, 1};
        // Time only moves forward: a second passes before each new press and 0.05 s before each
        // later step. The first press of a test is therefore at 11.0, and its lift at 11.05 if
        // nothing is dragged.
        input.touchDown(f, path.front(), t += 1.0);
        input.flush();
        for (size_t i = 1; i < path.size(); ++i) {
            // Flushed point by point, so that a path which leaves the button and comes back is
            // seen at each stop and both crossings are sent.
            input.touchMove(f, path[i], t += 0.05);
            input.flush();
        }
        input.touchUp(f, path.back(), t += 0.05);
        input.flush();
    }
    void tap(CGPoint p) { drag({p}); }

    UIWindow* window = nullptr;
    Backdrop* backdrop = nullptr;
    ActionLog* log = nullptr;
    UITouchInput input;
    // The time of the last scripted touch, in seconds. Tests that feed the input directly after a
    // drag or tap must pick later times themselves.
    double t = 10;
    NSManualMonotonicClock clock;
};

// Renders a view and its subviews (untransformed) into an RGBA buffer, y down,
// the view's top left at the buffer's.
struct ControlCanvas {
    int w, h;
    // Four bytes a pixel in the order R, G, B, A, rows from the top, all zero (clear) at first.
    // Drawing does not clear it, so a caller may fill in a background beforehand.
    std::vector<uint8_t> px;
    ControlCanvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0) {}
    void draw(UIView* view) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        // The context draws straight into px, so px must not be resized while it lives. The row
        // stride of w * 4 is the one at() counts on.
        CGContextRef c = CGBitmapContextCreate(px.data(), w, h, 8, w * 4, space, kCGImageAlphaPremultipliedLast);
        CGColorSpaceRelease(space);
        // Core Graphics has its origin at the bottom left, views at the top left. Moving up by h
        // and then flipping y puts view y = 0 on the top row: for h = 27, y = 0 goes to 27 and y =
        // 27 goes to 0.
        CGContextTranslateCTM(c, 0, static_cast<float>(h));
        CGContextScaleCTM(c, 1, -1);
        // Sharp pixels: the probes check where images land, not their filtering.
        CGContextSetInterpolationQuality(c, kCGInterpolationNone);
        // drawRect() is given no context, so the views find this one as the current UIKit context.
        // It must be popped before it is released.
        UIGraphicsPushContext(c);
        // The view itself at the canvas's origin, wherever its frame is.
        CGContextTranslateCTM(c, -view->frame().origin.x, -view->frame().origin.y);
        drawTree(c, view);
        UIGraphicsPopContext();
        CGContextRelease(c);
    }
    void drawTree(CGContextRef c, UIView* v) {
        // A hidden view takes its whole subtree with it.
        if (v->isHidden()) return;
        // Saved and restored round each view, so one view's offset and fill colour do not leak
        // into its siblings.
        CGContextSaveGState(c);
        const CGRect f = v->frame(), b = v->bounds();
        // Puts the bounds' origin on the frame's origin, so a view with shifted bounds draws its
        // content shifted the same way. From here on, drawing and subviews use the view's own
        // coordinates.
        CGContextTranslateCTM(c, f.origin.x - b.origin.x, f.origin.y - b.origin.y);
        // Painted back to front: background, then the view's own drawing, then the subviews in
        // order. Nothing is clipped to the bounds, and a view's own opacity is not applied.
        if (UIColor* bg = v->backgroundColor()) {
            CGContextSetRGBFillColor(c, bg->red(), bg->green(), bg->blue(), bg->alpha());
            CGContextFillRect(c, b);
        }
        v->drawRect(b);
        for (UIView* s : v->subviews()) drawTree(c, s);
        CGContextRestoreGState(c);
    }
    // Gives the pixel's first byte, so [0] is red and [3] alpha. The point must lie within the
    // canvas: there is no check. In a canvas 94 wide, (10, 13) starts at byte (13 × 94 + 10) × 4 =
    // 4928.
    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

// A table of release points round a 100 × 40 button at (100, 200): inside the
// slop of 70 points the lift is touch-up inside, beyond it outside, and
// crossing the slop's edge on the way sends drag exit (and enter on return).
TEST_F(ControlsTest, ReleasePointsFollowTheTrackingSlop) {
    struct Case {
        std::vector<CGPoint> path;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> inside = {"down", "upInside"};
    const std::vector<std::string> exitOut = {"down", "exit", "upOutside"};
    // The button spans x 100 to 200 and y 200 to 240, so the slop reaches x 30 to 270 and y 130 to
    // 310. It is a rectangle, not a distance: the corner point (265, 305) is about 92 points from
    // the button's corner and still counts as inside.
    const Case cases[] = {
        {{{150, 220}}, inside},
        {{{150, 220}, {199, 239}}, inside},          // the last point of the bounds
        {{{150, 220}, {265, 220}}, inside},          // 65 right of the edge
        {{{150, 220}, {150, 135}}, inside},          // 65 above
        {{{150, 220}, {275, 220}}, exitOut},         // 75 right
        {{{150, 220}, {150, 315}}, exitOut},         // 75 below
        {{{150, 220}, {25, 220}}, exitOut},          // 75 left
        {{{150, 220}, {265, 305}}, inside},          // both 65 out: a corner of the slop
        {{{150, 220}, {300, 220}, {160, 220}}, {"down", "exit", "enter", "upInside"}},
        {{{150, 220}, {150, 400}, {150, 420}}, exitOut},  // exit is sent once
    };
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(100, 200, 100, 40));
    backdrop->addSubview(button);
    wireAll(button, log);
    // One button serves all the rows, so a press or tracking state left over from one row would
    // spoil the next.
    for (const Case& c : cases) {
        log->log.clear();
        drag(c.path);
        EXPECT_EQ(log->log, c.expected) << "released at " << c.path.back().x << "," << c.path.back().y;
        EXPECT_EQ(log->lastSender, button);
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_FALSE(button->isTracking());
    }
    // The touches that were lifted far outside also began on the button, and a touch stays with
    // the view it began on.
    EXPECT_EQ(backdrop->touches, 0);
}

TEST_F(ControlsTest, ActionsTakeNoneOneOrTwoArgumentsAndNilTargetsWalkTheChain) {
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(10, 10, 50, 50));
    backdrop->addSubview(button);
    button->addTarget(log, sel("bare"), UIControlEventTouchUpInside);
    button->addTarget(log, sel("withEvent:event:"), UIControlEventTouchUpInside);
    button->addTarget(log, sel("bare"), UIControlEventTouchUpInside);  // the same pair: once
    button->addTarget(nullptr, sel("chained:"), UIControlEventTouchUpInside);
    // The events of all pairs joined into one mask. Four additions for one event still give that
    // single bit.
    EXPECT_EQ(button->allControlEvents(), unsigned(UIControlEventTouchUpInside));
    tap(CGPointMake(20, 20));
    // Actions arrive in the order they were added, and adding "bare" a second time neither repeats
    // nor moves it.
    EXPECT_EQ(log->log, (std::vector<std::string>{"bare", "withEvent"}));
    EXPECT_EQ(log->lastSender, button);
    ASSERT_NE(log->lastEvent, nullptr);  // the touch's event
    EXPECT_EQ(backdrop->actions, (std::vector<std::string>{"chained"}));

    // Sent in code: no event.
    log->log.clear();
    // Two events in one mask, but the pairs are registered for the first alone, so each action
    // runs once.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside | UIControlEventValueChanged);
    EXPECT_EQ(log->log, (std::vector<std::string>{"bare", "withEvent"}));
    EXPECT_EQ(log->lastEvent, nullptr);

    log->log.clear();
    // A null action stands for every action of that target. The pair with the null target belongs
    // to no one, so removing the log's pairs leaves it in place.
    button->removeTarget(log, nullptr, UIControlEventAllEvents);
    EXPECT_TRUE(button->actionsForTarget(log, UIControlEventAllEvents).empty());
    tap(CGPointMake(20, 20));
    EXPECT_TRUE(log->log.empty());
    // One from the first tap, one from the send in code and one from this tap.
    EXPECT_EQ(backdrop->actions.size(), 3u);  // the nil target's pair stays
}

TEST_F(ControlsTest, AHighlightedButtonShowsItsHighlightedTitleColourWhilePressed) {
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(100, 200, 100, 40));
    backdrop->addSubview(button);
    button->setTitle("Play", UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    button->setTitleColor(UIColor::redColor(), UIControlStateHighlighted);
    button->setTitleColor(UIColor::grayColor(), UIControlStateDisabled);
    EXPECT_TRUE(button->currentTitleColor()->isEqual(UIColor::blackColor()));

    const UITouchInput::FingerID f{1, 1};
    input.touchDown(f, CGPointMake(150, 220), 1.0);
    input.flush();
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->state(), unsigned(UIControlStateHighlighted));
    EXPECT_TRUE(button->currentTitleColor()->isEqual(UIColor::redColor()));
    // The label follows the state at once: nothing here asks the button to lay itself out.
    EXPECT_TRUE(button->titleLabel()->textColor()->isEqual(UIColor::redColor()));
    EXPECT_EQ(button->currentTitle(), "Play");  // no highlighted title: the normal one
    EXPECT_EQ(button->titleLabel()->text(), "Play");

    input.touchMove(f, CGPointMake(150, 400), 1.1);  // beyond the slop: not pressed
    input.flush();
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_TRUE(button->titleLabel()->textColor()->isEqual(UIColor::blackColor()));
    // The button ends at y = 240 and its slop at 310. At 250 the finger is off the button yet
    // still counts as pressing it, so the highlight comes back.
    input.touchMove(f, CGPointMake(150, 250), 1.2);  // back within it
    input.flush();
    EXPECT_TRUE(button->currentTitleColor()->isEqual(UIColor::redColor()));
    input.touchUp(f, CGPointMake(150, 250), 1.3);
    input.flush();
    EXPECT_TRUE(button->currentTitleColor()->isEqual(UIColor::blackColor()));

    button->setEnabled(false);
    EXPECT_TRUE(button->currentTitleColor()->isEqual(UIColor::grayColor()));
    EXPECT_FALSE(button->titleLabel()->isEnabled());
}

TEST_F(ControlsTest, ADisabledButtonTakesNoTouches) {
    UIButton* button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    button->setFrame(CGRectMake(100, 200, 100, 40));
    backdrop->addSubview(button);
    wireAll(button, log);
    button->setEnabled(false);
    EXPECT_EQ(button->state(), unsigned(UIControlStateDisabled));
    tap(CGPointMake(150, 220));
    EXPECT_TRUE(log->log.empty());
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(backdrop->touches, 1);  // the touch went to the view beneath

    button->setEnabled(true);
    tap(CGPointMake(150, 220));
    EXPECT_EQ(log->log, (std::vector<std::string>{"down", "upInside"}));
    EXPECT_EQ(backdrop->touches, 1);

    // Disabled while pressed: the lift still ends the tracking, unpressed.
    log->log.clear();
    // A different finger from the one drag() uses.
    const UITouchInput::FingerID f{1, 2};
    // The two taps before this ended at 12.1 on the fixture's own time, so 50 is safely later.
    input.touchDown(f, CGPointMake(150, 220), 50);
    input.flush();
    // A cancelled touch ends with touch cancel in place of either touch up, and clears the
    // highlight and the tracking as a lift would.
    input.cancelAll(50.1);
    EXPECT_EQ(log->log, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(button->isTracking());
}

TEST_F(ControlsTest, PerStateContentFallsBackOnTheNormalStateAndInsetsPlaceIt) {
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    // The button is in no window and gets no touches, so its states are set in code and its layout
    // is run by hand.
    button->setFrame(CGRectMake(0, 0, 200, 60));
    button->setTitle("Go", UIControlStateNormal);
    button->setTitle("Gone", UIControlStateSelected);
    // titleForState() reports just what was set for that state, here nothing. Falling back on the
    // normal title is the work of currentTitle() and the label.
    EXPECT_EQ(button->titleForState(UIControlStateHighlighted), "");
    EXPECT_EQ(button->titleForState(UIControlStateSelected), "Gone");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Gone");
    EXPECT_EQ(button->titleLabel()->text(), "Gone");
    button->setSelected(false);
    EXPECT_EQ(button->titleLabel()->text(), "Go");
    EXPECT_EQ(button->currentTitleShadowColor(), nullptr);
    button->setTitleShadowColor(UIColor::darkGrayColor(), UIControlStateNormal);
    // No shadow colour is set for the highlighted state, so the normal one must show through.
    button->setHighlighted(true);
    ASSERT_NE(button->currentTitleShadowColor(), nullptr);
    EXPECT_TRUE(button->currentTitleShadowColor()->isEqual(UIColor::darkGrayColor()));
    button->setHighlighted(false);

    // Content alignments inside the content insets.
    button->setContentEdgeInsets(UIEdgeInsetsMake(5, 10, 5, 20));
    button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
    button->layoutSubviews();
    const CGRect left = button->titleLabel()->frame();
    EXPECT_FLOAT_EQ(left.origin.x, 10);
    EXPECT_GT(left.size.width, 0);
    button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
    button->setContentVerticalAlignment(UIControlContentVerticalAlignmentTop);
    button->layoutSubviews();
    const CGRect right = button->titleLabel()->frame();
    EXPECT_FLOAT_EQ(CGRectGetMaxX(right), 180);
    EXPECT_FLOAT_EQ(right.origin.y, 5);
    // Moving the title from left to right must not resize it. The same width is used again for the
    // size that fits.
    EXPECT_FLOAT_EQ(right.size.width, left.size.width);
    button->setContentVerticalAlignment(UIControlContentVerticalAlignmentBottom);
    button->layoutSubviews();
    EXPECT_FLOAT_EQ(CGRectGetMaxY(button->titleLabel()->frame()), 55);

    // An image goes before the title; the size that fits adds the insets.
    const uint8_t red[4 * 16 * 12] = {};
    // The image is measured here, never drawn: what counts is its size of 16 × 12.
    CGImageRef cg = CGImageCreateWithRGBA(16, 12, red, kCGImageAlphaLast, nullptr);
    ASSERT_NE(cg, nullptr);
    button->setImage(UIImage::imageWithCGImage(cg), UIControlStateNormal);
    CGImageRelease(cg);
    button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
    button->layoutSubviews();
    EXPECT_FLOAT_EQ(button->imageView()->frame().origin.x, 10);
    EXPECT_FLOAT_EQ(button->imageView()->frame().size.width, 16);
    // The left inset of 10 plus the image's 16: there is no gap between image and title.
    EXPECT_FLOAT_EQ(button->titleLabel()->frame().origin.x, 26);
    const CGSize fits = button->sizeThatFits(CGSizeZero);
    // Image, title and the two side insets, 10 + 20. The zero size passed in does not limit the
    // answer.
    EXPECT_FLOAT_EQ(fits.width, 16 + left.size.width + 30);

    UIButton* disclosure = UIButton::buttonWithType(UIButtonTypeDetailDisclosure);
    EXPECT_EQ(disclosure->buttonType(), UIButtonTypeDetailDisclosure);
    // No frame was set: this type of button comes with a size of its own.
    EXPECT_FLOAT_EQ(disclosure->frame().size.width, 29);
    EXPECT_FLOAT_EQ(disclosure->frame().size.height, 31);
}

TEST_F(ControlsTest, ASwitchFlipsOnATapAndSendsValueChangedOnce) {
    UISwitch* toggle = NSMakeAutoreleased<UISwitch>([](UISwitch* s) { return s->initWithFrame(CGRectMake(100, 200, 10, 10)); });
    EXPECT_FLOAT_EQ(toggle->frame().size.width, 94);  // the platform's size, whatever was asked
    EXPECT_FLOAT_EQ(toggle->frame().size.height, 27);
    backdrop->addSubview(toggle);
    wireAll(toggle, log);
    // Where the knob rests when off, read before anything flips. Later positions are measured
    // against it.
    const float offKnob = toggle->knob()->frame().origin.x;

    tap(CGPointMake(140, 210));
    EXPECT_TRUE(toggle->isOn());
    // The flip is part of the lift: value changed is sent before touch-up inside, so an action on
    // the latter already sees the new value.
    EXPECT_EQ(log->log, (std::vector<std::string>{"down", "changed", "upInside"}));
    EXPECT_GT(toggle->knob()->frame().origin.x, offKnob + 40);  // the model is at its end at once

    log->log.clear();
    // The switch ends at y = 227 and its slop at 297, so 400 is well outside.
    drag({CGPointMake(140, 210), CGPointMake(140, 400)});  // released away: no flip
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(log->log, (std::vector<std::string>{"down", "exit", "upOutside"}));

    log->log.clear();
    tap(CGPointMake(140, 210));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(std::count(log->log.begin(), log->log.end(), "changed"), 1);

    // Set in code, animated or not, it sends nothing.
    log->log.clear();
    toggle->setOn(true, true);
    // Setting the value it already has must be as quiet as a real change.
    toggle->setOn(true, true);
    toggle->setOn(false);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FLOAT_EQ(toggle->knob()->frame().origin.x, offKnob);
    EXPECT_TRUE(log->log.empty());

    // Drawn: the track is blue when on, light grey when off; the knob white.
    ControlCanvas off(94, 27);
    off.draw(toggle);
    toggle->setOn(true);
    ControlCanvas on(94, 27);
    on.draw(toggle);
    EXPECT_GT(on.at(10, 13)[2], 200);
    // White and light grey are strong in blue too, so it takes the low red to show that the track
    // is blue. The pixel is at the left because the knob covers the right end when on.
    EXPECT_LT(on.at(10, 13)[0], 40);
    EXPECT_GT(off.at(80, 13)[0], 220);
    EXPECT_EQ(off.at(10, 13)[0], 255);  // the knob at the left when off
    EXPECT_EQ(on.at(80, 13)[0], 255);
}

TEST(UIImageViewTest, TakesTheImageSizeAndDrawsItByContentMode) {
    // 2 × 2: red, green over blue, white.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    CGImageRef cg = CGImageCreateWithRGBA(2, 2, rgba, kCGImageAlphaLast, CGColorSpaceCreateDeviceRGB());
    ASSERT_NE(cg, nullptr);
    UIImage* image = UIImage::imageWithCGImage(cg);
    CGImageRelease(cg);
    UIImageView* view = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(image); });
    EXPECT_TRUE(CGRectEqualToRect(view->frame(), CGRectMake(0, 0, 2, 2)));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    // Twice as wide as high while the image is square, so filling, fitting and placing each put it
    // somewhere else.
    view->setFrame(CGRectMake(0, 0, 40, 20));
    EXPECT_EQ(view->image(), image);

    struct Case {
        UIViewContentMode mode;
        int x, y;      // a pixel of the 40 × 20 view
        uint8_t rgb[3];  // its colour; 0,0,0 for nothing drawn
    };
    // Filling gives each image pixel a 20 × 10 block. Fitting scales by 10, so the image covers x
    // from 10 to 30. Centred at its own size it covers x 19 to 21 and y 9 to 11; at the bottom
    // right, x 38 to 40 and y 18 to 20.
    const Case cases[] = {
        {UIViewContentModeScaleToFill, 5, 5, {255, 0, 0}},      // upright: red at the top left
        {UIViewContentModeScaleToFill, 35, 15, {255, 255, 255}},
        {UIViewContentModeScaleToFill, 5, 15, {0, 0, 255}},
        {UIViewContentModeScaleAspectFit, 5, 5, {0, 0, 0}},      // 20 × 20 in the middle
        {UIViewContentModeScaleAspectFit, 15, 5, {255, 0, 0}},
        {UIViewContentModeScaleAspectFit, 25, 15, {255, 255, 255}},
        {UIViewContentModeCenter, 19, 9, {255, 0, 0}},
        {UIViewContentModeCenter, 20, 10, {255, 255, 255}},
        {UIViewContentModeCenter, 17, 9, {0, 0, 0}},
        {UIViewContentModeBottomRight, 38, 18, {255, 0, 0}},
        {UIViewContentModeBottomRight, 36, 18, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        view->setContentMode(c.mode);
        // A new, clear canvas for each row, or the colours of the last mode would show where this
        // one draws nothing.
        ControlCanvas canvas(40, 20);
        canvas.draw(view);
        const uint8_t* p = canvas.at(c.x, c.y);
        // Compared as ints, so a failure prints numbers rather than characters, and all three
        // channels at once.
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{c.rgb[0], c.rgb[1], c.rgb[2]}))
            << "mode " << c.mode << " at " << c.x << "," << c.y;
    }
    view->setHighlightedImage(nullptr);
    view->setHighlighted(true);
    EXPECT_EQ(view->currentImage(), image);  // no highlighted image: the plain one
}

TEST(UIActivityIndicatorViewTest, SpokesTurnWithTheClockInEveryModeAndStop) {
    NSManualMonotonicClock clock;
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    // The run loop is shared with whatever else ran on this thread, so timers are counted relative
    // to this.
    const size_t timersBefore = loop->timerCount();
    UIActivityIndicatorView* spinner = NSMakeAutoreleased<UIActivityIndicatorView>(
        [](UIActivityIndicatorView* v) { return v->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleGray); });
    EXPECT_FLOAT_EQ(spinner->frame().size.width, 20);
    EXPECT_TRUE(spinner->isHidden());  // hides when stopped
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(loop->timerCount(), timersBefore + 1);
    EXPECT_EQ(spinner->leadingSpoke(), 0);

    // Twelve spokes, one turn a second: 0.26 × 12 = 3.12 gives spoke 3. A single pass of the loop
    // jumps three spokes, so the position comes from the time passed and not from counting timer
    // calls.
    clock.advance(0.26);
    loop->runOnce(0);
    EXPECT_EQ(spinner->leadingSpoke(), 3);
    clock.advance(0.5);  // a finger dragging: the tracking mode turns it too
    loop->runOnce(0, UITrackingRunLoopMode);
    EXPECT_EQ(spinner->leadingSpoke(), 9);
    // 1.10 s in all: 1.10 × 12 = 13.2, and 13 wraps round to spoke 1.
    clock.advance(0.34);  // round past a full turn
    loop->runOnce(0);
    EXPECT_EQ(spinner->leadingSpoke(), 1);

    // Drawn grey, the leader darkest against white: the spoke at 1 o'clock
    // (leading) versus the one at 2 o'clock (eleven behind).
    ControlCanvas canvas(20, 20);
    // An opaque white ground, because on the clear canvas a fainter spoke would give a lower red
    // value, not a higher one.
    std::fill(canvas.px.begin(), canvas.px.end(), 255);
    canvas.draw(spinner);
    // From the centre at (10, 10) this is 3 right and 7 up, the spoke at 1 o'clock. The other
    // probe, 7 right and 3 up, is on the spoke at 2. Both depend on spoke 1 leading at this
    // moment.
    const uint8_t* lead = canvas.at(13, 3);
    const uint8_t* trail = canvas.at(17, 7);
    EXPECT_LT(lead[0], trail[0]);
    // Rules out bare background, which would read 255.
    EXPECT_LT(lead[0], 200);

    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(loop->timerCount(), timersBefore);
    // Takes effect on a spinner that has already stopped: it shows again at once.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    const int rest = spinner->leadingSpoke();
    // A full second passes, yet a stopped spinner keeps the spoke it rests on.
    clock.advance(1.0);
    loop->runOnce(0);
    EXPECT_EQ(spinner->leadingSpoke(), rest);
    // Shown without being started (as a layout shows it): stopping hides it.
    spinner->setHidesWhenStopped(true);
    spinner->setHidden(false);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());

    // A view released while turning takes its timer with it.
    {
        // Made without autorelease, so the release below drops the test's one reference and the
        // view goes away there, never having been stopped. That works only if its timer does not
        // keep it alive.
        UIActivityIndicatorView* gone = NSMake<UIActivityIndicatorView>(
            [](UIActivityIndicatorView* v) { return v->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleWhiteLarge); });
        EXPECT_FLOAT_EQ(gone->frame().size.width, 37);
        gone->startAnimating();
        gone->release();
    }
    // Long enough for a timer left behind to come due and fire.
    clock.advance(0.5);
    loop->runOnce(0);
    EXPECT_EQ(loop->timerCount(), timersBefore);
}

// The review picture tests/platform/review/controls.png (written when
// BIRD_WRITE_REVIEW is set): buttons in their states, switches off and on,
// spinners of each style, the disclosure, info and add marks.
TEST(ControlsReview, ReviewPictureOfTheControls) {
    UIView* root = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 200)); });
    root->setBackgroundColor(UIColor::colorWithRed(0.86f, 0.88f, 0.92f, 1));
    // Moves a view to its place, keeping its size, and lays it out at once, since no window will
    // do so. Titles, insets and states must therefore be set before a view is added.
    auto add = [&](UIView* v, float x, float y) {
        CGRect f = v->frame();
        f.origin = CGPointMake(x, y);
        v->setFrame(f);
        root->addSubview(v);
        v->layoutSubviews();
    };
    UIButton* normal = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    normal->setFrame(CGRectMake(0, 0, 120, 37));
    normal->setTitle("Play", UIControlStateNormal);
    add(normal, 10, 10);
    UIButton* pressed = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    pressed->setFrame(CGRectMake(0, 0, 120, 37));
    pressed->setTitle("Pressed", UIControlStateNormal);
    // Pressed by setting the state; no finger is involved.
    pressed->setHighlighted(true);
    add(pressed, 140, 10);
    UIButton* custom = UIButton::buttonWithType(UIButtonTypeCustom);
    custom->setFrame(CGRectMake(0, 0, 120, 30));
    custom->setBackgroundColor(UIColor::darkGrayColor());
    custom->setTitle("Custom", UIControlStateNormal);
    custom->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
    custom->setContentEdgeInsets(UIEdgeInsetsMake(0, 8, 0, 0));
    add(custom, 10, 60);
    UISwitch* off = NSMakeAutoreleased<UISwitch>([](UISwitch* s) { return s->initWithFrame(CGRectZero); });
    add(off, 10, 110);
    UISwitch* on = NSMakeAutoreleased<UISwitch>([](UISwitch* s) { return s->initWithFrame(CGRectZero); });
    on->setOn(true);
    add(on, 120, 110);
    add(UIButton::buttonWithType(UIButtonTypeDetailDisclosure), 230, 108);
    add(UIButton::buttonWithType(UIButtonTypeInfoDark), 270, 112);
    add(UIButton::buttonWithType(UIButtonTypeContactAdd), 150, 60);
    const UIActivityIndicatorViewStyle styles[] = {UIActivityIndicatorViewStyleWhiteLarge,
                                                   UIActivityIndicatorViewStyleWhite, UIActivityIndicatorViewStyleGray};
    float x = 10;
    for (auto style : styles) {
        UIActivityIndicatorView* s = NSMakeAutoreleased<UIActivityIndicatorView>(
            [&](UIActivityIndicatorView* v) { return v->initWithActivityIndicatorStyle(style); });
        // These are never started, and a stopped spinner hides by default, so drawTree() would
        // skip them without this.
        s->setHidesWhenStopped(false);
        add(s, x, 150);
        x += 60;
    }
    ControlCanvas canvas(320, 200);
    canvas.draw(root);
    // The variable only decides whether the file is written. The colour checks below run either
    // way.
    if (getenv("BIRD_WRITE_REVIEW"))
        writeRGBAPNG(std::string(BIRD_SOURCE_DIR) + "/tests/platform/review/controls.png", canvas.px.data(), 320, 200);
    // The pressed button's panel is blue, the plain one's white.
    EXPECT_GT(canvas.at(200, 14)[2], 200);
    // The probe is 4 points below the pressed button's top edge and at its middle, clear of the
    // corners. Low red is what tells blue from white; (70, 14) is the matching point on the plain
    // button.
    EXPECT_LT(canvas.at(200, 14)[0], 60);
    EXPECT_EQ(canvas.at(70, 14)[0], 255);
}

// A rounded button's outline is one curve at each corner: every pixel well
// inside the quarter circle is painted and every pixel well outside it is
// left clear, in all four corners, plain and pressed.
TEST(ControlsDrawing, ARoundedButtonFillsItsCornersUpToTheCurve) {
    constexpr int kW = 60, kH = 30;
    constexpr float kRadius = 6;
    for (bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "pressed" : "plain");
        UIButton* button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
        button->setFrame(CGRectMake(0, 0, kW, kH));
        button->setHighlighted(pressed);
        // Starts clear, so alpha alone shows whether the button painted a pixel.
        ControlCanvas canvas(kW, kH);
        canvas.draw(button);
        int checked = 0;
        for (int y = 0; y < kRadius; ++y)
            for (int x = 0; x < kRadius; ++x) {
                // From the pixel's centre to the centre of the corner's arc at (6, 6). Pixel (0,
                // 0) is 7.78 away, so outside; (2, 2) is 4.95 away, so inside; (1, 1) is 6.36
                // away, too near the curve to judge, and is skipped.
                const float dx = kRadius - (x + 0.5f), dy = kRadius - (y + 0.5f);
                const float d = std::sqrt(dx * dx + dy * dy);
                if (std::abs(d - kRadius) < 0.75f) continue;  // on the curve: partly covered
                const bool inside = d < kRadius;
                // The same pixel mirrored into all four corners, where its distance from the arc's
                // centre is the same. For x = 0 the mirrored column is 59.
                for (auto [px, py] : {std::pair{x, y}, {kW - 1 - x, y}, {x, kH - 1 - y}, {kW - 1 - x, kH - 1 - y}}) {
                    const int alpha = canvas.at(px, py)[3];
                    if (inside) EXPECT_GT(alpha, 240) << "a gap at " << px << "," << py;
                    else EXPECT_LT(alpha, 15) << "paint outside the curve at " << px << "," << py;
                    ++checked;
                }
            }
        // Guards against a loop that skips everything and passes. Of the 36 pixels in a corner 11
        // lie on the curve, which leaves 25, or 100 over the four corners.
        EXPECT_GT(checked, 80);
    }
}

}  // namespace
