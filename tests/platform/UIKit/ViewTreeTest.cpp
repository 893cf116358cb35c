// The view tree without GL: a turned container inside the portrait window
// (the dashboard's model), autoresizing, subview order and its hooks, the
// responder chain and the first responder, the status bar's state, and bad
// input that must not crash.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace {

// Builds any view class through its initWithFrame and hands it back autoreleased, so the tests
// hold plain pointers and release nothing themselves. V defaults to UIView, so only subclasses
// have to be named at the call.
template <class V = UIView>
V* makeTreeView(CGRect frame) {
    return NSMakeAutoreleased<V>([&](V* x) { return x->initWithFrame(frame); });
}

// Writes down the hooks the tree calls on it.
class HookLog : public UIView {
    NS_CLASS(HookLog, UIView)
    std::vector<std::string> log;
    // A null argument means the view is leaving the tree. A move straight from one parent to
    // another passes the new parent, so it is logged as a second "will move" with no "will leave"
    // between.
    void willMoveToSuperview(UIView* s) override { log.push_back(s ? "will move" : "will leave"); }
    // Takes no argument, so the outcome is read from superview(), which by this time already holds
    // the new parent or null.
    void didMoveToSuperview() override { log.push_back(superview() ? "did move" : "did leave"); }
    // The tag identifies the subview in the log, so a test has to set the tag before it adds the
    // view.
    void didAddSubview(UIView* v) override { log.push_back("added " + std::to_string(v->tag())); }
    void willRemoveSubview(UIView* v) override { log.push_back("removing " + std::to_string(v->tag())); }
};
NS_IMPLEMENT_CLASS(HookLog, UIView)

// Takes the first responder role, and counts touches that reach it.
class Responder : public UIView {
    NS_CLASS(Responder, UIView)
    bool canBecome = true;
    // Both flags are changed in the middle of a test, so one instance can first accept the role
    // and later refuse to take it or give it up.
    bool canResign = true;
    int began = 0, ended = 0;
    bool canBecomeFirstResponder() const override { return canBecome; }
    bool canResignFirstResponder() const override { return canResign; }
    void touchesBegan(UITouchSet* t, UIEvent* e) override {
        ++began;
        // The base implementation passes the touch up the responder chain. Without this call the
        // controller above the view would never count it.
        UIView::touchesBegan(t, e);
    }
    void touchesEnded(UITouchSet* t, UIEvent* e) override {
        ++ended;
        UIView::touchesEnded(t, e);
    }
};
NS_IMPLEMENT_CLASS(Responder, UIView)

// Removes itself from the tree as soon as its touch begins.
class Vanishing : public UIView {
    NS_CLASS(Vanishing, UIView)
    int ended = 0;
    // Does not call the base class, so the touch stops here, and the view has left the tree before
    // its handler returns.
    void touchesBegan(UITouchSet*, UIEvent*) override { removeFromSuperview(); }
    void touchesEnded(UITouchSet*, UIEvent*) override { ++ended; }
};
NS_IMPLEMENT_CLASS(Vanishing, UIView)

class Controller : public UIViewController {
    NS_CLASS(Controller, UIViewController)
    int began = 0;
    void touchesBegan(UITouchSet* t, UIEvent* e) override {
        // Counts touches that views below did not keep: the controller follows its view in the
        // responder chain.
        ++began;
        UIViewController::touchesBegan(t, e);
    }
};
NS_IMPLEMENT_CLASS(Controller, UIViewController)

void expectPointNear(CGPoint got, CGPoint want, const char* what) {
    // Turned coordinates go through float trigonometry or matrix arithmetic and back, so the
    // points are compared within a tolerance and not for equality.
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
}

