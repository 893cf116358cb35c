/*
 * Carries an account form from its submission to the screen that follows. A submitted form either
 * marks an added credential or starts a bootstrap, whose answer comes back through onBootstrapDone
 * or onBootstrapFailed. Success ends in pushCompletionControllerOrPopOut, which runs the owner's
 * invocation, pushes a closing screen or leaves the flow. mAddingAdditionalCredential, set from
 * outside, decides both how a form is handled and how far back the flow pops.
 */
#include "OFAccountSetupBaseController.h"

#include "OFControllerLoaderObjC.h"
#include "OFISerializer.h"
#include "OFProvider.h"
#include "OFShowMessageAndReturnController.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

// The bootstrap callbacks are looked up by these names through sel() in onFormSubmitted, so a name
// must change in both places.
NS_IMPLEMENT_CLASS(OFAccountSetupBaseController, OFFormControllerHelper,
    cls.field("privacyDisclosure", &OFAccountSetupBaseController::mPrivacyDisclosure);
    cls.method("setOnCompletionInvocation:", &OFAccountSetupBaseController::setOnCompletionInvocation);
    cls.method("setOnCancelInvocation:", &OFAccountSetupBaseController::setOnCancelInvocation);
    cls.method("setAddingAdditionalCredential:", &OFAccountSetupBaseController::setAddingAdditionalCredential);
    cls.method("onBootstrapDone:", &OFAccountSetupBaseController::onBootstrapDone);
    cls.method("onBootstrapFailed:", &OFAccountSetupBaseController::onBootstrapFailed);
    cls.method("cancelSetup", &OFAccountSetupBaseController::cancelSetup);
    cls.method("popOutOfAccountFlow", &OFAccountSetupBaseController::popOutOfAccountFlow);
    cls.method("pushCompletionControllerOrPopOut", &OFAccountSetupBaseController::pushCompletionControllerOrPopOut);
)

OFAccountSetupBaseController::~OFAccountSetupBaseController() = default;

void OFAccountSetupBaseController::addHiddenParameters(OFISerializer* parameterStream) {
    parameterStream->ioNSStringToKey("udid", UIDevice::currentDevice()->uniqueIdentifier());
}

UIViewController* OFAccountSetupBaseController::messageController(const std::string& message,
                                                                  const std::string& titleLabel,
                                                                  const std::string& title) {
    auto* screen =
        dynamic_cast<OFShowMessageAndReturnController*>(OFControllerLoaderObjC::loader()->load("ShowMessageAndReturn"));
    // Null when the loader gives nothing or a screen of another class; callers must allow for
    // that.
    if (!screen) return nullptr;
    // UIKit loads a view on first use, so asking for it here lets the labels exist before they are
    // filled.
    screen->view();
    if (screen->messageLabel()) screen->messageLabel()->setText(message);
    if (screen->messageTitleLabel()) screen->messageTitleLabel()->setText(titleLabel);
    if (!title.empty()) screen->setTitle(title);
    screen->navigationItem()->setHidesBackButton(true);
    return screen;
}

UIViewController* OFAccountSetupBaseController::getStandardLoggedInController() {
    // The name is read when the screen is built, so this must be called after the login it
    // reports.
    return messageController("You are now logged into VuzoVedev as:\n " + VuzoVedev::lastLoggedInUserName(),
                             "Switch Accounts", "");
}

// Finds the nearest screen below the account flow, searching from the top. With the stack home,
// settings, setup, setup it answers settings; with home, setup it answers nullptr, and
// popOutOfAccountFlow then pops to the root.
UIViewController* OFAccountSetupBaseController::getControllerToPopTo() {
    if (!mAddingAdditionalCredential) return nullptr;
    UINavigationController* nav = navigationController();
    if (!nav) return nullptr;
    const auto stack = nav->viewControllers();
    // The stack's first screen is never the answer: leaving to it is the root's pop.
    for (std::size_t i = stack.size(); i-- > 1;)
        if (!dynamic_cast<OFAccountSetupBaseController*>(stack[i])) return stack[i];
    return nullptr;
}

