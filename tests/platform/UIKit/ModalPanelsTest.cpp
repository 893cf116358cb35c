// Action sheets and popovers on the real window stack: numbering, scripted
// and tapped answers, delegates that go away, and the popover's placement,
// outside taps and device-only registration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "GL/GLDisplay.h"
#include "QuartzCore/CAAnimationClock.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIPopoverController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UIWindow.h"

namespace {

// Each callback becomes a word plus the button index, so one comparison of the list checks which
// callbacks ran, their order and the index each received.
struct SheetLog : UIActionSheetDelegate {
    std::vector<std::string> calls;
    void actionSheetClickedButtonAtIndex(UIActionSheet*, int i) override { calls.push_back("clicked " + std::to_string(i)); }
    void actionSheetWillDismissWithButtonIndex(UIActionSheet*, int i) override { calls.push_back("will " + std::to_string(i)); }
    void actionSheetDidDismissWithButtonIndex(UIActionSheet*, int i) override { calls.push_back("did " + std::to_string(i)); }
};

// Stands in for a delegate that can refuse: the answer to the should-dismiss question is whatever
// allow holds at that moment, so a test can flip it between taps.
struct PopoverLog : UIPopoverControllerDelegate {
    std::vector<std::string> calls;
    bool allow = true;
    bool popoverControllerShouldDismissPopover(UIPopoverController*) override {
        // Logged before the answer is given, so a refused dismissal leaves "should" with no "did"
        // after it.
        calls.push_back("should");
        return allow;
    }
    void popoverControllerDidDismissPopover(UIPopoverController*) override { calls.push_back("did"); }
};

// Time is manual here. Nothing animates or fires by itself; a test moves it with advance, sends
// touches with tap, and the 320 by 480 window makes the literal points in the tests meaningful.
class ModalPanelsTest : public testing::Test {
protected:
    void SetUp() override {
        CAAnimationClock::shared().step();
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeKeyWindow();
    }
    void TearDown() override {
        // One simulated second lets closing animations and queued run loop work finish while the
        // fixture's clock and window still exist.
        advance(1);
        // The scripted answers are static, so one left over would answer a sheet in a later test.
        UIActionSheet::clearScriptedAnswers();
        UIWindow::resignKeyWindow();
    }
    // Moves time in steps of 0.05 s, so animations and timers see intermediate moments rather than
    // one jump. The 1e-9 margin absorbs rounding: for 0.5, ten additions leave t a hair below 0.5,
    // and a plain comparison would run an eleventh step.
    void advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05) {
            clock.advance(0.05);
            // The order matters: time moves first, animations are then stepped to it, and the run
            // loop makes a single pass with a zero timeout, so it doesn't wait in real time.
            CAAnimationClock::shared().step();
            NSRunLoop::currentRunLoop()->runOnce(0);
        }
    }
    // Sends a down and an up at the same window point, 0.05 s apart, flushing each. It neither
    // steps the animation clock nor runs the run loop, so a test calls advance afterwards where a
    // sheet has to finish closing. Points in a view's own coordinates must be converted first.
    void tap(CGPoint p) {
        clock.advance(0.05);
        input.touchDown(finger, p, clock.now());
        input.flush();
        clock.advance(0.05);
        input.touchUp(finger, p, clock.now());
        input.flush();
    }

    NSManualMonotonicClock clock{9000.0};
    UIWindow* window = nullptr;
    UITouchInput input;
    // The down and the up carry the same identifier, which makes them one touch.
    const UITouchInput::FingerID finger{4, 1};
};

TEST_F(ModalPanelsTest, AnActionSheetNumbersDestructiveOthersCancelAndAnswersByScriptOrTap) {
    SheetLog log;
    UIActionSheet* sheet = UIActionSheet::sheetWithTitle("Report this player?", &log, "Cancel", "Yes, Report", {"A"});
    // The indices follow the order destructive, others, cancel, not the argument order: with one
    // other button that gives 0, 1 and 2.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Yes, Report");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "A");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Cancel");

    // The answer is queued before the sheet is shown. It is used up by that one showing, as the
    // count of zero below confirms, so the second showing waits for a finger.
    UIActionSheet::scriptAnswers({1});
    sheet->showInView(window);
    // The sheet is still up when showInView returns; the scripted answer takes effect only as
    // advance moves time.
    EXPECT_TRUE(sheet->isVisible());
    advance(0.5);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(UIActionSheet::scriptedAnswersLeft(), 0u);

    // A finger on the cancel button, after the slide up.
    log.calls.clear();
    sheet->showInView(window);
    advance(0.5);
    const CGRect cancel = sheet->buttonRect(2);
    EXPECT_GT(CGRectGetMinY(cancel), CGRectGetMaxY(sheet->buttonRect(1)));  // set apart, last
    EXPECT_LE(CGRectGetMaxY(cancel), 480);
    // buttonRect is in the sheet's coordinates, while tap wants window ones.
    tap(sheet->convertPointToWindow(CGPointMake(CGRectGetMidX(cancel), CGRectGetMidY(cancel))));
    advance(0.5);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"clicked 2", "will 2", "did 2"}));
}