TEST(ViewTree, AQuarterTurnedContainerHitsAndConvertsEveryCorner) {
    UIWindow* window = makeTreeView<UIWindow>(CGRectMake(0, 0, 320, 480));
    UIView* container = makeTreeView(CGRectZero);
    // Bounds and centre are set instead of a frame, because under a transform the frame is derived
    // from them. The 480 x 320 bounds turned about (160, 240) cover 320 x 480 from (0, 0), exactly
    // the window.
    container->setBounds(CGRectMake(0, 0, 480, 320));
    container->setCenter(CGPointMake(160, 240));
    // This matrix maps (x, y) to (-y, x), a quarter turn: the container's x axis runs down the
    // window and its y axis runs to the left.
    container->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
    window->addSubview(container);
    EXPECT_EQ(container->frame(), CGRectMake(0, 0, 320, 480));
    UIView* sub = makeTreeView(CGRectMake(30, 40, 100, 50));
    container->addSubview(sub);
    // Just inside each corner of the subview.
    const CGPoint corners[] = {CGPointMake(0.5f, 0.5f), CGPointMake(99.5f, 0.5f), CGPointMake(0.5f, 49.5f),
                               CGPointMake(99.5f, 49.5f)};
    for (const CGPoint c : corners) {
        // For (0.5, 0.5) the container point is (30.5, 40.5), which is (-209.5, -119.5) from the
        // container's centre. Turned, that is (119.5, -209.5), and adding (160, 240) gives (279.5,
        // 30.5) in the window.
        const CGPoint w = sub->convertPointToWindow(c);
        EXPECT_EQ(window->hitTest(w, nullptr), sub) << c.x << ", " << c.y;
        expectPointNear(sub->convertPointFromWindow(w), c, "back from the window");
        // The same trip with the window named as the other view must agree with the two window
        // shortcuts above.
        expectPointNear(sub->convertPointFromView(sub->convertPointToView(c, window), window), c, "through the window view");
    }
    // The container's top left (landscape) is the screen's top right.
    expectPointNear(container->convertPointToWindow(CGPointMake(0, 0)), CGPointMake(320, 0), "landscape origin");
    // A rectangle to the window and back is the same rectangle.
    const CGRect r = sub->convertRectToView(CGRectMake(0, 0, 100, 50), nullptr);
    // The quarter turn swaps the sides, so 100 x 50 becomes 50 x 100 in the window. Passing null
    // as the target view means the window, which is why the way back can name it.
    EXPECT_NEAR(r.size.width, 50, 1e-4);
    EXPECT_NEAR(r.size.height, 100, 1e-4);
    const CGRect back = sub->convertRectFromView(r, window);
    EXPECT_NEAR(back.origin.x, 0, 1e-4);
    EXPECT_NEAR(back.size.width, 100, 1e-4);
    // Outside the subview, inside the container.
    EXPECT_EQ(window->hitTest(sub->convertPointToWindow(CGPointMake(100.5f, 25)), nullptr), container);
}

