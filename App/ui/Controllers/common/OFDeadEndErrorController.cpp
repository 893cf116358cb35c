/*
 * Shows an error message on a screen of its own, optionally with a button that switches to the
 * offline dashboard. The factory functions load the controller by name and set its message; they
 * can return null, so callers must check. The text reaches the label in viewWillAppear, which lets
 * the message be set before the view exists. If the layout brings no message view, loadView builds
 * a plain label instead.
 */
#include "OFDeadEndErrorController.h"

#include "OFControllerLoaderObjC.h"
#include "OFMustBeOnlineErrorController.h"
#include "OFNavigationController.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFDeadEndErrorController, OFViewController,
    cls.field("messageView", &OFDeadEndErrorController::mMessageView);
    cls.field("offlineButton", &OFDeadEndErrorController::mOfflineButton);
    cls.method("offlinePressed", &OFDeadEndErrorController::offlinePressed);
    cls.method("dismiss", &OFDeadEndErrorController::dismiss);
)

OFDeadEndErrorController::~OFDeadEndErrorController() = default;

UIViewController* OFDeadEndErrorController::loadByName(const std::string& name) { return OFControllerLoaderObjC::loader()->load(name); }

OFDeadEndErrorController* OFDeadEndErrorController::deadEndErrorWithMessage(const std::string& message) {
    OFDeadEndErrorController* controller = loadNamed<OFDeadEndErrorController>("DeadEndError");
    if (controller) controller->setMessage(message);
    return controller;
}

OFDeadEndErrorController* OFDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton(
    const std::string& message) {
    OFDeadEndErrorController* controller = deadEndErrorWithMessage(message);
    if (controller) {
        // Asking for the view loads it, so the button is connected and the hiding in awakeFromNib
        // is over before the button is shown. Without this the button could still be null.
        controller->view();
        if (controller->offlineButton()) controller->offlineButton()->setHidden(false);
    }
    return controller;
}

OFDeadEndErrorController* OFDeadEndErrorController::mustBeOnlineErrorWithMessage(const std::string& message) {
    // Loads the derived controller under its own layout name and hands it back as the base type.
    OFDeadEndErrorController* controller = loadNamed<OFMustBeOnlineErrorController>("MustBeOnlineError");
    if (controller) controller->setMessage(message);
    return controller;
}

void OFDeadEndErrorController::loadView() {
    OFViewController::loadView();
    // A connected message view means the layout did its part, and adding a label would show the
    // text twice.
    if (mMessageView) return;
    // No layout: a centred message of its own.
    CGRect screen = UIScreen::mainScreen()->bounds();
    UIView* root = view();
    // Leaves 20 points on each side: on a screen 320 points wide the label is 280 wide.
    UILabel* label = NSMakeAutoreleased<UILabel>(
        [&](UILabel* l) { return l->initWithFrame(CGRectMake(20, 20, screen.size.width - 40, 80)); });
    // Zero means no limit on lines, so a long message wraps instead of being cut after the first.
    label->setNumberOfLines(0);
    label->setTextAlignment(UITextAlignmentCenter);
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::systemFontOfSize(16));
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    root->addSubview(label);
    mMessageView = label;
    // Puts the hand-built view through the same setup step as one from a layout.
    awakeFromNib();
}

void OFDeadEndErrorController::awakeFromNib() {
    OFViewController::awakeFromNib();
    // The button starts hidden; deadEndErrorWithMessageAndOfflineButton is the factory that
    // reveals it.
    if (mOfflineButton) mOfflineButton->setHidden(true);
}

void OFDeadEndErrorController::viewDidLoad() {
    OFViewController::viewDidLoad();
    UINavigationController* nav = navigationController();
    // The close button is added only when the navigation controller reports a modal view
    // controller. It calls dismiss, which closes the whole dashboard, not just this screen.
    if (nav && nav->modalViewController())
        OFNavigationController::addCloseButtonToViewController(this, this, sel("dismiss"), false, 0);
    CGRect screen = UIScreen::mainScreen()->bounds();
    // Full width and 40 percent of the height: a 320 by 480 screen gives 320 by 192.
    view()->setFrame(CGRectMake(0, 0, screen.size.width, 0.4f * screen.size.height));
}

void OFDeadEndErrorController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    setTitle("Error");
    // Forces the view to load, so the label exists before the text is set.
    view();
    if (mMessageView) mMessageView->setText(mMessage);
}

// The dashboard's own switch and close are recorded until the dashboard exists.
void OFDeadEndErrorController::offlinePressed() { VuzoVedev::switchToOfflineDashboard(); }

void OFDeadEndErrorController::dismiss() { VuzoVedev::dismissDashboard(); }
