// View controllers and navigation stacks on the manual clock: loading,
// memory warnings, the appearance callbacks and their order, the slide's
// timing, queued pushes, pops during a push and modal presentation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSNotificationCenter.h"
#include "QuartzCore/CAAnimationClock.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"

namespace {

// Points at the running test's log, and is null between tests so that note() drops the entry. A
// screen is autoreleased and may outlive its test; with the pointer cleared, a late callback
// cannot write into a vector that is gone.
std::vector<std::string>* g_log = nullptr;

void note(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

// Writes each callback it receives to the shared log as "name.event", so one vector shows the
// order across several screens. The appearance overrides only log and do not call the base class.
class Screen : public UIViewController {
    NS_CLASS(Screen, UIViewController)
    std::string name;
    // When true, the base class never hears of the memory warning. The base handler is what drops
    // an off-screen view, so skipping it is how a screen refuses to unload.
    bool keepView = false;
    int loads = 0, unloads = 0;
    // The title equals the name, which lets the tests compare bar titles and back button titles
    // with the string given to make().
    bool initWithName(const std::string& n) {
        name = n;
        setTitle(n);
        return init();
    }
    // Returns an autoreleased screen, so the tests never release one themselves.
    static Screen* make(const std::string& n) {
        return NSMakeAutoreleased<Screen>([&](Screen* s) { return s->initWithName(n); });
    }
    void viewDidLoad() override {
        ++loads;
        note(name + ".load");
    }
    void viewDidUnload() override {
        ++unloads;
        note(name + ".unload");
    }
    void didReceiveMemoryWarning() override {
        if (!keepView) UIViewController::didReceiveMemoryWarning();
    }
    void viewWillAppear(bool) override { note(name + ".willAppear"); }
    void viewDidAppear(bool) override { note(name + ".didAppear"); }
    void viewWillDisappear(bool) override { note(name + ".willDisappear"); }
    void viewDidDisappear(bool) override { note(name + ".didDisappear"); }
};
NS_IMPLEMENT_CLASS(Screen, UIViewController)

struct NavLog : UINavigationControllerDelegate {
    // The cast holds because every controller pushed in these tests is a Screen. Pushing another
    // type with this delegate set would make the cast invalid.
    void navigationControllerWillShowViewController(UINavigationController*, UIViewController* c, bool) override {
        note("delegate.willShow " + static_cast<Screen*>(c)->name);
    }
    void navigationControllerDidShowViewController(UINavigationController*, UIViewController* c, bool) override {
        note("delegate.didShow " + static_cast<Screen*>(c)->name);
    }
};

// Gives each test a fresh key window, an empty log and a hand-moved clock, so the end of a slide
// falls on a known step and not on real time.
class ViewControllerTest : public testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        // The clock member is built before SetUp runs, so this step brings the shared animation
        // clock up to the manual time before a test starts its first slide.
        CAAnimationClock::shared().step();
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeKeyWindow();
    }
    void TearDown() override {
        // Let every slide end before the next test.
        advance(1);
        // Must come after the advance above: slides that end there still send callbacks, and those
        // go to a log that is still alive. The log itself is destroyed with the fixture, after
        // this method.
        g_log = nullptr;
        UIWindow::resignKeyWindow();
    }
    // Moves time in frames of 0.05 s and steps the animations after each one, so ends and queued
    // work happen in order as they would on screen. advance(0.3) runs six steps. Time is rounded
    // up to whole steps: 0.12 would move the clock by 0.15. The 1e-9 keeps a rounding error in the
    // summed t from adding an extra step.
    void advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05) {
            clock.advance(0.05);
            CAAnimationClock::shared().step();
        }
    }
    // A navigation controller on screen, its appearance sent as a container would.
    UINavigationController* showNavigation(Screen* root) {
        auto* nav = NSMakeAutoreleased<UINavigationController>(
            [&](UINavigationController* n) { return n->initWithRootViewController(root); });
        // Set before the appearance calls, so the delegate is in place for whatever the controller
        // reports from then on.
        nav->setDelegate(&delegate);
        // Adding a view by hand sends no appearance callback, so the helper makes both calls
        // itself, one on each side of addSubview as a container would.
        nav->viewWillAppear(false);
        window->addSubview(nav->view());
        nav->viewDidAppear(false);
        // Drops the root's own load and appearance entries. The lists checked in the tests
        // therefore start with the first push or pop after this call.
        log.clear();
        return nav;
    }

    NSManualMonotonicClock clock{5000.0};
    UIWindow* window = nullptr;
    std::vector<std::string> log;
    NavLog delegate;
};