TEST(ViewTree, AutoresizingSharesTheChangeAsThePlatformDoes) {
    struct Case {
        const char* name;
        unsigned mask;
        bool parentAutoresizes;
        CGRect start;     // in a 320 x 200 parent
        CGRect expected;  // once the parent is 480 x 300
    };
    // The letters name what may stretch; whatever is not in the mask keeps its length. In the
    // table the parent grows by 160 across and 100 down.
    const unsigned W = UIViewAutoresizingFlexibleWidth, L = UIViewAutoresizingFlexibleLeftMargin,
                   R = UIViewAutoresizingFlexibleRightMargin, H = UIViewAutoresizingFlexibleHeight,
                   T = UIViewAutoresizingFlexibleTopMargin, B = UIViewAutoresizingFlexibleBottomMargin;
    const Case cases[] = {
        {"flexible width gains all", W, true, CGRectMake(0, 10, 320, 20), CGRectMake(0, 10, 480, 20)},
        {"flexible left margin keeps the right margin", L, true, CGRectMake(100, 0, 200, 20),
         CGRectMake(260, 0, 200, 20)},
        {"flexible right margin keeps the left", R, true, CGRectMake(100, 0, 200, 20), CGRectMake(100, 0, 200, 20)},
        // Margins 40 and 80 and width 200 share 160 as 20, 40 and 100 (in proportion).
        {"width and both margins in proportion", W | L | R, true, CGRectMake(40, 0, 200, 20),
         CGRectMake(60, 0, 300, 20)},
        {"both margins centre it", L | R, true, CGRectMake(60, 0, 200, 20), CGRectMake(140, 0, 200, 20)},
        // Top margin 50 and height 100 share 100 as a third and two thirds.
        {"height and top margin", H | T, true, CGRectMake(0, 50, 10, 100), CGRectMake(0, 250.0f / 3, 10, 500.0f / 3)},
        {"bottom margin alone", B, true, CGRectMake(0, 50, 10, 100), CGRectMake(0, 50, 10, 100)},
        // Zero lengths that are flexible share the change equally.
        {"zero margins share equally", L | R, true, CGRectMake(0, 0, 320, 20), CGRectMake(80, 0, 320, 20)},
        {"a parent that does not autoresize", W | H, false, CGRectMake(0, 0, 320, 200), CGRectMake(0, 0, 320, 200)},
        {"no mask", 0, true, CGRectMake(5, 5, 50, 50), CGRectMake(5, 5, 50, 50)},
    };
    for (const Case& c : cases) {
        UIView* parent = makeTreeView(CGRectMake(0, 0, 320, 200));
        parent->setAutoresizesSubviews(c.parentAutoresizes);
        UIView* child = makeTreeView(c.start);
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The resize is what moves the child, so the mask, the parent's switch and the parent link
        // must be in place first. For the left margin case, x goes from 100 to 260 and the right
        // margin stays 20.
        parent->setFrame(CGRectMake(0, 0, 480, 300));
        const CGRect f = child->frame();
        // Proportional shares can be thirds, such as 250 / 3, which floats do not hold exactly.
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-3) << c.name;
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-3) << c.name;
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-3) << c.name;
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-3) << c.name;
    }
    // A grandchild follows its resized parent; a turned view keeps its turn
    // and takes the change along its own axes.
    UIView* root = makeTreeView(CGRectMake(0, 0, 320, 480));
    UIView* turned = makeTreeView(CGRectZero);
    turned->setBounds(CGRectMake(0, 0, 480, 320));
    turned->setCenter(CGPointMake(160, 240));
    turned->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
    turned->setAutoresizingMask(W | H);
    UIView* bar = makeTreeView(CGRectMake(0, 0, 480, 44));
    // Only the width is flexible, so the bar keeps its height of 44 while it follows the turned
    // view's width.
    bar->setAutoresizingMask(W);
    root->addSubview(turned);
    turned->addSubview(bar);
    root->setBounds(CGRectMake(0, 0, 320, 400));  // 80 points shorter (portrait)
    EXPECT_NEAR(turned->bounds().size.width, 400, 1e-3);  // the landscape width
    // The root's width did not change, and that is the direction the turned view's own height runs
    // in, so it stays 320.
    EXPECT_NEAR(turned->bounds().size.height, 320, 1e-3);
    // The change passes down two levels: the root resizes the turned view, and the new bounds of
    // that view resize the bar.
    EXPECT_NEAR(bar->frame().size.width, 400, 1e-3);
}

