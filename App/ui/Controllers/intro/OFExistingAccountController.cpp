/*
 * Confirms or picks the account for this device and then carries the intro flow on. One class
 * serves two layouts: when the account widget is bound, the single-account labels are left alone
 * and a pick starts a login; otherwise the last player's details are filled in. Accepting, picking
 * and logging in as someone else all meet in continueFlow, which pushes the social network screen
 * or ends the flow through dismiss. A failed login shows an error screen whose Done button also
 * leads to dismiss.
 */
#include "OFExistingAccountController.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFDeadEndErrorController.h"
#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFSelectUserWidget.h"
#include "OFUser.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

// The callbacks passed by name through sel() further down, such as continueFlow, popBackToMe and
// dismiss, have their entries here, so renaming one means changing both strings.
NS_IMPLEMENT_CLASS(OFExistingAccountController, OFViewController,
    cls.field("appNameLabel", &OFExistingAccountController::mAppNameLabel);
    cls.field("usernameLabel", &OFExistingAccountController::mUsernameLabel);
    cls.field("scoreLabel", &OFExistingAccountController::mScoreLabel);
    cls.field("profileImageView", &OFExistingAccountController::mProfileImageView);
    cls.field("selectUserWidget", &OFExistingAccountController::mSelectUserWidget);
    cls.field("editButton", &OFExistingAccountController::mEditButton);
    cls.method("selectUserWidget", &OFExistingAccountController::selectUserWidgetObject);
    cls.method("setOnCompletionInvocation:", &OFExistingAccountController::setOnCompletionInvocation);
    cls.method("_edit", &OFExistingAccountController::_edit);
    cls.method("_thisIsntMe", &OFExistingAccountController::_thisIsntMe);
    cls.method("_ok", &OFExistingAccountController::_ok);
    cls.method("popBackToMe", &OFExistingAccountController::popBackToMe);
    cls.method("continueFlow", &OFExistingAccountController::continueFlow);
    cls.method("dismiss", &OFExistingAccountController::dismiss);
    cls.method("onBootstrapFailure", &OFExistingAccountController::onBootstrapFailure);
)

namespace {
// Finds the background button by tag 1, not through a bound field, so a layout without such a
// button is simply left as it is. The caps of 7 keep the image's left and top edges from being
// stretched with the middle.
void stretchBackground(UIView* root) {
    auto* button = dynamic_cast<UIButton*>(root ? root->viewWithTag(1) : nullptr);
    if (!button) return;
    if (UIImage* image = button->backgroundImageForState(UIControlStateNormal))
        button->setBackgroundImage(image->stretchableImageWithLeftCapWidth(7, 7), UIControlStateNormal);
}
}  // namespace

// For a bar 44 high, sliding in runs from y -40 to 4 and sliding out from 4 to -40. A null
// controller is accepted, which lets the callers pass navigationController() unchecked.
void OFExistingAccountController::customAnimateNavigationController(UINavigationController* nav, bool animateIn) {
    if (!nav) return;
    nav->setNavigationBarHidden(!animateIn, false);
    UIView* bar = nav->navigationBar();
    if (!bar) return;
    const float height = bar->frame().size.height;
    CGRect frame = bar->frame();
    frame.origin.y = animateIn ? kBarRestingY - height : kBarRestingY;
    // Set before the animation block opens, so the slide starts from this place wherever the bar
    // was; the second setFrame, inside the block, is the one animated.
    bar->setFrame(frame);
    UIView::beginAnimations("introBar", nullptr);
    UIView::setAnimationDuration(kBarAnimationDuration);
    frame.origin.y = animateIn ? kBarRestingY : kBarRestingY - height;
    bar->setFrame(frame);
    UIView::commitAnimations();
}

OFExistingAccountController::~OFExistingAccountController() {
    // The widget may outlive this screen if something else holds it. The link is cut only while it
    // still points here, so a delegate set by someone else stays.
    if (mSelectUserWidget && mSelectUserWidget->delegate() == this) mSelectUserWidget->setDelegate(nullptr);
}

// Asking for the view first makes it load, which fills the widget field; the plain
// selectUserWidget() getter can return null before that. The result is also null in the
// single-account layout.
NSObject* OFExistingAccountController::selectUserWidgetObject() const {
    const_cast<OFExistingAccountController*>(this)->view();
    return mSelectUserWidget.get();
}

void OFExistingAccountController::setOnCompletionInvocation(OFInvocation* invocation) {
    mOnCompletionInvocation = invocation;
}

void OFExistingAccountController::viewDidLoad() {
    OFViewController::viewDidLoad();
    if (VuzoVedev::isLargeScreen()) view()->setBackgroundColor(UIColor::clearColor());
    if (mSelectUserWidget) mSelectUserWidget->setDelegate(this);
}

