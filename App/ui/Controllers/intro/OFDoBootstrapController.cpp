#include "OFDoBootstrapController.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFReachability.h"
#include "OFSettings.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFDoBootstrapController, OFViewController,
    cls.field("titleLabel", &OFDoBootstrapController::mTitleLabel);
    cls.field("messageLabel", &OFDoBootstrapController::mMessageLabel);
    cls.field("activityIndicator", &OFDoBootstrapController::mActivityIndicator);
    cls.field("skipButton", &OFDoBootstrapController::mSkipButton);
    cls.method("setOnCompletionInvocation:", &OFDoBootstrapController::setOnCompletionInvocation);
    cls.method("onUsersFound:", &OFDoBootstrapController::onUsersFound);
    cls.method("onBootstrapSuccess", &OFDoBootstrapController::onBootstrapSuccess);
    cls.method("onBootstrapFailure", &OFDoBootstrapController::onBootstrapFailure);
    cls.method("_skip", &OFDoBootstrapController::_skip);
)

namespace {
// The account screens take what this one hands them by selector, so that a
// screen of that name from anywhere (a test's, a later family's) fits.
void tell(NSObject* target, const char* selector, NSArg value) {
    SEL s = sel(selector);
    if (target && target->respondsToSelector(s)) target->performSelector(s, value);
}
}  // namespace

OFDoBootstrapController::~OFDoBootstrapController() = default;

std::string OFDoBootstrapController::failureMessage() {
    const std::string address = OFSettings::instance()->getSetting("support-email");
    if (address.empty()) return kFailureMessage;
    return std::string(kFailureMessage) + " If it keeps happening, write to " + address + " for help.";
}

void OFDoBootstrapController::setOnCompletionInvocation(OFInvocation* invocation) {
    mOnCompletionInvocation = invocation;
}

void OFDoBootstrapController::viewDidLoad() {
    OFViewController::viewDidLoad();
    if (mMessageLabel) mMessageLabel->setHidden(true);
    if (mSkipButton) mSkipButton->setHidden(true);
    if (mActivityIndicator) {
        // Light and large: a grey one vanishes into the intro flow's grey pattern.
        mActivityIndicator->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyleWhiteLarge);
        mActivityIndicator->startAnimating();
    }
}

void OFDoBootstrapController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    VuzoVedev::allowErrorScreens(false);
    navigationItem()->setHidesBackButton(true);
}

void OFDoBootstrapController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHidden(true, true);
    if (!mLookingUp && !mSkipped) {
        if (OFReachability::isConnectedToInternet()) {
            mLookingUp = true;
            OFUserService::findUsersForLocalDevice(OFInvocation::invocationForTarget(this, sel("onUsersFound:")),
                                                   OFInvocation::invocationForTarget(this, sel("onBootstrapFailure")));
        } else {
            showMessage(kOfflineMessage);
        }
    }
    NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationFullscreenFrameOff, nullptr);
}

void OFDoBootstrapController::onUsersFound(NSObject* found) {
    if (mSkipped) return;
    std::vector<OFUser*> users;
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(found))
        for (NSObject* o : *series)
            if (auto* user = dynamic_cast<OFUser*>(o)) users.push_back(user);
    OFInvocation* success = OFInvocation::invocationForTarget(this, sel("onBootstrapSuccess"));
    OFInvocation* failure = OFInvocation::invocationForTarget(this, sel("onBootstrapFailure"));
    if (users.size() == 1) {
        VuzoVedev::doBootstrapAsUserId(users[0]->resourceId(), success, failure);
    } else if (users.size() > 1) {
        mLookingUp = false;
        UIViewController* picker = OFControllerLoaderObjC::loader()->load("ExistingAccountMultiple");
        if (!picker) {
            showMessage(failureMessage());
            return;
        }
        NSArray* list = static_cast<OFPaginatedSeries*>(found)->objects();
        if (picker->respondsToSelector(sel("selectUserWidget"))) {
            NSArg widget = picker->performSelector(sel("selectUserWidget"));
            NSObject* w = std::holds_alternative<NSObject*>(widget) ? std::get<NSObject*>(widget) : nullptr;
            tell(w, "setHideHeader:", NSArg(true));
            tell(w, "setUserResources:", NSArg(static_cast<NSObject*>(list)));
        }
        tell(picker, "setOnCompletionInvocation:", NSArg(static_cast<NSObject*>(mOnCompletionInvocation.get())));
        pushAccountScreen(picker, true);
    } else {
        VuzoVedev::doBootstrapAsNewUser(success, failure);
    }
}

void OFDoBootstrapController::onBootstrapSuccess() {
    if (mSkipped || !mLookingUp) return;
    mLookingUp = false;
    NSObject* completion = mOnCompletionInvocation.get();
    UIViewController* next = nullptr;
    if (VuzoVedev::loggedInUserIsNewUser()) {
        next = OFControllerLoaderObjC::loader()->load("NewAccount");
        tell(next, "setHideNavigationBar:", NSArg(true));
        tell(next, "setCloseDashboardOnCompletion:", NSArg(true));
        tell(next, "setOnCompletionInvocation:", NSArg(completion));
        if (next && VuzoVedev::isLargeScreen() && next->respondsToSelector(sel("hideContentFrame"))) {
            next->view();
            next->performSelector(sel("hideContentFrame"));
        }
    } else {
        next = OFControllerLoaderObjC::loader()->load("ExistingAccount");
        tell(next, "setOnCompletionInvocation:", NSArg(completion));
    }
    if (!next) {
        showMessage(failureMessage());
        return;
    }
    pushAccountScreen(next, false);
}

void OFDoBootstrapController::onBootstrapFailure() {
    if (mSkipped || !mLookingUp) return;
    mLookingUp = false;
    showMessage(failureMessage());
}

void OFDoBootstrapController::pushAccountScreen(UIViewController* screen, bool animated) {
    if (UINavigationController* nav = navigationController()) nav->pushViewController(screen, animated);
}

void OFDoBootstrapController::showMessage(const std::string& text) {
    view();
    if (mActivityIndicator) {
        mActivityIndicator->stopAnimating();
        mActivityIndicator->setHidden(true);
    }
    if (mTitleLabel) mTitleLabel->setText("Error");
    if (mMessageLabel) {
        mMessageLabel->setText(text);
        mMessageLabel->setHidden(false);
    }
    if (mSkipButton) mSkipButton->setHidden(false);
}

void OFDoBootstrapController::_skip() {
    if (mSkipped) return;
    mSkipped = true;
    Ref<OFDoBootstrapController> keep(this);
    VuzoVedev::allowErrorScreens(true);
    VuzoVedev::dismissRootControllerOrItsModal();
    if (mOnCompletionInvocation) mOnCompletionInvocation->invoke();
}