TEST(ViewTree, ContentModesPlaceContentsInTheBounds) {
    // Contents of 40 x 20 in bounds of 100 x 100 at (10, 10).
    const CGRect b = CGRectMake(10, 10, 100, 100);
    const CGSize c = CGSizeMake(40, 20);
    struct Case {
        UIViewContentMode mode;
        CGRect expected;
    };
    // Aspect fit takes the smaller of the scales 100 / 40 = 2.5 and 100 / 20 = 5, giving 100 x 50
    // centred at y = 10 + 25. Aspect fill takes 5, giving 200 x 100 that starts at x = 10 - 50 and
    // overhangs both sides. The placing modes keep 40 x 20: centring adds 30 across and 40 down,
    // the far edges add 60 and 80.
    const Case cases[] = {
        {UIViewContentModeScaleToFill, b},
        {UIViewContentModeRedraw, b},
        {UIViewContentModeScaleAspectFit, CGRectMake(10, 35, 100, 50)},
        {UIViewContentModeScaleAspectFill, CGRectMake(-40, 10, 200, 100)},
        {UIViewContentModeCenter, CGRectMake(40, 50, 40, 20)},
        {UIViewContentModeTop, CGRectMake(40, 10, 40, 20)},
        {UIViewContentModeBottom, CGRectMake(40, 90, 40, 20)},
        {UIViewContentModeLeft, CGRectMake(10, 50, 40, 20)},
        {UIViewContentModeRight, CGRectMake(70, 50, 40, 20)},
        {UIViewContentModeTopLeft, CGRectMake(10, 10, 40, 20)},
        {UIViewContentModeTopRight, CGRectMake(70, 10, 40, 20)},
        {UIViewContentModeBottomLeft, CGRectMake(10, 90, 40, 20)},
        {UIViewContentModeBottomRight, CGRectMake(70, 90, 40, 20)},
    };
    // contentRect is static and works from its arguments alone, so no view is needed. The expected
    // values are whole numbers, which allows an exact comparison.
    for (const Case& k : cases) EXPECT_EQ(UIView::contentRect(k.mode, b, c), k.expected) << k.mode;
    // No contents size: the bounds.
    EXPECT_EQ(UIView::contentRect(UIViewContentModeCenter, b, CGSizeMake(0, NAN)), b);
}

TEST(ViewTree, SubviewOrderTagsSizesAndHooks) {
    HookLog* parent = makeTreeView<HookLog>(CGRectMake(0, 0, 100, 100));
    std::vector<UIView*> v;
    // Tags start at 1 while the vector starts at 0, so v[0] has tag 1 and v[3] has tag 4. The
    // order strings below are made of tags.
    for (int i = 1; i <= 4; ++i) {
        v.push_back(makeTreeView(CGRectZero));
        v.back()->setTag(i);
    }
    parent->addSubview(v[0]);
    parent->insertSubviewAtIndex(v[1], 0);            // 2 1
    parent->insertSubviewAboveSubview(v[2], v[1]);    // 2 3 1
    parent->insertSubviewBelowSubview(v[3], v[1]);    // 2 3 4 1... below 2: 4 2 3 1
    // Reads the order from back to front, as subviews() holds it.
    auto tags = [&] {
        std::string s;
        for (UIView* x : parent->subviews()) s += std::to_string(x->tag());
        return s;
    };
    EXPECT_EQ(tags(), "4231");
    parent->sendSubviewToBack(v[0]);
    EXPECT_EQ(tags(), "1423");
    parent->insertSubviewAtIndex(v[0], 99);  // moving within: past the end is the end
    EXPECT_EQ(tags(), "4231");
    parent->insertSubviewAboveSubview(v[3], v[0]);  // a subview moved above the last
    EXPECT_EQ(tags(), "2314");
    // The three moves within the parent since then have logged nothing: the add and remove hooks
    // report a change of parent, not a change of order.
    EXPECT_EQ(parent->log, (std::vector<std::string>{"added 1", "added 2", "added 3", "added 4"}));

    // Hooks of the moving view, and of both parents when it changes parent.
    HookLog* child = makeTreeView<HookLog>(CGRectZero);
    child->setTag(7);
    HookLog* other = makeTreeView<HookLog>(CGRectZero);
    // Drops the four earlier entries so that the log below holds just what the child causes.
    parent->log.clear();
    parent->addSubview(child);
    // No removal comes first: adding the child to another parent takes it out of the old one,
    // which is how "removing 7" gets into the first parent's log.
    other->addSubview(child);
    child->removeFromSuperview();
    EXPECT_EQ(child->log, (std::vector<std::string>{"will move", "did move", "will move", "did move", "will leave",
                                                    "did leave"}));
    EXPECT_EQ(parent->log, (std::vector<std::string>{"added 7", "removing 7"}));
    EXPECT_EQ(other->log, (std::vector<std::string>{"added 7", "removing 7"}));

    // viewWithTag: itself first, then depth first.
    UIView* deep = makeTreeView(CGRectZero);
    deep->setTag(9);
    v[2]->addSubview(deep);
    EXPECT_EQ(parent->viewWithTag(9), deep);
    // The parent was never given a tag and so has 0. The new subview "child" is gone by now, but
    // the search would stop at the parent in either case.
    EXPECT_EQ(parent->viewWithTag(0), parent);
    EXPECT_EQ(parent->viewWithTag(42), nullptr);

    // Adding a view to itself or into its own subtree is refused.
    parent->addSubview(parent);
    // v[2] is already a subview of parent, so accepting this would close a loop, and a walk up the
    // superviews would never reach an end.
    v[2]->addSubview(parent);
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(v[2]->superview(), parent);

    // sizeToFit keeps a plain view's size; sizeThatFits answers it.
    UIView* plain = makeTreeView(CGRectMake(5, 5, 30, 40));
    plain->sizeToFit();
    EXPECT_EQ(plain->bounds().size, CGSizeMake(30, 40));
}