TEST_F(ViewControllerTest, TheViewLoadsOnFirstUseAndAnOffScreenViewUnloadsOnAMemoryWarning) {
    Screen* a = Screen::make("a");
    Screen* b = Screen::make("b");
    b->keepView = true;
    // Asking whether the view is loaded must not load it; the first call to view() does that.
    EXPECT_FALSE(a->isViewLoaded());
    UIView* view = a->view();
    ASSERT_NE(view, nullptr);
    // A second access hands back the same view and leaves the load count at one.
    EXPECT_EQ(a->view(), view);
    EXPECT_EQ(a->loads, 1);
    EXPECT_EQ(view->viewController(), a);
    // Loads b's view without putting it in the window. It would be dropped by the first warning if
    // keepView did not stop the base handler.
    b->view();

    // On screen: kept. Off screen: dropped, unless the screen refuses.
    window->addSubview(view);
    // a's view is in the window at this point, so the warning leaves it alone. The log at the end
    // confirms it, with a single "a.unload" that comes from the second warning.
    UIApplication::sharedApplication()->receiveMemoryWarning();
    EXPECT_TRUE(a->isViewLoaded());
    view->removeFromSuperview();
    UIApplication::sharedApplication()->receiveMemoryWarning();
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_EQ(a->unloads, 1);
    EXPECT_TRUE(b->isViewLoaded());
    EXPECT_EQ(b->unloads, 0);
    // The next access loads it again.
    ASSERT_NE(a->view(), nullptr);
    EXPECT_EQ(a->loads, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a.load", "b.load", "a.unload", "a.load"}));
}

// Appearance callbacks come from the controllers that present or push a screen, not from the view
// tree. Adding, removing and adding again leaves only the load in the log, which is why
// showNavigation() sends its own.
TEST_F(ViewControllerTest, AViewAddedByHandHearsNoAppearanceCallback) {
    Screen* a = Screen::make("a");
    window->addSubview(a->view());
    a->view()->removeFromSuperview();
    window->addSubview(a->view());
    EXPECT_EQ(log, (std::vector<std::string>{"a.load"}));
}

TEST_F(ViewControllerTest, PushAndPopSendTheCallbacksInOrderAndDidShowAfterTheSlide) {
    Screen* root = Screen::make("root");
    UINavigationController* nav = showNavigation(root);
    Screen* next = Screen::make("next");
    // The push itself loads the new view and sends the "will" callbacks at once: the old screen
    // first, then the new one, then the delegate. The "did" half waits for the slide to end.
    nav->pushViewController(next, true);
    EXPECT_EQ(log, (std::vector<std::string>{"next.load", "root.willDisappear", "next.willAppear",
                                              "delegate.willShow next"}));
    // The links to the navigation controller are already set while the slide runs, so a screen can
    // use them from its first callbacks on.
    EXPECT_EQ(next->navigationController(), nav);
    EXPECT_EQ(next->parentViewController(), nav);
    EXPECT_TRUE(nav->isTransitioning());
    // The slide takes 0.35 s: nothing more at 0.3 s.
    advance(0.3);
    EXPECT_EQ(log.size(), 4u);
    // stateAt() gives the animated value, while the frame would give the final one. The position
    // is the layer's centre, 160 at rest in a 320 wide window, so a value under 320 means the left
    // edge has come in past 160.
    EXPECT_LT(next->view()->layer()->stateAt(CAAnimationClock::shared().frameTime()).position.x, 320.0f);
    // Brings the total to 0.4 s, past the 0.35 s end of the slide, so the three remaining
    // callbacks arrive in this call.
    advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"next.load", "root.willDisappear", "next.willAppear",
                                              "delegate.willShow next", "root.didDisappear", "next.didAppear",
                                              "delegate.didShow next"}));
    EXPECT_FALSE(nav->isTransitioning());
    // The covered screen's view leaves the tree when the slide is over. It is still on the stack,
    // and being off screen is what lets a memory warning unload it later.
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(next->view()->superview(), nav->view());
    EXPECT_FLOAT_EQ(next->view()->frame().origin.y, UINavigationBar::kHeight);
    // The bar shows the new title and a back button named after the screen below.
    EXPECT_EQ(nav->navigationBar()->topItem()->title(), "next");
    ASSERT_NE(nav->navigationBar()->backButton(), nullptr);
    EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "root");

    // The back button pops.
    log.clear();
    // Goes through the button's own touch event, so the wiring from button to bar to navigation
    // controller is tested and not just the pop method.
    nav->navigationBar()->backButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(log, (std::vector<std::string>{"next.willDisappear", "root.willAppear", "delegate.willShow root"}));
    advance(0.4);
    EXPECT_EQ(log, (std::vector<std::string>{"next.willDisappear", "root.willAppear", "delegate.willShow root",
                                              "next.didDisappear", "root.didAppear", "delegate.didShow root"}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<UIViewController*>{root}));
    // A popped screen loses its parent link, and the bar drops its item along with it, so the two
    // stacks stay the same length.
    EXPECT_EQ(next->parentViewController(), nullptr);
    EXPECT_EQ(nav->navigationBar()->items().size(), 1u);
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // never below the root
}

