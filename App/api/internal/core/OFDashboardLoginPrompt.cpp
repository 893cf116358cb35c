#include "OFDashboardLoginPrompt.h"

#include "OFInvocation.h"
#include "OFProvider.h"
#include "OFReachability.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFDashboardLoginPrompt, NSObject,
    cls.method("loginSucceeded", &OFDashboardLoginPrompt::loginSucceeded);
    cls.method("loginFailed", &OFDashboardLoginPrompt::loginFailed);
)

namespace {
// The latest request, kept until the next one or the client's end: the
// alerts it shows do not retain their delegate and still report to it after
// a button's tap.
Ref<OFDashboardLoginPrompt> gCurrent;
}  // namespace

void OFDashboardLoginPrompt::start(const std::string& tabControllerName, NSArray* controllers) {
    Ref<OFDashboardLoginPrompt> prompt = NSCreate<OFDashboardLoginPrompt>();
    prompt->tab_ = tabControllerName;
    prompt->controllers_ = controllers;
    reset();
    gCurrent = prompt;
    // Without a network the login cannot go through: say so at once.
    if (OFReachability::isConnectedToInternet()) prompt->tryLogin();
    else prompt->showAlert();
}

void OFDashboardLoginPrompt::reset() {
    // An alert still up no longer reports to it.
    for (UIAlertView* alert : UIAlertView::visibleAlerts())
        if (alert->delegate() == gCurrent.get()) alert->setDelegate(nullptr);
    gCurrent = nullptr;
}

void OFDashboardLoginPrompt::tryLogin() {
    waiting_ = true;
    VuzoVedev::doBootstrapAsUserId(VuzoVedev::lastLoggedInUserId(),
                                   OFInvocation::invocationForTarget(this, sel("loginSucceeded")),
                                   OFInvocation::invocationForTarget(this, sel("loginFailed")));
}

void OFDashboardLoginPrompt::showAlert() {
    UIAlertView* alert = UIAlertView::alertWithTitle(kTitle, kMessage, this, "OK", {kRetryTitle});
    if (alert) alert->show();
}

void OFDashboardLoginPrompt::loginSucceeded() {
    Ref<OFDashboardLoginPrompt> keep(this);
    if (!waiting_ || gCurrent.get() != this) return;
    waiting_ = false;
    OFProvider* provider = VuzoVedev::provider();
    if (provider && provider->isAuthenticated()) VuzoVedev::presentRootControllerWithTabbedDashboard(tab_, controllers_.get());
    else showAlert();
}

void OFDashboardLoginPrompt::loginFailed() {
    Ref<OFDashboardLoginPrompt> keep(this);
    if (!waiting_ || gCurrent.get() != this) return;
    waiting_ = false;
    showAlert();
}

void OFDashboardLoginPrompt::alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {
    Ref<OFDashboardLoginPrompt> keep(this);
    if (gCurrent.get() != this) return;
    if (alertView && buttonIndex >= 0 && buttonIndex < alertView->numberOfButtons() &&
        alertView->buttonTitles()[static_cast<size_t>(buttonIndex)] == kRetryTitle)
        tryLogin();
}