TEST(ViewTree, TheResponderChainAndTheFirstResponder) {
    UIWindow* window = makeTreeView<UIWindow>(CGRectMake(0, 0, 320, 480));
    UIView* content = makeTreeView(CGRectMake(0, 0, 320, 480));
    Controller* controller = NSCreate<Controller>();
    // Makes the controller the next responder of its view. Without it, content would go straight
    // on to the window.
    controller->setView(content);
    Responder* a = makeTreeView<Responder>(CGRectMake(0, 0, 100, 100));
    Responder* b = makeTreeView<Responder>(CGRectMake(100, 0, 100, 100));
    window->addSubview(content);
    content->addSubview(a);
    content->addSubview(b);
    EXPECT_EQ(a->nextResponder(), content);
    // The controller sits between its view and that view's superview, so the chain runs a,
    // content, controller, window, application.
    EXPECT_EQ(content->nextResponder(), controller);
    EXPECT_EQ(controller->nextResponder(), window);
    EXPECT_EQ(window->nextResponder(), UIApplication::sharedApplication());

    // A touch the view passes on climbs to the controller.
    window->makeKeyAndVisible();
    UITouchInput input;
    // The down and the up carry the same pair, which ties them to one touch. The point (50, 50)
    // lies inside a, whose frame spans 0 to 100 both ways.
    input.touchDown({7, 1}, CGPointMake(50, 50), 0);
    input.touchUp({7, 1}, CGPointMake(50, 50), 0.1);
    // The counts are read after the flush, once the events have been handed to the views.
    input.flush();
    EXPECT_EQ(a->began, 1);
    EXPECT_EQ(controller->began, 1);

    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    // There is one first responder at a time, so b can take the role only after a has agreed to
    // resign, which it does here.
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    b->canResign = false;
    EXPECT_FALSE(a->becomeFirstResponder());  // b holds on
    EXPECT_TRUE(b->isFirstResponder());
    b->canResign = true;
    a->canBecome = false;
    // This time a itself refuses. The role stays with b, which can still resign it on the next
    // line.
    EXPECT_FALSE(a->becomeFirstResponder());
    EXPECT_TRUE(b->resignFirstResponder());
    EXPECT_EQ(UIResponder::currentFirstResponder(), nullptr);
    // Leaving the window lets go; outside a window a view cannot become it.
    EXPECT_TRUE(b->becomeFirstResponder());
    b->removeFromSuperview();
    EXPECT_FALSE(b->isFirstResponder());
    EXPECT_FALSE(b->becomeFirstResponder());

    // A view removed while it handles its own touch still finishes it.
    Vanishing* gone = makeTreeView<Vanishing>(CGRectMake(0, 200, 100, 100));
    // Added after content, which fills the window, so this view lies in front of it and receives
    // the touch at (50, 250).
    window->addSubview(gone);
    input.touchDown({7, 2}, CGPointMake(50, 250), 1);
    // Flushing between the down and the up makes the removal happen while the touch is still in
    // progress.
    input.flush();
    EXPECT_EQ(gone->superview(), nullptr);
    input.touchUp({7, 2}, CGPointMake(50, 250), 1.1);
    input.flush();
    // The touch belongs to the view it began on, so its end is delivered there although a new hit
    // test could no longer find that view.
    EXPECT_EQ(gone->ended, 1);
    // The key window outlives the test as shared state, so it is hidden and given up for the tests
    // that follow.
    window->setHidden(true);
    UIWindow::resignKeyWindow();
}