TEST_F(ModalPanelsTest, ASheetOrPopoverWhoseDelegateIsGoneClosesWithoutCallingIt) {
    // Held by a unique_ptr so that the delegate can be destroyed while the sheet is still on
    // screen.
    auto sheetLog = std::make_unique<SheetLog>();
    UIActionSheet* sheet = UIActionSheet::sheetWithTitle("", sheetLog.get(), "Cancel", "", {"One", "Two"});
    sheet->showInView(window);
    sheetLog.reset();
    // The sheet was given a raw pointer, yet it reads back as null once the object is destroyed.
    // The button press below depends on that; a stale pointer would be called after its memory was
    // freed.
    EXPECT_EQ(sheet->delegate(), nullptr);
    EXPECT_TRUE(sheet->tapButtonAtIndex(0));
    advance(0.5);
    EXPECT_FALSE(sheet->isVisible());

    auto* content = NSCreate<UIViewController>();
    auto* popover = NSMakeAutoreleased<UIPopoverController>(
        [&](UIPopoverController* p) { return p->initWithContentViewController(content); });
    auto popLog = std::make_unique<PopoverLog>();
    popover->setDelegate(popLog.get());
    popover->setPopoverContentSize(CGSizeMake(100, 100));
    // Shown without animation, so the popover can be tapped straight away with no advance in
    // between.
    popover->presentPopoverFromRect(CGRectMake(10, 10, 20, 20), window, UIPopoverArrowDirectionAny, false);
    popLog.reset();
    // Far outside a 100 by 100 popover anchored near the top left corner. With no delegate left to
    // ask, the tap closes it.
    tap(CGPointMake(300, 460));
    EXPECT_FALSE(popover->isPopoverVisible());
}

TEST_F(ModalPanelsTest, APopoverPointsAtItsAnchorAndClosesOnATapOutside) {
    auto* content = NSCreate<UIViewController>();
    // The size comes from the content controller here, not from setPopoverContentSize; the width
    // of 200 checked below shows that it is used.
    content->setContentSizeForViewInPopover(CGSizeMake(200, 150));
    auto* popover = NSMakeAutoreleased<UIPopoverController>(
        [&](UIPopoverController* p) { return p->initWithContentViewController(content); });
    PopoverLog log;
    popover->setDelegate(&log);
    // Room below the anchor: the arrow points up at its bottom middle.
    popover->presentPopoverFromRect(CGRectMake(100, 50, 40, 20), window, UIPopoverArrowDirectionAny, false);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionUp);
    // The anchor spans x 100 to 140 and y 50 to 70, so the middle of its bottom edge is (120, 70).
    EXPECT_FLOAT_EQ(popover->arrowTip().x, 120);
    EXPECT_FLOAT_EQ(popover->arrowTip().y, 70);
    // A null target view converts to window coordinates, which makes the content comparable with
    // the arrow tip.
    const CGRect shownAt = content->view()->convertRectToView(content->view()->bounds(), nullptr);
    EXPECT_FLOAT_EQ(shownAt.size.width, 200);
    EXPECT_GT(shownAt.origin.y, 70);
    // No room below: it points down; only sideways permitted: it points left.
    popover->dismissPopoverAnimated(false);
    // The anchor ends at y 460, leaving 20 points beneath it for content 150 high. The popover
    // goes above instead, and its frame has to end by the anchor's top at 440, give or take a
    // point.
    popover->presentPopoverFromRect(CGRectMake(100, 440, 40, 20), window, UIPopoverArrowDirectionAny, false);
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionDown);
    EXPECT_LT(CGRectGetMaxY(popover->popoverFrame()), 441);
    popover->dismissPopoverAnimated(false);
    // The anchor is near the left edge, so the popover stands to its right and the arrow points
    // back at it.
    popover->presentPopoverFromRect(CGRectMake(10, 200, 20, 20), window, UIPopoverArrowDirectionLeft, false);
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionLeft);
    EXPECT_TRUE(log.calls.empty());  // closing from code tells the delegate nothing

    // A tap inside the content does not close it; outside, the delegate is asked.
    tap(content->view()->convertPointToWindow(CGPointMake(50, 50)));
    EXPECT_TRUE(popover->isPopoverVisible());
    log.allow = false;
    tap(CGPointMake(300, 20));
    EXPECT_TRUE(popover->isPopoverVisible());
    log.allow = true;
    tap(CGPointMake(300, 20));
    EXPECT_FALSE(popover->isPopoverVisible());
    // The tap inside adds nothing, the refused tap adds one "should", and the allowed tap adds
    // "should" and "did".
    EXPECT_EQ(log.calls, (std::vector<std::string>{"should", "should", "did"}));
    EXPECT_TRUE(UIPopoverController::visiblePopovers().empty());
}