TEST_F(ViewControllerTest, PopToAControllerAnswersThePoppedOnesAndOffScreenViewsUnload) {
    Screen* root = Screen::make("root");
    UINavigationController* nav = showNavigation(root);
    Screen* b = Screen::make("b");
    Screen* c = Screen::make("c");
    Screen* d = Screen::make("d");
    // Pushes without animation finish inside the call, so all three go onto the stack in turn with
    // no need to advance the clock or wait in the queue.
    for (Screen* s : {b, c, d}) nav->pushViewController(s, false);
    EXPECT_EQ(nav->viewControllers().size(), 4u);
    // Off-screen views go on a memory warning; the one showing stays.
    log.clear();
    UIApplication::sharedApplication()->receiveMemoryWarning();
    // Unloading goes through root, b and c, the covered screens from the bottom up. Only d's view
    // is in the window, so d is missing from the list.
    EXPECT_EQ(log, (std::vector<std::string>{"root.unload", "b.unload", "c.unload"}));
    EXPECT_TRUE(d->isViewLoaded());

    log.clear();
    // The answer holds the popped controllers in stack order, lowest first: from root, b, c, d a
    // pop to b gives c and then d.
    NSArray* popped = nav->popToViewController(b, true);
    ASSERT_EQ(popped->count(), 2u);
    EXPECT_EQ(popped->objectAtIndex(0), c);
    EXPECT_EQ(popped->objectAtIndex(1), d);
    advance(0.4);
    // Only the screens that show hear of it; b loads again first.
    EXPECT_EQ(log, (std::vector<std::string>{"b.load", "d.willDisappear", "b.willAppear", "delegate.willShow b",
                                              "d.didDisappear", "b.didAppear", "delegate.didShow b"}));
    EXPECT_EQ(nav->topViewController(), b);
    // The stack is root and b here, so one controller is popped. Asking again at the root answers
    // an empty array, not null, and callers can take its count without a check.
    EXPECT_EQ(nav->popToRootViewControllerAnimated(false)->count(), 1u);
    EXPECT_EQ(nav->popToRootViewControllerAnimated(false)->count(), 0u);
}

