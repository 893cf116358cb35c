#include "OFWebApprovalController.h"

#include "Foundation/NSError.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "NSString+OFURLEscapingAdditions.h"
#include "OFControllerLoaderObjC.h"
#include "OFLogging.h"
#include "OFUserRivorApprovalController.h"
#include "UIKit/UIColor.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFWebApprovalController, OFWebViewController,
    cls.method("show", &OFWebApprovalController::show);
    cls.method("switchToNativeIfNotYetLoaded", &OFWebApprovalController::switchToNativeIfNotYetLoaded);
    cls.method("webViewDidFinishDelayedLoad:", &OFWebApprovalController::webViewDidFinishDelayedLoad);
    cls.method("_webActionApprove:", &OFWebApprovalController::_webActionApprove);
    cls.method("_webActionDecline:", &OFWebApprovalController::_webActionDecline);
)

namespace {
// Only the page's own layouts tell that the right page came.
bool isApprovalPageClass(const std::string& name) { return name == "ipad" || name == "landscape" || name == "portrait"; }

void fullscreenFrameOff() {
    NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationFullscreenFrameOff, nullptr);
}
}  // namespace

OFWebApprovalController::~OFWebApprovalController() {
    stopTimer();
    NSObject::cancelPreviousPerformRequests(this);
}

std::string OFWebApprovalController::getAction() {
    return "/web_views/simple_intro/" + OFURIPercentEscape(VuzoVedev::applicationDisplayName());
}

NSDictionary* OFWebApprovalController::getDispatchDictionary() {
    NSMutableDictionary* dispatch = NSMutableDictionary::dictionaryWithDictionary(OFWebViewController::getDispatchDictionary());
    dispatch->setObject(NSString::stringWithString("_webActionApprove:"), "approve");
    dispatch->setObject(NSString::stringWithString("_webActionDecline:"), "decline");
    return dispatch;
}

void OFWebApprovalController::startTimer(double seconds, const char* selector) {
    stopTimer();
    mLoadingTimeoutTimer = NSTimer::scheduledTimerWithTimeInterval(seconds, this, sel(selector), nullptr, false);
}

void OFWebApprovalController::stopTimer() {
    if (mLoadingTimeoutTimer) mLoadingTimeoutTimer->invalidate();
    mLoadingTimeoutTimer = nullptr;
}

void OFWebApprovalController::loadWebContent() {
    OFWebViewController::loadWebContent();
    view()->setBackgroundColor(UIColor::grayColor());
    webView()->setBackgroundColor(UIColor::grayColor());
    webView()->setAlpha(0.0f);
    // Loaded out of sight, behind everything on the top window (unless the
    // screen is on show already).
    UIWindow* top = VuzoVedev::getTopApplicationWindow();
    if (top && !view()->window()) {
        view()->setFrame(VuzoVedev::getDashboardBounds());
        top->addSubview(view());
        top->sendSubviewToBack(view());
    }
    startTimer(kShowAfterSeconds, "show");
}

void OFWebApprovalController::webViewDidFinishLoad(UIWebView* web) {
    if (mSwitchedToNative) return;
    const std::string bodyClass = web->stringByEvaluatingJavaScriptFromString("document.body.className");
    if (!isApprovalPageClass(bodyClass)) {
        switchToNative(NSError::errorWithDomain("ServerError", 0, nullptr));
        return;
    }
    performSelectorAfterDelay(sel("webViewDidFinishDelayedLoad:"), web, kDelayedFinishSeconds);
}

void OFWebApprovalController::webViewDidFinishDelayedLoad(NSObject* web) {
    if (mSwitchedToNative) return;
    OFWebViewController::webViewDidFinishLoad(static_cast<UIWebView*>(web));
    mIsLoaded = true;
    UIView::beginAnimations("OFWebApprovalFadeIn", nullptr);
    webView()->setAlpha(1.0f);
    UIView::commitAnimations();
    show();
}

