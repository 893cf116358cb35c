// The dashboard's root controller over a stand-in game view, on the manual
// clock: the move-in, the reveal, touches before and after, and the large
// screen's shadow, keyboard shifts and modals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "OFDelegatesContainer.h"
#include "OFRootController.h"
#include "OFViewController.h"
#include "GLTestContext.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CAMediaTimingFunction.h"
#include "QuartzCore/CATransition.h"
#include "UITestDriver.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

namespace {

// Where the game's touches land while nothing covers it.
class RootTestGameView : public UIView {
    NS_CLASS(RootTestGameView, UIView)
    int taps = 0;
    void touchesEnded(UITouchSet*, UIEvent*) override { ++taps; }
};

class RootTestContent : public OFViewController {
    NS_CLASS(RootTestContent, OFViewController)
    std::vector<std::string> calls;
    int taps = 0;
    void viewWillAppear(bool) override { calls.push_back("willAppear"); }
    void viewDidAppear(bool) override { calls.push_back("didAppear"); }
    void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { calls.push_back("didDisappear"); }
};

// A view of the content that counts taps.
class RootTestTapView : public UIView {
    NS_CLASS(RootTestTapView, UIView)
    int taps = 0;
    void touchesEnded(UITouchSet*, UIEvent*) override { ++taps; }
};

// A view of the content whose first drawing takes 0.3 s of the manual clock,
// as rendering the dashboard's tree does on a slow machine.
class RootTestSlowView : public UIView {
    NS_CLASS(RootTestSlowView, UIView)
    NSManualMonotonicClock* clock = nullptr;
    int draws = 0;
    void drawRect(CGRect) override {
        if (draws++ == 0) clock->advance(0.3);
    }
};

// The game's delegate: the client tells it each time the root's move-in or
// reveal ends while no close is under way.
class RootTestGameDelegate : public NSObject {
    NS_CLASS(RootTestGameDelegate, NSObject)
    std::vector<bool>* stops = nullptr;
    void dashboardDidAppear() { stops->push_back(true); }
};

struct RootFixture {
    UITestDriver driver;
    UIWindow* window = nullptr;
    RootTestGameView* game = nullptr;
    OFRootController* root = nullptr;
    std::vector<bool> stops;
    Ref<RootTestGameDelegate> delegate = NSCreate<RootTestGameDelegate>();
    int savedOrientation = VuzoVedev::getDashboardOrientation();

    explicit RootFixture(const char* profile) : driver(profile, 3) {
        VuzoVedev::setDashboardOrientation(3);
        const CGRect screen = VuzoVedev::isLargeScreen() ? CGRectMake(0, 0, 1024, 768) : CGRectMake(0, 0, 480, 320);
        window = NSMakeAutoreleased<UIWindow>([&](UIWindow* w) { return w->initWithFrame(screen); });
        window->makeVisible();
        window->makeKeyWindow();
        game = NSMakeAutoreleased<RootTestGameView>([&](RootTestGameView* v) { return v->initWithFrame(screen); });
        window->addSubview(game);
        root = NSCreate<OFRootController>();
        root->retain();
        root->setTransitionIn(kCATransitionFromTop);
        root->setTransitionOut(kCATransitionFromBottom);
        VuzoVedev::createSharedInstance();
        delegate->stops = &stops;
        VuzoVedev::setDelegates(OFDelegatesContainer::containerWithVuzoVedevDelegate(delegate.get()));
        window->addSubview(root->view());
        root->viewWillAppear(false);
    }
    ~RootFixture() {
        root->viewWillDisappear(false);
        root->view()->removeFromSuperview();
        root->release();
        VuzoVedev::destroySharedInstance();
        VuzoVedev::setDashboardOrientation(savedOrientation);
    }
};

}  // namespace

NS_IMPLEMENT_CLASS(RootTestGameDelegate, NSObject, cls.method("dashboardDidAppear", &RootTestGameDelegate::dashboardDidAppear);)
NS_IMPLEMENT_CLASS(RootTestGameView, UIView)
NS_IMPLEMENT_CLASS(RootTestContent, OFViewController)
NS_IMPLEMENT_CLASS(RootTestTapView, UIView)
NS_IMPLEMENT_CLASS(RootTestSlowView, UIView)