TEST(ViewTree, StatusBarBadgeAndMemoryWarnings) {
    UIApplication* app = UIApplication::sharedApplication();
    // The application object is shared by the tests, so the orientation is remembered here and put
    // back once the frames have been checked.
    const int orientation = app->statusBarOrientation();
    EXPECT_TRUE(app->isStatusBarHidden());
    EXPECT_EQ(app->statusBarFrame(), CGRectZero);
    app->setStatusBarHidden(false, true);
    app->setStatusBarOrientation(UIInterfaceOrientationPortrait);
    // The frame is given in the coordinates of the 320 x 480 portrait screen whatever the
    // orientation. In landscape the bar is therefore a strip 20 wide and 480 high along one side,
    // and upside down it starts at 480 - 20 = 460.
    EXPECT_EQ(app->statusBarFrame(), CGRectMake(0, 0, 320, 20));
    app->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(app->statusBarFrame(), CGRectMake(300, 0, 20, 480));
    app->setStatusBarOrientation(UIInterfaceOrientationLandscapeLeft);
    EXPECT_EQ(app->statusBarFrame(), CGRectMake(0, 0, 20, 480));
    app->setStatusBarOrientation(UIInterfaceOrientationPortraitUpsideDown);
    EXPECT_EQ(app->statusBarFrame(), CGRectMake(0, 460, 320, 20));
    app->setStatusBarOrientation(9);  // not an orientation: ignored
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationPortraitUpsideDown);
    app->setStatusBarHidden(true);
    EXPECT_EQ(app->statusBarFrame(), CGRectZero);
    app->setStatusBarOrientation(orientation);

    app->setApplicationIconBadgeNumber(12);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 12);
    app->setApplicationIconBadgeNumber(0);

    int warnings = 0;
    // The block counts into a local variable by reference, so the observer has to be removed
    // before this test returns.
    NSObject* observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        UIApplicationDidReceiveMemoryWarningNotification, nullptr, [&](NSNotification*) { ++warnings; });
    app->receiveMemoryWarning();
    EXPECT_EQ(warnings, 1);
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

TEST(ViewTree, BadSizesAndTransformsAreHarmless) {
    UIWindow* window = makeTreeView<UIWindow>(CGRectMake(0, 0, 320, 480));
    UIView* nanView = makeTreeView(CGRectMake(NAN, 0, NAN, 10));
    // Read as a normalized rectangle this would span -40 to 10 and contain (5, 5). The hit test
    // below expects the window, so a negative size must not catch touches.
    UIView* negative = makeTreeView(CGRectMake(10, 10, -50, -50));
    UIView* flat = makeTreeView(CGRectMake(0, 0, 100, 100));
    // An all-zero matrix has no inverse, so a window point cannot be mapped into this view,
    // although its untransformed frame would contain (5, 5).
    flat->setTransform(CGAffineTransformMake(0, 0, 0, 0, 0, 0));
    for (UIView* v : {nanView, negative, flat}) window->addSubview(v);
    EXPECT_EQ(window->hitTest(CGPointMake(5, 5), nullptr), window);
    // With this mask the NaN position and width enter the arithmetic that shares out the two
    // resizes below. The first has a real change of 160, the second a change that is itself NaN.
    nanView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleLeftMargin);
    window->setBounds(CGRectMake(0, 0, 480, 320));
    window->setBounds(CGRectMake(0, 0, NAN, 320));
    // Displaying still returns true, and the bitmap stays empty instead of getting a size computed
    // from NaN. The negative size below ends the same way.
    EXPECT_TRUE(nanView->displayLayerIfNeeded());
    EXPECT_EQ(nanView->layer()->contentsWidth(), 0);
    EXPECT_TRUE(negative->displayLayerIfNeeded());
    EXPECT_EQ(negative->layer()->contentsWidth(), 0);
}

}  // namespace