TEST_F(ViewControllerTest, APushDuringASlideWaitsAndAPopDuringItsOwnPushEndsCleanly) {
    Screen* root = Screen::make("root");
    UINavigationController* nav = showNavigation(root);
    Screen* b = Screen::make("b");
    Screen* c = Screen::make("c");
    nav->pushViewController(b, true);
    nav->pushViewController(c, true);
    // While b slides in, c is only queued: it is not on the stack, and topViewController() still
    // answers b.
    EXPECT_EQ(nav->queuedPushCount(), 1u);
    EXPECT_EQ(nav->topViewController(), b);
    // The first slide ends at 0.35 s and the queued push starts its own from there. The second
    // wait of 0.4 s below lets that one end too.
    advance(0.4);
    EXPECT_EQ(nav->topViewController(), c);  // the queued push runs after the first slide
    advance(0.4);
    EXPECT_EQ(nav->viewControllers(), (std::vector<UIViewController*>{root, b, c}));
    EXPECT_EQ(log.back(), "delegate.didShow c");

    // Popped while its own push slides in: the push ends at once, then the pop runs.
    Screen* d = Screen::make("d");
    nav->pushViewController(d, true);
    advance(0.1);
    log.clear();
    EXPECT_EQ(nav->popViewControllerAnimated(true), d);
    // The first three entries finish d's push, as if its slide had run to the end. Only then does
    // the pop send its own "will" callbacks. Each screen thus sees a complete pair: d.didAppear
    // always comes before d.willDisappear.
    EXPECT_EQ(log, (std::vector<std::string>{"c.didDisappear", "d.didAppear", "delegate.didShow d",
                                              "d.willDisappear", "c.willAppear", "delegate.willShow c"}));
    // Long enough to pass two moments: the cut push would have ended 0.25 s from here (0.35 less
    // the 0.1 already run), and the pop ends after 0.35 s. The counts below would show 2 if the
    // first moment still reported.
    advance(0.5);
    EXPECT_EQ(log.back(), "delegate.didShow c");
    EXPECT_EQ(nav->topViewController(), c);
    EXPECT_EQ(d->view()->superview(), nullptr);
    EXPECT_EQ(c->view()->superview(), nav->view());
    // The stale end of the cut slide reported nothing twice.
    EXPECT_EQ(std::count(log.begin(), log.end(), "delegate.didShow d"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "d.didAppear"), 1);
}