TEST_F(ModalPanelsTest, APopoverFromABarItemAndItsNameOnlyOnTheLargeScreen) {
    Ref<UIViewController> root(NSCreate<UIViewController>());
    auto* nav = NSMakeAutoreleased<UINavigationController>(
        [&](UINavigationController* n) { return n->initWithRootViewController(root.get()); });
    window->addSubview(nav->view());
    UIBarButtonItem* item = UIBarButtonItem::systemItem(UIBarButtonSystemItemCompose, nullptr, nullptr);
    root->navigationItem()->setRightBarButtonItem(item);
    // A bar button item is not itself a view. The navigation bar supplies the view drawn for it,
    // whose rectangle gives the expected arrow position below.
    UIView* itemView = nav->navigationBar()->viewForBarButtonItem(item);
    ASSERT_NE(itemView, nullptr);
    auto* popover = NSMakeAutoreleased<UIPopoverController>(
        [&](UIPopoverController* p) { return p->initWithContentViewController(NSCreate<UIViewController>()); });
    popover->setPopoverContentSize(CGSizeMake(120, 120));
    popover->presentPopoverFromBarButtonItem(item, UIPopoverArrowDirectionAny, false);
    const CGRect anchor = itemView->convertRectToView(itemView->bounds(), nullptr);
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionUp);
    EXPECT_FLOAT_EQ(popover->arrowTip().x, CGRectGetMidX(anchor));
    EXPECT_FLOAT_EQ(popover->arrowTip().y, CGRectGetMaxY(anchor));
    popover->dismissPopoverAnimated(false);

    GLDisplay::shared().close();  // a profile is chosen before the display opens
    // The device profile is shared by the whole process, so the name is kept and selected again at
    // the end.
    const std::string before = UIDevice::profile().name;
    ASSERT_TRUE(UIDevice::selectProfile("iphone"));
    // Lookup by name depends on the selected profile: the class is compiled in throughout, but is
    // found only under the large-screen one.
    EXPECT_EQ(NSClassFromString("UIPopoverController"), nullptr);
    ASSERT_TRUE(UIDevice::selectProfile("ipad"));
    EXPECT_EQ(NSClassFromString("UIPopoverController"), UIPopoverController::staticClass());
    UIDevice::selectProfile(before);
}

// A control's target is called through a selector, so this logger is an NSObject with a registered
// class, unlike the plain delegate structs.
class SegmentLog : public NSObject {
    NS_CLASS(SegmentLog, NSObject)
    std::vector<long> changes;
    // The cast is unchecked and holds because only a segmented control is given this target. The
    // index is read during the action, which matters for momentary segments.
    void changed(NSObject* sender) { changes.push_back(static_cast<UISegmentedControl*>(sender)->selectedSegmentIndex()); }
};
// Ties the name "changed:" to the method; the sel("changed:") passed to addTarget relies on this
// entry.
NS_IMPLEMENT_CLASS(SegmentLog, NSObject, cls.method("changed:", &SegmentLog::changed);)

struct SearchLog : UISearchBarDelegate {
    std::vector<std::string> calls;
    void searchBarSearchButtonClicked(UISearchBar* bar) override { calls.push_back("search " + bar->text()); }
    void searchBarTextDidChange(UISearchBar*, const std::string& text) override { calls.push_back("text " + text); }
};