void OFWebApprovalController::show() {
    // Once: a later call (another dashboard opening) must not cancel the
    // native fallback's timer that the first one started.
    if (mIsShown) return;
    stopTimer();
    // The screen was taken out of its stack to load behind the game: back
    // into the stack's view before the container shows.
    UINavigationController* nav = navigationController();
    if (nav && nav->isViewLoaded() && nav->topViewController() == this && view()->superview() != nav->view()) {
        view()->removeFromSuperview();
        view()->setFrame(nav->view()->bounds());
        // Where a pushed screen goes: under the bar, over the stack's own
        // background (at the very bottom that background would hide the page).
        UIView* bar = nav->navigationBar();
        if (bar && bar->superview() == nav->view()) nav->view()->insertSubviewBelowSubview(view(), bar);
        else nav->view()->addSubview(view());
    }
    if (UIViewController* intro = VuzoVedev::activeIntroNavigationController())
        VuzoVedev::presentRootControllerWithModal(intro);
    mIsShown = true;
    if (!mIsLoaded) startTimer(kNativeAfterShowSeconds, "switchToNativeIfNotYetLoaded");
}

void OFWebApprovalController::switchToNativeIfNotYetLoaded() {
    mLoadingTimeoutTimer = nullptr;
    if (mIsLoaded) return;
    OFLog(kOFLogRankDiagnostic, "OFWebApprovalController: LOAD TIMEOUT :: Switching to native view");
    mStoppedForTimeout = true;
    webView()->stopLoading();
    // An engine that reports nothing for a stopped load still gets the native screen.
    if (!mSwitchedToNative) switchToNative(NSError::errorWithDomain("NSURLErrorDomain", -999, nullptr));
}

void OFWebApprovalController::webViewDidFailLoadWithError(UIWebView*, NSError* error) {
    // A load replaced by the next one (cancelled, interrupted) is no failure
    // of the page, unless this screen stopped it for taking too long.
    if (errorPageForError(error).empty() && !mStoppedForTimeout) return;
    switchToNative(error);
}

void OFWebApprovalController::switchToNative(NSError* error) {
    if (mSwitchedToNative) return;
    mSwitchedToNative = true;
    stopTimer();
    NSObject::cancelPreviousPerformRequests(this, sel("webViewDidFinishDelayedLoad:"));
    OFLog(kOFLogRankDiagnostic, "Error Loading Webview: %@", error ? error->localizedDescription() : std::string());
    Ref<OFWebApprovalController> keep(this);
    auto* native =
        dynamic_cast<OFUserRivorApprovalController*>(OFControllerLoaderObjC::loader()->load("UserRivorApproval"));
    if (native) {
        native->setApprovedInvocation(mOnApprovedInvocation);
        native->setDeniedInvocation(mOnDeniedInvocation);
        fullscreenFrameOff();
        if (UINavigationController* nav = navigationController()) {
            if (view()->superview() && (!nav->isViewLoaded() || view()->superview() != nav->view()))
                view()->removeFromSuperview();
            nav->setViewControllers({native}, false);
        }
    } else {
        OFLog(kOFLogRankDeveloperWarning, "No page called \"UserRivorApproval\" to fall back on.");
    }
    mIsLoaded = true;
    show();
    // Kept to the end of the turn: the stack no longer holds this screen.
    NSAutorelease(NSRetain(this));
}

void OFWebApprovalController::viewWillAppear(bool animated) {
    OFWebViewController::viewWillAppear(animated);
    webView()->setAlpha(mIsLoaded ? 1.0f : 0.0f);
    view()->sizeToFit();
}

void OFWebApprovalController::viewDidAppear(bool animated) {
    OFWebViewController::viewDidAppear(animated);
    webView()->setAlpha(mIsLoaded ? 1.0f : 0.0f);
}

bool OFWebApprovalController::_webActionApprove(NSArray*) {
    VuzoVedev::userDidApproveRivor(true, mOnApprovedInvocation);
    fullscreenFrameOff();
    return true;
}

bool OFWebApprovalController::_webActionDecline(NSArray*) {
    Ref<OFWebApprovalController> keep(this);
    Ref<OFInvocation> denied = mOnDeniedInvocation;
    VuzoVedev::userDidApproveRivor(false);
    VuzoVedev::allowErrorScreens(true);
    VuzoVedev::dismissRootControllerOrItsModal();
    if (denied) denied->invoke();
    return true;
}