TEST_F(ViewControllerTest, AModalScreenSlidesUpAndBackWithTheAppearanceCallbacks) {
    Screen* base = Screen::make("base");
    window->addSubview(base->view());
    Screen* modal = Screen::make("modal");
    base->presentModalViewController(modal, true);
    EXPECT_EQ(base->modalViewController(), modal);
    EXPECT_EQ(modal->parentViewController(), base);
    // Nothing here goes to a navigation delegate, and both "will" callbacks come before the slide
    // has moved. The "did" pair follows when it ends.
    EXPECT_EQ(log, (std::vector<std::string>{"base.load", "modal.load", "base.willDisappear", "modal.willAppear"}));
    // Starts one screen down and slides up.
    const float startY = modal->view()->layer()->stateAt(CAAnimationClock::shared().frameTime()).position.y;
    EXPECT_GT(startY, 480.0f);
    advance(0.4);
    EXPECT_EQ(log.back(), "modal.didAppear");
    EXPECT_FLOAT_EQ(modal->view()->frame().origin.y, 0);
    log.clear();
    modal->dismissModalViewControllerAnimated(true);  // the presented one asks its presenter
    advance(0.4);
    EXPECT_EQ(log, (std::vector<std::string>{"modal.willDisappear", "base.willAppear", "modal.didDisappear",
                                              "base.didAppear"}));
    EXPECT_EQ(base->modalViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
}

TEST_F(ViewControllerTest, AModalScreenIsUprightForThePlayerHoldingTheDeviceSideways) {
    UIApplication* app = UIApplication::sharedApplication();
    // The application object is shared by all tests, so the orientation found here is put back at
    // the end.
    const int before = app->statusBarOrientation();
    // The window stays 320 by 480 whichever way the device is held; the modal view is turned
    // inside it. For LandscapeRight its top-left corner lands on the window's top right, (320, 0),
    // and for LandscapeLeft on the bottom left, (0, 480).
    struct Case {
        int orientation;
        CGPoint topLeftOnWindow;  // where the screen's own top-left corner lands
    };
    for (const Case& c : {Case{UIInterfaceOrientationLandscapeRight, CGPointMake(320, 0)},
                          Case{UIInterfaceOrientationLandscapeLeft, CGPointMake(0, 480)},
                          Case{UIInterfaceOrientationPortrait, CGPointMake(0, 0)}}) {
        SCOPED_TRACE(c.orientation);
        app->setStatusBarOrientation(c.orientation, false);
        Screen* base = Screen::make("base");
        window->addSubview(base->view());
        Screen* modal = Screen::make("modal");
        base->presentModalViewController(modal, true);
        // The slide must be over before the corner is measured.
        advance(0.4);
        const bool sideways = c.orientation != UIInterfaceOrientationPortrait;
        // The bounds are in the view's own turned space, so sideways they read 480 by 320. The
        // frame would be measured in the window and would not show the swap.
        EXPECT_EQ(modal->view()->bounds().size.width, sideways ? 480 : 320);
        EXPECT_EQ(modal->view()->bounds().size.height, sideways ? 320 : 480);
        // Converting (0, 0) takes the turn into account. Bounds alone could not tell the two
        // landscape sides apart, since both give 480 by 320.
        const CGPoint corner = modal->view()->convertPointToView(CGPointMake(0, 0), window);
        EXPECT_NEAR(corner.x, c.topLeftOnWindow.x, 0.01);
        EXPECT_NEAR(corner.y, c.topLeftOnWindow.y, 0.01);
        // Dismissed without animation so that no slide runs on into the next orientation.
        base->dismissModalViewControllerAnimated(false);
        base->view()->removeFromSuperview();
    }
    app->setStatusBarOrientation(before, false);
}

TEST_F(ViewControllerTest, DismissingFromBelowTakesTheWholeChainAboveOffScreen) {
    // Both ways of dismissing must give the same callbacks and leave the same state; only the
    // timing differs.
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        Screen* base = Screen::make("base");
        window->addSubview(base->view());
        Screen* a = Screen::make("a");
        Screen* b = Screen::make("b");
        base->presentModalViewController(a, true);
        advance(0.4);
        a->presentModalViewController(b, true);
        advance(0.4);
        log.clear();
        // base presented a, and a presented b. Calling dismiss on base, the lowest, has to take
        // down both a and b in one go.
        base->dismissModalViewControllerAnimated(animated);
        advance(0.4);
        // Only the top one is seen leaving; the one under it was covered all along.
        EXPECT_EQ(log, (std::vector<std::string>{"b.willDisappear", "base.willAppear", "b.didDisappear",
                                                  "base.didAppear"}));
        // The last subview is the one in front, so this shows that nothing of the chain is left
        // over base.
        EXPECT_EQ(window->subviews().back(), base->view());
        EXPECT_EQ(a->view()->superview(), nullptr);
        EXPECT_EQ(b->view()->superview(), nullptr);
        // Every link is checked in both directions. One left behind, such as b still naming a as
        // its parent, would get in the way when b is presented again below.
        EXPECT_EQ(base->modalViewController(), nullptr);
        EXPECT_EQ(a->modalViewController(), nullptr);
        EXPECT_EQ(b->parentViewController(), nullptr);
        EXPECT_EQ(a->parentViewController(), nullptr);
        // The chain can be built again from the bottom.
        base->presentModalViewController(b, false);
        // b was last presented by a and is now presented by base directly, which shows that it
        // kept nothing from the old chain.
        EXPECT_EQ(base->modalViewController(), b);
        base->dismissModalViewControllerAnimated(false);
        base->view()->removeFromSuperview();
    }
}

