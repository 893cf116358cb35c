/*
 * Shows a title, a message and a continue button, and picks the way out when the button is tapped.
 * The owner sets a controller to pop to or an invocation beforehand; with neither, the choice
 * depends on how the navigation stack around the screen was opened.
 */
#include "OFShowMessageAndReturnController.h"

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"

NS_IMPLEMENT_CLASS(OFShowMessageAndReturnController, OFViewController,
    cls.field("messageLabel", &OFShowMessageAndReturnController::mMessageLabel);
    cls.field("messageTitleLabel", &OFShowMessageAndReturnController::mMessageTitleLabel);
    cls.field("continueButton", &OFShowMessageAndReturnController::mContinueButton);
    cls.method("clickedContinue", &OFShowMessageAndReturnController::clickedContinue);
)

OFShowMessageAndReturnController::~OFShowMessageAndReturnController() = default;

void OFShowMessageAndReturnController::loadView() {
    OFViewController::loadView();
    // A message label already bound means that a layout supplied the views.
    if (mMessageLabel) return;
    // No layout: a title, a message and the button of its own.
    CGRect screen = UIScreen::mainScreen()->bounds();
    float width = screen.size.width - 40;
    mMessageTitleLabel = NSMakeAutoreleased<UILabel>(
        [&](UILabel* l) { return l->initWithFrame(CGRectMake(20, 20, width, 24)); });
    mMessageLabel = NSMakeAutoreleased<UILabel>(
        [&](UILabel* l) { return l->initWithFrame(CGRectMake(20, 50, width, 80)); });
    mMessageLabel->setNumberOfLines(0);
    mContinueButton = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    mContinueButton->setFrame(CGRectMake(20, 140, 120, 36));
    mContinueButton->setTitle("Continue", UIControlStateNormal);
    mContinueButton->addTarget(this, sel("clickedContinue"), UIControlEventTouchUpInside);
    view()->addSubview(mMessageTitleLabel);
    view()->addSubview(mMessageLabel);
    view()->addSubview(mContinueButton);
}

// Paired with the Off notification of viewWillDisappear, so the two alternate when the screen is
// covered and shown again.
void OFShowMessageAndReturnController::viewWillAppear(bool) {
    NSNotificationCenter::defaultCenter()->postNotificationName("OFNSNotificationFullscreenFrameOn", nullptr);
}

void OFShowMessageAndReturnController::viewWillDisappear(bool) {
    NSNotificationCenter::defaultCenter()->postNotificationName("OFNSNotificationFullscreenFrameOff", nullptr);
}

void OFShowMessageAndReturnController::clickedContinue() {
    // Leaving the stack may release the last other reference while this method still runs.
    Ref<OFShowMessageAndReturnController> keep(this);
    UINavigationController* nav = navigationController();
    // The order is a ranking: when both a target and an invocation are set, the target wins and
    // the invocation does not run.
    if (mControllerToPopTo) {
        // The local reference holds the target through the pop, as the field is emptied first.
        Ref<UIViewController> target = mControllerToPopTo;
        mControllerToPopTo = nullptr;
        if (nav) nav->popToViewController(target, true);
    } else if (mContinueInvocation) {
        mContinueInvocation->invoke();
    } else if (nav && nav->parentViewController() && nav->parentViewController()->modalViewController()) {
        nav->parentViewController()->dismissModalViewControllerAnimated(true);
    } else if (nav) {
        nav->popToRootViewControllerAnimated(true);
    }
}
