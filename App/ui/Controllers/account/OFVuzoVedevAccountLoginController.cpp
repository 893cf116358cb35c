/*
 * Runs the e-mail login form and two ways out of it: picking another account type, or creating a
 * new account through a bootstrap that answers in onNewAccountBootstrapped or onNewAccountFailed.
 * Whoever opens the screen sets the completion and cancel invocations, and both ways out hand them
 * to the next screen, so the opener still hears how the flow ended. Those invocations should be
 * set before the player can leave the form.
 */
#include "OFVuzoVedevAccountLoginController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "OFControllerLoaderObjC.h"
#include "OFFBSession.h"
#include "OFISerializer.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScrollView.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFVuzoVedevAccountLoginController, OFAccountSetupBaseController,
    cls.field("contentView", &OFVuzoVedevAccountLoginController::mContentView);
    cls.field("scrollView", &OFVuzoVedevAccountLoginController::mScrollView);
    cls.field("introFlowSpacer", &OFVuzoVedevAccountLoginController::mIntroFlowSpacer);
    cls.method("setHideIntroFlowSpacer:", &OFVuzoVedevAccountLoginController::setHideIntroFlowSpacer);
    cls.method("usedOtherAccountType", &OFVuzoVedevAccountLoginController::usedOtherAccountType);
    cls.method("createNewAccount", &OFVuzoVedevAccountLoginController::createNewAccount);
    cls.method("onNewAccountBootstrapped:", &OFVuzoVedevAccountLoginController::onNewAccountBootstrapped);
    cls.method("onNewAccountFailed:", &OFVuzoVedevAccountLoginController::onNewAccountFailed);
)

OFVuzoVedevAccountLoginController::~OFVuzoVedevAccountLoginController() = default;

void OFVuzoVedevAccountLoginController::populateViewDataMap(NSMutableDictionary* dataMap) {
    dataMap->setObject(NSString::stringWithString("email"), "1");
    dataMap->setObject(NSString::stringWithString("password"), "2");
}

// The base class writes its own parameters first. The type sent here is the same "http_basic"
// string that the credential cell's table knows.
void OFVuzoVedevAccountLoginController::addHiddenParameters(OFISerializer* parameterStream) {
    OFAccountSetupBaseController::addHiddenParameters(parameterStream);
    parameterStream->ioNSStringToKey("credential_type", "http_basic");
}

// May be called before or after the view is loaded: the flag is kept in either case, and a spacer
// that already exists is changed at once.
void OFVuzoVedevAccountLoginController::setHideIntroFlowSpacer(bool hide) {
    mHideIntroFlowSpacer = hide;
    if (mIntroFlowSpacer) mIntroFlowSpacer->setHidden(hide);
}

void OFVuzoVedevAccountLoginController::viewDidLoad() {
    OFAccountSetupBaseController::viewDidLoad();
    // Set before the view was loaded: applied now.
    if (mIntroFlowSpacer) mIntroFlowSpacer->setHidden(mHideIntroFlowSpacer);
}

// Posted on each appearance and matched by the Off notification in viewWillDisappear, also when
// another screen is merely pushed on top. Keep the two in step, or listeners stay in the wrong
// state.
void OFVuzoVedevAccountLoginController::viewWillAppear(bool animated) {
    OFAccountSetupBaseController::viewWillAppear(animated);
    NSNotificationCenter::defaultCenter()->postNotificationName("OFNSNotificationFullscreenFrameOn", nullptr);
}

void OFVuzoVedevAccountLoginController::viewWillDisappear(bool animated) {
    OFAccountSetupBaseController::viewWillDisappear(animated);
    NSNotificationCenter::defaultCenter()->postNotificationName("OFNSNotificationFullscreenFrameOff", nullptr);
}

void OFVuzoVedevAccountLoginController::cancelSetup() {
    // Taken down before the base class cancels, so that it does not linger when the screen goes
    // away.
    hideLoadingScreen();
    OFAccountSetupBaseController::cancelSetup();
}

void OFVuzoVedevAccountLoginController::usedOtherAccountType() {
    // The cast is needed because the invocations are handed over through the base class's setters.
    // If the screen is of another kind, nothing is pushed.
    auto* next = dynamic_cast<OFAccountSetupBaseController*>(OFControllerLoaderObjC::loader()->load("SelectAccountType"));
    UINavigationController* nav = navigationController();
    if (!next || !nav) return;
    next->setOnCompletionInvocation(onCompletionInvocation());
    next->setOnCancelInvocation(onCancelInvocation());
    nav->pushViewController(next, true);
}

void OFVuzoVedevAccountLoginController::createNewAccount() {
    showLoadingScreen();
    // Keeps the player from going back while the reply is due; onNewAccountFailed shows the button
    // again.
    navigationItem()->setHidesBackButton(true);
    VuzoVedev::doBootstrapAsNewUser(OFInvocation::invocationForTarget(this, sel("onNewAccountBootstrapped:")),
                                    OFInvocation::invocationForTarget(this, sel("onNewAccountFailed:")));
}

void OFVuzoVedevAccountLoginController::onNewAccountBootstrapped(NSObject*) {
    // Keeps this screen alive to the end of the method, as its fields are still read after calls
    // that could release it.
    Ref<OFVuzoVedevAccountLoginController> keep(this);
    hideLoadingScreen();
    // A Facebook session left from an earlier login must not carry over to the new account.
    if (OFFBSession* facebook = OFFBSession::session()) facebook->logout();
    UIViewController* next = OFControllerLoaderObjC::loader()->load("NewAccount");
    UINavigationController* nav = navigationController();
    if (!next || !nav) return;
    // Until the push nothing here owns the loaded screen, so this reference keeps it alive through
    // the calls in between.
    Ref<UIViewController> hold(next);
    // The name screen is another family's: reached through the setters it registers.
    OFInvocation* completion = onCompletionInvocation();
    // With no completion set by the opener, the name screen would have nothing to call when it is
    // done; leaving the account flow is the fallback.
    if (!completion) completion = OFInvocation::invocationForTarget(this, sel("popOutOfAccountFlow"));
    auto call = [&](const char* selector, NSArg value) {
        // A selector the screen does not register is skipped, so a screen with fewer setters can
        // still be pushed.
        if (next->respondsToSelector(sel(selector))) next->performSelector(sel(selector), value);
    };
    call("setOnCompletionInvocation:", NSArg(static_cast<NSObject*>(completion)));
    // Cancel has no fallback: when the opener set none, the name screen's own setting is left
    // alone.
    if (onCancelInvocation()) call("setOnCancelInvocation:", NSArg(static_cast<NSObject*>(onCancelInvocation())));
    call("setAllowNavigatingBack:", NSArg(true));
    call("setHideNavigationBar:", NSArg(false));
    nav->pushViewController(next, true);
    if (VuzoVedev::isShowingFullScreen() && next->respondsToSelector(sel("hideIntroFlowViews")))
        next->performSelector(sel("hideIntroFlowViews"));
}

void OFVuzoVedevAccountLoginController::onNewAccountFailed(NSObject*) {
    hideLoadingScreen();
    UIAlertView::alertWithTitle("Error",
                                "There was an error creating a new account. Please verify you are online and try "
                                "again.",
                                nullptr, "Ok", {})
        ->show();
    navigationItem()->setHidesBackButton(false);
}