TEST_F(ViewControllerTest, EditingAndTheNavigationItemFollowTheController) {
    Screen* a = Screen::make("a");
    UIBarButtonItem* edit = a->editButtonItem();
    EXPECT_EQ(edit->title(), "Edit");
    // Sending the item's action toggles editing, and the item's title follows the state: "Edit"
    // when off, "Done" when on.
    edit->sendAction();
    EXPECT_TRUE(a->isEditing());
    EXPECT_EQ(edit->title(), "Done");
    a->setTitle("renamed");
    EXPECT_EQ(a->navigationItem()->title(), "renamed");

    // A bar used on its own asks its delegate before popping.
    struct Refuser : UINavigationBarDelegate {
        int asked = 0;
        // Refuses the first time and agrees after that: asked becomes 1, and 1 > 1 is false; then
        // 2, and 2 > 1 is true. One delegate thus covers both answers.
        bool navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) override { return ++asked > 1; }
    } refuser;
    auto* bar = NSMakeAutoreleased<UINavigationBar>([](UINavigationBar* b) { return b->initWithFrame(CGRectMake(0, 0, 320, 44)); });
    bar->setDelegate(&refuser);
    bar->pushNavigationItem(UINavigationItem::itemWithTitle("one"), false);
    bar->pushNavigationItem(UINavigationItem::itemWithTitle("two"), false);
    EXPECT_EQ(bar->backButton()->currentTitle(), "one");
    // Refused, so "two" stays on top. The second tap is allowed and leaves "one", which has
    // nothing below it and so has no back button.
    bar->backButtonTapped();
    EXPECT_EQ(bar->topItem()->title(), "two");
    bar->backButtonTapped();
    EXPECT_EQ(bar->topItem()->title(), "one");
    EXPECT_EQ(bar->backButton(), nullptr);
    EXPECT_EQ(refuser.asked, 2);
    // The delegate is a local of this test, while the autoreleased bar may live on after it.
    // Clearing the pointer keeps the bar from calling an object that is gone.
    bar->setDelegate(nullptr);
}

// Keeps what each action passed as its sender, so a test can tell whether the bar item or its
// button was handed over.
class ItemTarget : public NSObject {
    NS_CLASS(ItemTarget, NSObject)
    std::vector<NSObject*> senders;
    void pressed(NSObject* sender) { senders.push_back(sender); }
};
// Registers the method under the name "pressed:", the same one the test gives to sel(). The two
// strings must match for the action to arrive here.
NS_IMPLEMENT_CLASS(ItemTarget, NSObject, cls.method("pressed:", &ItemTarget::pressed);)