TEST_F(ModalPanelsTest, SegmentsSelectOnTouchAndMomentaryOnesLetGo) {
    auto* seg = NSMakeAutoreleased<UISegmentedControl>(
        [](UISegmentedControl* s) { return s->initWithItems({"Friends", "Global", "Near"}); });
    seg->setFrame(CGRectMake(10, 100, 300, 30));
    window->addSubview(seg);
    auto* log = NSCreate<SegmentLog>();
    seg->addTarget(log, sel("changed:"), UIControlEventValueChanged);
    EXPECT_EQ(seg->selectedSegmentIndex(), UISegmentedControlNoSegment);
    // Three segments share 300 points, so each is 100 wide: offset 150 falls in segment 1, 250 in
    // segment 2 and 20 in segment 0.
    tap(CGPointMake(10 + 150, 115));
    tap(CGPointMake(10 + 150, 115));  // the same again: no change, no action
    seg->setEnabled(false, 2);
    tap(CGPointMake(10 + 250, 115));  // disabled segment
    tap(CGPointMake(10 + 20, 115));
    // Four taps give two entries: the repeated tap and the one on the disabled segment send no
    // action.
    EXPECT_EQ(log->changes, (std::vector<long>{1, 0}));
    EXPECT_EQ(seg->selectedSegmentIndex(), 0);
    seg->setMomentary(true);
    log->changes.clear();
    tap(CGPointMake(10 + 150, 115));
    // The action still sees index 1, because the selection is let go only after the target has
    // been called; the next check finds no segment selected.
    EXPECT_EQ(log->changes, (std::vector<long>{1}));
    EXPECT_EQ(seg->selectedSegmentIndex(), UISegmentedControlNoSegment);
    seg->removeTarget(log, nullptr, UIControlEventAllEvents);

    SearchLog searchLog;
    auto* bar = NSMakeAutoreleased<UISearchBar>([](UISearchBar* b) { return b->initWithFrame(CGRectMake(0, 200, 320, 44)); });
    bar->setDelegate(&searchLog);
    window->addSubview(bar);
    // Lays the bar out at once, so the search button has its place before a point in it is
    // converted.
    bar->layoutIfNeeded();
    bar->setText("bird");
    UIButton* search = bar->searchButton();
    tap(search->convertPointToWindow(CGPointMake(5, 5)));
    // Setting the text from code also reaches the delegate, hence the "text" entry ahead of the
    // search.
    EXPECT_EQ(searchLog.calls, (std::vector<std::string>{"text bird", "search bird"}));
    // The bar is still in the window when the local searchLog goes out of scope, so the link is
    // cut first.
    bar->setDelegate(nullptr);
}

TEST_F(ModalPanelsTest, ASheetRisesFromTheBottomOfTheScreenAsHeld) {
    UIApplication* app = UIApplication::sharedApplication();
    // The application object outlives the test, so its orientation is put back after the loop.
    const int before = app->statusBarOrientation();
    struct Case {
        int orientation;
        const char* side;  // where the sheet's panel sits on the portrait screen
    } cases[] = {{UIInterfaceOrientationPortrait, "bottom"},
                 {UIInterfaceOrientationLandscapeRight, "left"},
                 {UIInterfaceOrientationLandscapeLeft, "right"}};
    for (const auto& c : cases) {
        app->setStatusBarOrientation(c.orientation, false);
        UIActionSheet* sheet = UIActionSheet::sheetWithTitle("", nullptr, "Cancel", "", {"One"});
        sheet->showInView(window);
        advance(0.5);
        // The sheet is turned inside a window that stays portrait. Converted to window
        // coordinates, a landscape panel's width runs along y: for "left" it starts at x 0 and is
        // 480 high.
        const CGRect panel = sheet->convertRectToView(sheet->panelRect(), nullptr);
        const std::string side = c.side;
        if (side == "bottom") {
            EXPECT_FLOAT_EQ(CGRectGetMaxY(panel), 480) << c.orientation;
        }
        if (side == "left") {
            EXPECT_FLOAT_EQ(CGRectGetMinX(panel), 0) << c.orientation;
        }
        if (side == "right") {
            EXPECT_FLOAT_EQ(CGRectGetMaxX(panel), 320) << c.orientation;
        }
        // The panel is as wide as the screen is long that way.
        EXPECT_FLOAT_EQ(side == "bottom" ? panel.size.width : panel.size.height, side == "bottom" ? 320 : 480);
        // Closed without animation so that the next orientation starts with no sheet on screen.
        sheet->dismissWithClickedButtonIndex(1, false);
    }
    app->setStatusBarOrientation(before, false);
}