void OFAccountSetupBaseController::onFormSubmitted(NSObject*) {
    // Adding a credential keeps the current login, so no bootstrap is needed and the flow moves on
    // at once if the form is complete.
    if (mAddingAdditionalCredential) {
        VuzoVedev::setLoggedInUserHasNonDeviceCredential(true);
        if (isComplete()) pushCompletionControllerOrPopOut();
        return;
    }
    showLoadingScreen();
    // The old credentials go before the bootstrap starts, so a failure does not bring the former
    // account back.
    if (OFProvider* provider = VuzoVedev::provider()) provider->destroyLocalCredentials();
    VuzoVedev::doBootstrapAsUserId(overrideUserIdToBootstrapWith(),
                                   OFInvocation::invocationForTarget(this, sel("onBootstrapDone:")),
                                   OFInvocation::invocationForTarget(this, sel("onBootstrapFailed:")));
}

void OFAccountSetupBaseController::onBootstrapDone(NSObject*) {
    // Completion may take this controller off the navigation stack and release its last owner. The
    // extra reference keeps it alive until the method returns.
    Ref<OFAccountSetupBaseController> keep(this);
    hideLoadingScreen();
    VuzoVedev::reloadInactiveTabBars();
    pushCompletionControllerOrPopOut();
}

void OFAccountSetupBaseController::onBootstrapFailed(NSObject*) {
    // Nobody is logged in: telling the player so beats a screen that names the old account.
    hideLoadingScreen();
    // Needed after a failure too, since the tabs would otherwise go on showing the account that
    // was left.
    VuzoVedev::reloadInactiveTabBars();
    UIAlertView::alertWithTitle("Error", kBootstrapFailedMessage, nullptr, "Ok", {})->show();
}

bool OFAccountSetupBaseController::isInsideModal() const {
    UINavigationController* nav = navigationController();
    UIViewController* parent = nav ? nav->parentViewController() : nullptr;
    // The navigation controller counts as modal when its parent is presenting something; without a
    // parent the answer is false.
    return parent && parent->modalViewController();
}

void OFAccountSetupBaseController::pushCompletionControllerOrPopOut() {
    Ref<OFAccountSetupBaseController> keep(this);
    // The first of three ways that applies is taken: the owner's invocation replaces both the
    // closing screen and the pop.
    if (mOnCompletionInvocation) {
        mOnCompletionInvocation->invoke();
        return;
    }
    if (UIViewController* next = controllerToPushOnCompletion()) {
        Ref<UIViewController> hold(next);
        // The form behind is already done, so the closing screen offers no way back to it.
        next->navigationItem()->setHidesBackButton(true);
        if (auto* message = dynamic_cast<OFShowMessageAndReturnController*>(next))
            message->setControllerToPopTo(getControllerToPopTo());
        if (UINavigationController* nav = navigationController()) nav->pushViewController(next, true);
        return;
    }
    popOutOfAccountFlow();
}

void OFAccountSetupBaseController::popOutOfAccountFlow() {
    Ref<OFAccountSetupBaseController> keep(this);
    UINavigationController* nav = navigationController();
    if (!nav) return;
    // Dismissing takes the whole navigation stack away, so no pop is needed.
    if (isInsideModal()) {
        nav->parentViewController()->dismissModalViewControllerAnimated(true);
        return;
    }
    if (UIViewController* target = getControllerToPopTo()) nav->popToViewController(target, true);
    else nav->popToRootViewControllerAnimated(true);
}

void OFAccountSetupBaseController::cancelSetup() {
    Ref<OFAccountSetupBaseController> keep(this);
    // As with completion, the owner's invocation replaces the default. Without one, cancelling
    // outside a modal does nothing.
    if (mOnCancelInvocation) {
        mOnCancelInvocation->invoke();
        return;
    }
    // isInsideModal() is true only with a navigation controller that has a parent, so neither is
    // tested again.
    if (isInsideModal()) navigationController()->parentViewController()->dismissModalViewControllerAnimated(true);
}