void OFExistingAccountController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    navigationItem()->setHidesBackButton(true);
    // OFIntroNavigationController observes this and answers with its fullscreenFrameOff.
    NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationFullscreenFrameOff, nullptr);
    stretchBackground(view());
    if (mAppNameLabel) mAppNameLabel->setText(NSFormat("Now Playing %@", VuzoVedev::applicationDisplayName()));
    // With the widget present, the rest, which describes a single account, does not apply.
    if (mSelectUserWidget) return;
    if (mUsernameLabel) mUsernameLabel->setText(VuzoVedev::lastLoggedInUserName());
    OFUser* local = VuzoVedev::localUser();
    // The score comes from the local user, while name and picture come from the last login;
    // without a local user the score reads 0.
    if (mScoreLabel) mScoreLabel->setText(std::to_string(local ? local->gamerScore() : 0));
    if (mProfileImageView) {
        mProfileImageView->useLocalPlayerProfilePictureDefault();
        mProfileImageView->setImageUrl(VuzoVedev::lastLoggedInUserProfilePictureUrl());
    }
}

void OFExistingAccountController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    customAnimateNavigationController(navigationController(), false);
}

void OFExistingAccountController::viewDidDisappear(bool animated) {
    OFViewController::viewDidDisappear(animated);
    customAnimateNavigationController(navigationController(), true);
}

// The picked user becomes the local user at once, before the login has answered. Both possible
// answers, continueFlow and onBootstrapFailure, take down the loading screen shown here, so a new
// outcome has to do the same.
void OFExistingAccountController::selectUserWidgetDidSelectUser(OFSelectUserWidget*, OFUser* user) {
    if (!user) return;
    VuzoVedev::setLocalUser(user);
    VuzoVedev::doBootstrapAsUserId(user->resourceId(), OFInvocation::invocationForTarget(this, sel("continueFlow")),
                                   OFInvocation::invocationForTarget(this, sel("onBootstrapFailure")));
    showLoadingScreen();
}

void OFExistingAccountController::_edit() {
    mEditing = !mEditing;
    if (mEditButton) {
        const char* title = mEditing ? "Done" : "Edit";
        // Both states get the title, so the old word does not come back while the button is
        // pressed.
        for (unsigned state : {UIControlStateNormal, UIControlStateHighlighted}) mEditButton->setTitle(title, state);
    }
    if (mSelectUserWidget) mSelectUserWidget->setEditing(mEditing);
}

// The login screen is known only as a UIViewController, so its two hooks are set by selector and
// skipped where it lacks them. Cancelling returns to this screen; completing goes on through
// continueFlow, as accepting the account does.
void OFExistingAccountController::_thisIsntMe() {
    UIViewController* login = OFControllerLoaderObjC::loader()->load("VuzoVedevAccountLogin");
    UINavigationController* nav = navigationController();
    if (!login || !nav) return;
    for (auto [selector, action] : {std::pair{"setOnCancelInvocation:", "popBackToMe"},
                                    std::pair{"setOnCompletionInvocation:", "continueFlow"}})
        if (login->respondsToSelector(sel(selector)))
            login->performSelector(sel(selector),
                                   NSArg(static_cast<NSObject*>(OFInvocation::invocationForTarget(this, sel(action)))));
    nav->pushViewController(login, true);
}

void OFExistingAccountController::_ok() { continueFlow(); }

void OFExistingAccountController::popBackToMe() {
    // Takes off whatever lies above this screen, not just the topmost one.
    if (UINavigationController* nav = navigationController()) nav->popToViewController(this, true);
}

// Reached from _ok, from a finished login here and from the login screen. Without a completed
// bootstrap, or when the next screen or the stack is missing, it falls back to dismiss, so the
// flow still closes and the completion runs.
void OFExistingAccountController::continueFlow() {
    hideLoadingScreen();
    if (!VuzoVedev::hasBootstrapCompleted()) {
        dismiss();
        return;
    }
    UIViewController* links = OFControllerLoaderObjC::loader()->load("LinkSocialNetworks");
    UINavigationController* nav = navigationController();
    if (!links || !nav) {
        dismiss();
        return;
    }
    // The completion is handed on instead of invoked, since the flow has not ended yet.
    if (links->respondsToSelector(sel("setOnCompletionInvocation:")))
        links->performSelector(sel("setOnCompletionInvocation:"),
                               NSArg(static_cast<NSObject*>(mOnCompletionInvocation.get())));
    nav->pushViewController(links, true);
}

// Runs once: a second call returns at the flag, so the completion is not invoked twice from here.
// The local reference is needed because closing the flow can release the last other one, and the
// completion field is read after that.
void OFExistingAccountController::dismiss() {
    if (mHasBeenDismissed) return;
    mHasBeenDismissed = true;
    Ref<OFExistingAccountController> keep(this);
    VuzoVedev::allowErrorScreens(true);
    VuzoVedev::dismissRootControllerOrItsModal();
    if (mOnCompletionInvocation) mOnCompletionInvocation->invoke();
}

void OFExistingAccountController::onBootstrapFailure() {
    OFDeadEndErrorController* error = OFDeadEndErrorController::deadEndErrorWithMessage(kReloginFailedMessage);
    hideLoadingScreen();
    UINavigationController* nav = navigationController();
    if (!error || !nav) return;
    auto* done = NSMakeAutoreleased<UIBarButtonItem>([&](UIBarButtonItem* item) {
        // Done targets this screen, not the error screen, so leaving the error closes the whole
        // flow and runs the completion.
        return item->initWithBarButtonSystemItem(UIBarButtonSystemItemDone, this, sel("dismiss"));
    });
    error->navigationItem()->setRightBarButtonItem(done);
    nav->pushViewController(error, true);
}