TEST_F(ModalPanelsTest, OnTheLargeScreenASheetShowsInAPopoverWithoutItsCancelButton) {
    GLDisplay::shared().close();  // a profile is chosen before the display opens
    const std::string before = UIDevice::profile().name;
    ASSERT_TRUE(UIDevice::selectProfile("ipad"));
    // The fixture made the window 320 by 480; it has to grow to the newly selected screen before
    // positions are checked against it.
    window->setFrame(UIScreen::mainScreen()->bounds());
    const CGRect screen = window->bounds();
    SheetLog log;
    UIActionSheet* sheet = UIActionSheet::sheetWithTitle("Report this player?", &log, "Cancel", "Yes, Report", {"A"});

    // From a rectangle: an arrow at it, the numbering kept, the cancel button left out.
    sheet->showFromRect(CGRectMake(100, 50, 40, 20), window, false);
    ASSERT_NE(sheet->popover(), nullptr);
    EXPECT_TRUE(sheet->popover()->isPopoverVisible());
    EXPECT_EQ(sheet->popover()->popoverArrowDirection(), UIPopoverArrowDirectionUp);
    EXPECT_FLOAT_EQ(sheet->popover()->arrowTip().y, 70);
    // The hidden cancel button still counts: three buttons, cancel at index 2, but a null
    // rectangle because it isn't drawn. Delegates therefore see the same indices in both
    // presentations.
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_TRUE(CGRectIsNull(sheet->buttonRect(2)));
    EXPECT_LE(CGRectGetMaxY(sheet->buttonRect(1)), sheet->bounds().size.height);
    const CGRect other = sheet->buttonRect(1);
    tap(sheet->convertPointToWindow(CGPointMake(CGRectGetMidX(other), CGRectGetMidY(other))));
    advance(0.5);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(UIPopoverController::visiblePopovers().empty());

    // In a view: the middle of it, no arrow; a tap outside is the cancel button's.
    log.calls.clear();
    sheet->showInView(window);
    ASSERT_NE(sheet->popover(), nullptr);
    EXPECT_EQ(sheet->popover()->popoverArrowDirection(), UIPopoverArrowDirectionUnknown);
    const CGRect frame = sheet->popover()->popoverFrame();
    EXPECT_NEAR(CGRectGetMidX(frame), CGRectGetMidX(screen), 1);
    EXPECT_NEAR(CGRectGetMidY(frame), CGRectGetMidY(screen), 1);
    // A point 20 in from the bottom left corner, clear of a popover centred on the screen.
    tap(CGPointMake(20, screen.size.height - 20));
    advance(0.5);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"clicked 2", "will 2", "did 2"}));
    EXPECT_TRUE(UIPopoverController::visiblePopovers().empty());

    // A script may still name the hidden cancel button; without one, outside answers -1.
    log.calls.clear();
    UIActionSheet::scriptAnswers({2});
    sheet->showInView(window);
    advance(0.5);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"clicked 2", "will 2", "did 2"}));
    log.calls.clear();
    UIActionSheet* noCancel = UIActionSheet::sheetWithTitle("", &log, "", "Delete", {});
    noCancel->showInView(window);
    tap(CGPointMake(20, 20));
    advance(0.5);
    // With no cancel button the index is -1, and it still passes through all three callbacks, so a
    // delegate must not use it unchecked to look up a title.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"clicked -1", "will -1", "did -1"}));

    // A delegate gone while its sheet shows in a popover: closed without a call.
    auto gone = std::make_unique<SheetLog>();
    UIActionSheet* orphan = UIActionSheet::sheetWithTitle("", gone.get(), "Cancel", "", {"B"});
    orphan->showInView(window);
    gone.reset();
    tap(CGPointMake(20, 20));
    advance(0.5);
    EXPECT_FALSE(orphan->isVisible());

    // The rest runs under the profile the test started with, which must be one without popovers
    // for the checks below to hold.
    UIDevice::selectProfile(before);
    window->setFrame(UIScreen::mainScreen()->bounds());
    // A phone has no popovers: the same call slides the sheet up from the bottom.
    log.calls.clear();
    sheet->showFromRect(CGRectMake(100, 50, 40, 20), window, false);
    // The same sheet object was in a popover a moment ago, so the presentation is chosen at each
    // showing, not when the sheet is created.
    EXPECT_EQ(sheet->popover(), nullptr);
    advance(0.5);
    EXPECT_FALSE(CGRectIsNull(sheet->buttonRect(2)));
    EXPECT_FLOAT_EQ(CGRectGetMaxY(sheet->panelRect()), sheet->bounds().size.height);
    // Unlike a popover closed from code, a sheet dismissed this way does tell its delegate, and
    // without animation all three calls arrive with no advance.
    sheet->dismissWithClickedButtonIndex(2, false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"clicked 2", "will 2", "did 2"}));
}

}  // namespace