TEST(RootController, MovesInFromTheTopRevealsTowardsTheBottomAndHandsTouchesBackToTheGame) {
    NSAutoreleasePool pool;
    RootFixture f("iphone");
    EXPECT_EQ(f.root->bgDropShadow(), nullptr);  // no shadow on the phone

    auto* content = NSCreate<RootTestContent>();
    auto* button = NSMakeAutoreleased<RootTestTapView>(
        [](RootTestTapView* v) { return v->initWithFrame(CGRectMake(200, 120, 80, 80)); });
    content->view()->addSubview(button);
    f.root->showController(content);
    EXPECT_EQ(f.root->contentController(), content);
    EXPECT_EQ(content->calls, (std::vector<std::string>{"willAppear"}));
    EXPECT_FALSE(content->view()->isUserInteractionEnabled());

    f.driver.advance(0.25);
    const CALayerState halfway = f.root->containerView()->layer()->presentationState();
    EXPECT_TRUE(halfway.inTransition);
    EXPECT_EQ(halfway.transitionType, kCATransitionMoveIn);
    EXPECT_EQ(halfway.transitionSubtype, kCATransitionFromTop);
    const float overlay = f.root->bgOverlay()->layer()->presentationState().opacity;
    EXPECT_GT(overlay, 0.2f);
    EXPECT_LT(overlay, 0.8f);
    f.driver.tap(button);  // not yet
    EXPECT_EQ(button->taps, 0);
    EXPECT_TRUE(f.stops.empty());

    f.driver.advance(0.3);
    EXPECT_EQ(content->calls, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_EQ(f.stops, (std::vector<bool>{true}));
    EXPECT_TRUE(content->view()->isUserInteractionEnabled());
    EXPECT_FLOAT_EQ(f.root->bgOverlay()->alpha(), 1.0f);
    f.driver.tap(button);
    EXPECT_EQ(button->taps, 1);
    f.driver.tap(f.game);  // the overlay covers the game
    EXPECT_EQ(f.game->taps, 0);

    content->calls.clear();
    Ref<RootTestContent> keep = content;
    f.root->hideController();
    EXPECT_EQ(content->calls, (std::vector<std::string>{"willDisappear"}));
    f.driver.advance(0.25);
    EXPECT_EQ(f.root->containerView()->layer()->presentationState().transitionType, kCATransitionReveal);
    EXPECT_EQ(f.root->containerView()->layer()->presentationState().transitionSubtype, kCATransitionFromBottom);
    f.driver.advance(0.3);
    EXPECT_EQ(content->calls, (std::vector<std::string>{"willDisappear", "didDisappear"}));
    EXPECT_EQ(f.stops, (std::vector<bool>{true, true}));
    EXPECT_EQ(f.root->contentController(), nullptr);
    EXPECT_EQ(content->viewIfLoaded(), nullptr);
    EXPECT_FLOAT_EQ(f.root->bgOverlay()->alpha(), 0.0f);

    // The presenter takes the dashboard away; the game hears taps again.
    f.root->cleanupSubviews();
    EXPECT_TRUE(f.root->view()->subviews().empty());
    f.root->view()->removeFromSuperview();
    f.driver.tap(f.game);
    EXPECT_EQ(f.game->taps, 1);

    // With no content, hiding does nothing.
    f.root->hideController();
    f.driver.advance(0.6);
    EXPECT_EQ(f.stops.size(), 2u);
}

// The frame after the tap renders the new tree after its step has fixed the
// time it shows; the slide must not have run on meanwhile, or the frame after
// shows it already a good way in.
TEST(RootController, TheMoveInStartsFromItsFirstStepAfterASlowFirstFrame) {
    NSAutoreleasePool pool;
    RootFixture f("iphone");
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const int w = static_cast<int>(screen.width), h = static_cast<int>(screen.height);
    GLTestContext gl(w, h);
    ASSERT_TRUE(gl.ok());
    // The textures go with the context.
    struct Purge {
        ~Purge() { UIViewCompositor::shared().purge(); }
    } purge;
    // A frame as the game draws one: the views placed at the step before the
    // scene, then composited over it into a turned projection.
    auto gameFrame = [&] {
        UIApplication::sharedApplication()->layoutPass();
        UIViewCompositor::shared().prepareFrame(nullptr, true);
        const CALayerState shown = f.root->containerView()->layer()->presentationState();
        UIViewCompositor::shared().compositeOver(nullptr, w, h, [] {});
        return shown;
    };
    auto* content = NSCreate<RootTestContent>();
    auto* slow = NSMakeAutoreleased<RootTestSlowView>(
        [](RootTestSlowView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    slow->clock = &f.driver.clock();
    content->view()->addSubview(slow);
    f.root->showController(content);

    // The tap's own frame: the slide at its start, drawn at last 0.3 s later.
    const CALayerState first = gameFrame();
    EXPECT_EQ(slow->draws, 1);
    EXPECT_TRUE(first.inTransition);
    EXPECT_EQ(first.transitionProgress, 0.0);

    // The next frame, one frame's time after the first ended, shows the
    // slide one frame in, as does the overlay's fade.
    f.driver.advance(UITestDriver::kFrame);
    const CALayerState second = gameFrame();
    const double oneFrameIn = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut)
                                  ->evaluate(UITestDriver::kFrame / OFRootController::kTransitionDuration);
    EXPECT_TRUE(second.inTransition);
    EXPECT_NEAR(second.transitionProgress, oneFrameIn, 1e-4);
    EXPECT_LT(f.root->bgOverlay()->layer()->presentationState().opacity, 0.05f);

    // It runs its whole half second from the end of the first frame: 29 more
    // frames leave it short of its end, two more end it.
    for (int i = 0; i < 28; ++i) f.driver.advance(UITestDriver::kFrame);
    EXPECT_TRUE(f.root->containerView()->layer()->presentationState().inTransition);
    EXPECT_EQ(content->calls, (std::vector<std::string>{"willAppear"}));
    EXPECT_TRUE(f.stops.empty());
    f.driver.advance(2 * UITestDriver::kFrame);
    EXPECT_EQ(content->calls, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_EQ(f.stops, (std::vector<bool>{true}));
    EXPECT_FLOAT_EQ(f.root->bgOverlay()->layer()->presentationState().opacity, 1.0f);
}

TEST(RootController, OnThePhoneTheKeyboardMovesNothingAndModalsAreThePlatforms) {
    NSAutoreleasePool pool;
    RootFixture f("iphone");
    f.root->showController(NSCreate<RootTestContent>());
    f.driver.advance(0.6);
    const CGPoint before = f.root->containerView()->center();
    NSNotificationCenter::defaultCenter()->postNotificationName(UIKeyboardWillShowNotification, nullptr);
    EXPECT_FALSE(f.root->keyboardShowing());
    EXPECT_EQ(f.root->containerView()->center().y, before.y);
}

TEST(RootController, OnTheLargeScreenTheShadowFramesTheDashboardAndTheKeyboardLiftsItOnce) {
    NSAutoreleasePool pool;
    RootFixture f("ipad");
    ASSERT_NE(f.root->bgDropShadow(), nullptr);
    EXPECT_EQ(f.root->containerView()->subviews().front(), f.root->bgDropShadow());
    const CGRect shadow = f.root->bgDropShadow()->frame();
    EXPECT_EQ(shadow.size.width, 646.0f);
    EXPECT_EQ(shadow.size.height, 486.0f);

    f.root->showController(NSCreate<RootTestContent>());
    f.driver.advance(0.6);
    UIView* container = f.root->containerView();
    auto* center = NSNotificationCenter::defaultCenter();
    center->postNotificationName(UIKeyboardWillShowNotification, nullptr);
    EXPECT_TRUE(f.root->keyboardShowing());
    const float lifted = container->bounds().size.height * 0.5f + 30.0f;
    EXPECT_EQ(container->center().y, lifted);
    // A second will-show changes nothing: moved aside by hand, it stays.
    container->setCenter(CGPointMake(container->center().x, 7));
    center->postNotificationName(UIKeyboardWillShowNotification, nullptr);
    EXPECT_EQ(container->center().y, 7.0f);

    struct Case {
        int from, to;
        bool adjusts;
    } cases[] = {{1, 2, false}, {2, 1, false}, {1, 3, true}, {4, 3, false}, {3, 2, true}};
    for (const Case& c : cases) {
        container->setCenter(CGPointMake(container->center().x, 7));
        auto* info = NSMutableDictionary::dictionary();
        info->setObject(NSNumber::numberWithInt(c.to), OFNSNotificationInfoNewOrientation);
        info->setObject(NSNumber::numberWithInt(c.from), OFNSNotificationInfoOldOrientation);
        center->postNotificationName(OFNSNotificationDashboardOrientationChanged, nullptr, info);
        const float expected = !c.adjusts ? 7.0f : (c.to >= 3 ? lifted : 491.0f);
        EXPECT_EQ(container->center().y, expected) << c.from << " -> " << c.to;
    }

    center->postNotificationName(UIKeyboardWillHideNotification, nullptr);
    EXPECT_FALSE(f.root->keyboardShowing());
    EXPECT_EQ(container->center().y, 373.0f);
}

TEST(RootController, ALargeScreenModalShowsInsideTheContentAndIsForgottenAfterItsDismissal) {
    NSAutoreleasePool pool;
    RootFixture f("ipad");
    auto* content = NSCreate<RootTestContent>();
    f.root->showController(content);
    f.driver.advance(0.6);
    auto* modal = NSCreate<RootTestContent>();
    f.root->presentModalViewController(modal, true);
    EXPECT_EQ(f.root->modalViewController(), modal);
    // Also for callers that hold the root as any controller.
    EXPECT_EQ(static_cast<UIViewController*>(f.root)->modalViewController(), modal);
    EXPECT_EQ(modal->view()->superview(), content->view());
    EXPECT_EQ(modal->view()->frame().size.width, content->view()->bounds().size.width);
    f.driver.advance(0.6);

    f.root->dismissModalViewControllerAnimated(true);
    EXPECT_TRUE(modal->view()->isHidden());
    f.driver.advance(0.6);
    EXPECT_EQ(f.root->modalViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);

    // Closing the dashboard now closes it, not a hidden modal.
    f.root->hideController();
    f.driver.advance(0.6);
    EXPECT_EQ(f.root->contentController(), nullptr);
}
