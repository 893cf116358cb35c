// The dead-end, offline, maintenance and continue screens inside a stack.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "OFDeadEndErrorController.h"
#include "OFMustBeOnlineErrorController.h"
#include "OFNavigationController.h"
#include "OFReachability.h"
#include "OFServerMaintenanceNoticeController.h"
#include "OFShowMessageAndReturnController.h"
#include "UITestDriver.h"
#include "UIKit/UIWindow.h"

namespace {

// Puts message screens on a navigation controller in a 320 by 480 window and checks their title,
// their text and how they leave the stack. MessageStack builds the window round the root
// controller it is given; a test then pushes the screen it is about and reads it back once the
// driver has settled. The driver is declared first, so it is built before the window and outlives
// it. The destructor settles and hides the window while the members still exist. Tests open an
// autorelease pool first, because the stack makes autoreleased objects.
struct MessageStack {
    explicit MessageStack(UIViewController* root) : driver("iphone", 1) {
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeVisible();
    window->makeKeyWindow();
        nav = NSMakeAutoreleased<OFNavigationController>(
            [&](OFNavigationController* n) { return n->initWithRootViewController(root); });
        window->addSubview(nav->view());
        nav->view()->setFrame(window->bounds());
        // Nothing presents the navigation controller here, so its appearance calls are made by
        // hand, once its view is in the window and has the window's size.
        nav->viewWillAppear(false);
        nav->viewDidAppear(false);
        driver.settle(1);
    }
    ~MessageStack() {
        driver.settle(1);
        window->setHidden(true);
    }
    // Pushes without animation and settles, so a test can check the stack as soon as this returns.
    void push(UIViewController* c) {
        nav->pushViewController(c, false);
        driver.settle(1);
    }
    UITestDriver driver;
    Ref<UIWindow> window;
    Ref<OFNavigationController> nav;
};

}  // namespace

TEST(MessageScreens, TheDeadEndScreenShowsItsMessageUnderErrorAsPlainText) {
    NSAutoreleasePool pool;
    MessageStack stack(NSCreate<OFViewController>());
    // Markup, format specifiers and a multi-byte dash in one message: the view must hold these
    // bytes unchanged, with no tag stripped and no specifier filled in.
    const std::string hostile = "<b>Couldn't</b> load %s %@ \xE2\x80\x94 try later";
    OFDeadEndErrorController* screen = OFDeadEndErrorController::deadEndErrorWithMessage(hostile);
    ASSERT_NE(screen, nullptr);
    stack.push(screen);
    EXPECT_EQ(screen->title(), "Error");
    ASSERT_NE(screen->messageView(), nullptr);
    EXPECT_EQ(screen->messageView()->text(), hostile);
    // Searching the screen for the text must lead to the message view itself, which shows that the
    // message is on display and not merely stored.
    EXPECT_EQ(stack.driver.findByText(hostile), screen->messageView());
}

TEST(MessageScreens, TheOfflineScreenPopsItselfOnceReachable) {
    NSAutoreleasePool pool;
    MessageStack stack(NSCreate<OFViewController>());
    OFDeadEndErrorController* screen = OFDeadEndErrorController::mustBeOnlineErrorWithMessage("Connect to play");
    // The factory returns the base type; the cast proves which class it made and gives access to
    // the reachability callback.
    auto* offline = dynamic_cast<OFMustBeOnlineErrorController*>(screen);
    ASSERT_NE(offline, nullptr);
    stack.push(offline);
    EXPECT_EQ(offline->title(), "You're Offline");
    EXPECT_TRUE(offline->navigationItem()->hidesBackButton());
    // Learning that the network is missing is a change too, but it must leave the screen where it
    // is; only the later change to a reachable state pops it.
    offline->reachabilityChangedFrom(OFReachabilityUnknown, OFReachabilityNotReachable);
    stack.driver.settle(1);
    EXPECT_EQ(stack.nav->topViewController(), offline);
    offline->reachabilityChangedFrom(OFReachabilityNotReachable, OFReachabilityReachableViaCellular);
    stack.driver.settle(1);
    EXPECT_NE(stack.nav->topViewController(), offline);
    // One controller left means the screen was popped, not covered by another.
    EXPECT_EQ(stack.nav->viewControllers().size(), 1u);
}

TEST(MessageScreens, TheMaintenanceNoticeShowsTheServersText) {
    NSAutoreleasePool pool;
    MessageStack stack(NSCreate<OFViewController>());
    const std::string reply =
        "<?xml version=\"1.0\"?><server_interruption><server_interruption_notice>Back at 3 &amp; ready"
        "</server_interruption_notice></server_interruption>";
    NSData* data = NSData::dataWithBytes(reply.data(), reply.size());
    OFServerMaintenanceNoticeController* screen = OFServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(data);
    ASSERT_NE(screen, nullptr);
    stack.push(screen);
    EXPECT_EQ(screen->title(), "Maintenance");
    EXPECT_EQ(screen->messageView()->text(), "Back at 3 & ready");
    EXPECT_EQ(screen->messageView()->font()->pointSize(), 14);
    // A reply without the notice gives an empty message, no crash.
    const std::string junk = "<nope";
    // The reply is a tag that never closes. This controller is not pushed; its message is read
    // directly.
    OFServerMaintenanceNoticeController* empty = OFServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(
        NSData::dataWithBytes(junk.data(), junk.size()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->message(), "");
}

TEST(MessageScreens, ContinueWithoutATargetReturnsToTheRoot) {
    NSAutoreleasePool pool;
    auto* root = NSCreate<OFViewController>();
    MessageStack stack(root);
    stack.push(NSCreate<OFViewController>());
    auto* message = NSCreate<OFShowMessageAndReturnController>();
    stack.push(message);
    // Three deep before the tap, so reaching the root means passing the screen in between and not
    // just going back one.
    ASSERT_EQ(stack.nav->viewControllers().size(), 3u);
    ASSERT_NE(message->continueButton(), nullptr);
    stack.driver.tap(message->continueButton());
    stack.driver.settle(1);
    EXPECT_EQ(stack.nav->topViewController(), root);

    // With a screen to go back to, only down to it.
    auto* middle = NSCreate<OFViewController>();
    stack.push(middle);
    stack.push(NSCreate<OFViewController>());
    auto* second = NSCreate<OFShowMessageAndReturnController>();
    // The stack is now root, middle, a plain screen and this one. Continue has to drop the upper
    // two and stop at middle, and the target is cleared afterwards.
    second->setControllerToPopTo(middle);
    stack.push(second);
    second->clickedContinue();
    stack.driver.settle(1);
    EXPECT_EQ(stack.nav->topViewController(), middle);
    EXPECT_EQ(second->controllerToPopTo(), nullptr);
}