TEST_F(ViewControllerTest, BarItemsHidingTheBarAndTheBackButton) {
    Screen* root = Screen::make("root");
    UINavigationController* nav = showNavigation(root);
    Screen* next = Screen::make("next");
    nav->pushViewController(next, false);
    UINavigationBar* bar = nav->navigationBar();

    // System items: titled ones carry their word, the others a picture.
    struct Case {
        UIBarButtonSystemItem item;
        const char* title;
        bool picture;
    } cases[] = {{UIBarButtonSystemItemDone, "Done", false},   {UIBarButtonSystemItemCancel, "Cancel", false},
                 {UIBarButtonSystemItemEdit, "Edit", false},   {UIBarButtonSystemItemAdd, "", true},
                 {UIBarButtonSystemItemCompose, "", true},     {UIBarButtonSystemItemRefresh, "", true}};
    auto* target = NSCreate<ItemTarget>();
    for (const auto& c : cases) {
        UIBarButtonItem* item = UIBarButtonItem::systemItem(c.item, target, sel("pressed:"));
        EXPECT_EQ(item->title(), c.title);
        // next is already showing, so the bar has to pick up the new item at once; there is no
        // push or pop to refresh it.
        next->navigationItem()->setRightBarButtonItem(item);
        ASSERT_NE(bar->rightButton(), nullptr) << c.item;
        EXPECT_EQ(bar->rightButton()->currentTitle(), c.title);
        EXPECT_EQ(bar->rightButton()->currentImage() != nullptr, c.picture) << c.item;
        // The touch goes to the button in the bar, yet the target must receive the bar item. This
        // also shows that each replaced item leaves a working button behind.
        bar->rightButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_FALSE(target->senders.empty());
        EXPECT_EQ(target->senders.back(), item);  // the item is the sender
    }
    // A disabled item's button takes no touches; enabling it again rebuilds the button.
    UIBarButtonItem* item = UIBarButtonItem::titled("Send", UIBarButtonItemStyleDone, target, sel("pressed:"));
    next->navigationItem()->setRightBarButtonItem(item);
    // Changed after the item was placed in the bar, so the bar must follow changes to an item it
    // already shows. The same goes for the new title below.
    item->setEnabled(false);
    EXPECT_FALSE(bar->rightButton()->isEnabled());
    item->setTitle("Post");
    EXPECT_EQ(bar->rightButton()->currentTitle(), "Post");
    // A custom view stands in the bar as it is.
    UIView* custom = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 60, 30)); });
    next->navigationItem()->setLeftBarButtonItem(NSMakeAutoreleased<UIBarButtonItem>(
        [&](UIBarButtonItem* i) { return i->initWithCustomView(custom); }));
    EXPECT_EQ(custom->superview(), bar);
    EXPECT_EQ(bar->backButton(), nullptr);  // a left item replaces the back button
    // Taking the left item away brings the back button back, so it was only displaced and the
    // stack below it did not change.
    next->navigationItem()->setLeftBarButtonItem(nullptr);
    ASSERT_NE(bar->backButton(), nullptr);
    next->navigationItem()->setHidesBackButton(true, true);
    EXPECT_EQ(bar->backButton(), nullptr);
    next->navigationItem()->setHidesBackButton(false, false);
    ASSERT_NE(bar->backButton(), nullptr);

    // Hiding the bar gives its room to the screen.
    EXPECT_FLOAT_EQ(next->view()->frame().origin.y, UINavigationBar::kHeight);
    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FLOAT_EQ(next->view()->frame().origin.y, 0);
    EXPECT_FLOAT_EQ(next->view()->frame().size.height, 480);
    // Shown again with animation, but the clock is not advanced: the frame and the hidden flag
    // already hold their final values when the call returns.
    nav->setNavigationBarHidden(false, true);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FLOAT_EQ(next->view()->frame().origin.y, UINavigationBar::kHeight);
    item->setTarget(nullptr);
}

// The back button names the screen below while the name fits in the
// widest back button; a longer name reads "Back", never running past it.
TEST_F(ViewControllerTest, ABackTitleTooLongForTheButtonReadsBack) {
    const struct {
        const char* below;
        const char* shown;
    } cases[] = {{"Scores", "Scores"}, {"Distance: very easy cave", "Back"}, {"Mira's Profile and friends", "Back"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.below);
        UINavigationController* nav = showNavigation(Screen::make(c.below));
        nav->pushViewController(Screen::make("next"), false);
        UIButton* back = nav->navigationBar()->backButton();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->currentTitle(), c.shown);
        // A width of 400 is more than the whole 320 bar, so this measures the full text with
        // nothing cut off. The title has to leave at least 8 points of the button's width free.
        const CGSize text = back->titleLabel()->sizeThatFits(CGSizeMake(400, 30));
        EXPECT_LE(text.width, back->frame().size.width - 8);
        // Takes this controller off the window so that the next case starts without it.
        nav->view()->removeFromSuperview();
    }
}

// A tinted bar's back button and plain buttons take the tint's colour from the
// platform's art (its shape and shading kept); an untinted bar keeps the art's blue.
TEST(UINavigationBarTint, TheButtonsFollowTheBarsTint) {
    // The main bundle path is global to the process, so it is saved here and put back at the end
    // for the tests that follow.
    const std::string saved = NSBundle::mainBundle()->bundlePath();
    NSBundle::setMainBundlePath(std::string(BIRD_SOURCE_DIR) + "/resources");
    // Checks that the art can be found at the new path, since the rest of the test measures its
    // pixels.
    ASSERT_NE(UIImage::imageNamed("UIBarBackButton.png"), nullptr);
    // The average colour of a button's opaque art.
    auto colour = [](UIButton* b, float rgb[3]) {
        UIImage* art = b ? b->currentBackgroundImage() : nullptr;
        ASSERT_NE(art, nullptr);
        CGImageRef image = art->CGImage();
        double sum[3] = {0, 0, 0};
        size_t n = 0;
        for (size_t i = 0; i < image->width() * image->height(); ++i) {
            const uint8_t* p = image->pixels() + i * 4;
            // Skips see-through and half-covered pixels, such as those at rounded corners, which
            // would pull the average away from the button's own colour.
            if (p[3] < 250) continue;
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++n;
        }
        // Demands enough solid pixels for a meaningful average, and rules out a division by zero
        // below.
        ASSERT_GT(n, 50u);
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<float>(sum[c] / n / 255);
    };
    struct Case {
        const char* name;
        UIColor* tint;
        float expect[3];  // the tint's colour, or the art's own blue for none
    };
    const Case cases[] = {{"teal", UIColor::colorWithRed(0.1f, 0.45f, 0.42f, 1), {0.1f, 0.45f, 0.42f}},
                          {"grey", UIColor::colorWithWhite(0.5f, 1), {0.5f, 0.5f, 0.5f}},
                          {"red", UIColor::colorWithRed(0.6f, 0.12f, 0.1f, 1), {0.6f, 0.12f, 0.1f}},
                          {"none", nullptr, {0.39f, 0.49f, 0.62f}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* bar = NSMakeAutoreleased<UINavigationBar>([](UINavigationBar* b) { return b->initWithFrame(CGRectMake(0, 0, 320, 44)); });
        // The style is black in every case, also the one without a tint, so that last case shows
        // that the style alone does not recolour the buttons.
        bar->setBarStyle(UIBarStyleBlack);
        bar->setTintColor(k.tint);
        bar->pushNavigationItem(NSMakeAutoreleased<UINavigationItem>([](UINavigationItem* i) { return i->initWithTitle("one"); }), false);
        UINavigationItem* top = NSMakeAutoreleased<UINavigationItem>([](UINavigationItem* i) { return i->initWithTitle("two"); });
        top->setRightBarButtonItem(NSMakeAutoreleased<UIBarButtonItem>(
            [](UIBarButtonItem* b) { return b->initWithTitle("Edit", UIBarButtonItemStyleBordered, nullptr, nullptr); }));
        // Two items are needed: the second one carries the right button, and the first one below
        // it gives the bar its back button.
        bar->pushNavigationItem(top, false);
        for (UIButton* button : {bar->backButton(), bar->rightButton()}) {
            float rgb[3];
            colour(button, rgb);
            // The art's shading stays in the picture, so the average only comes near the tint.
            // 0.09 allows about 23 steps out of 255 for each channel.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], k.expect[c], 0.09f) << "channel " << c;
        }
    }
    NSBundle::setMainBundlePath(saved);
}

}  // namespace
