#include "OFIntroNavigationController.h"


#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "OFContentFrameView.h"
#include "OFFramedNavigationController.h"
#include "OFNavigationController.h"
#include "OFSettings.h"
#include "OFWebNavController.h"
#include "OFWebURLTrust.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFIntroNavigationController, OFViewController,
    cls.method("fullscreenFrameOn", &OFIntroNavigationController::fullscreenFrameOn);
    cls.method("fullscreenFrameOff", &OFIntroNavigationController::fullscreenFrameOff);
    cls.method("displayLoadingView:", &OFIntroNavigationController::displayLoadingView);
    cls.method("removeLoadingView", &OFIntroNavigationController::removeLoadingView);
    cls.method("setApproved", &OFIntroNavigationController::setApproved);
)

namespace {
constexpr const char* kIntroFullscreenFrameOn = "OFNSNotificationFullscreenFrameOn";
OFIntroNavigationController* g_active = nullptr;
}  // namespace

OFIntroNavigationController* OFIntroNavigationController::activeIntroNavigationController() { return g_active; }

bool OFIntroNavigationController::initWithNavigationController(UINavigationController* controller) {
    if (!init()) return false;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, sel("fullscreenFrameOn"), kIntroFullscreenFrameOn, nullptr);
    center->addObserver(this, sel("fullscreenFrameOff"), OFNSNotificationFullscreenFrameOff, nullptr);
    mNavController = controller;
    // The wrapped stack's screens find this container above their stack.
    if (controller) controller->setParentViewController(this);
    view();
    g_active = this;
    VuzoVedev::setActiveIntroNavigationController(this);
    return true;
}

OFIntroNavigationController::~OFIntroNavigationController() {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->removeObserver(this, kIntroFullscreenFrameOn, nullptr);
    center->removeObserver(this, OFNSNotificationFullscreenFrameOff, nullptr);
    if (mNavController && mNavController->parentViewController() == this) mNavController->setParentViewController(nullptr);
    mNavController = nullptr;
    mContentFrameView = nullptr;
    mLoadingView = nullptr;
    if (g_active == this) {
        g_active = nullptr;
        VuzoVedev::setActiveIntroNavigationController(nullptr);
    }
}

float OFIntroNavigationController::bottomPadding() const {
    // On the large screen the wrapped screens reach the panel's bottom
    // (viewDidAppear gives them 628 x 468), so the frame goes round all of
    // them: a frame 55 points short left the screens' lowest band outside
    // it, on a light ground at the panel's edges.
    if (mFullscreenFrame || VuzoVedev::isLargeScreen()) return 0;
    return VuzoVedev::isInLandscapeMode() ? 40 : 50;
}

void OFIntroNavigationController::loadView() {
    // As large as the dashboard, wherever the presenter puts it.
    const CGRect dashboard = VuzoVedev::getDashboardBounds();
    UIView* own = NSMakeAutoreleased<UIView>(
        [&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, dashboard.size.width, dashboard.size.height)); });
    own->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(own);
}

void OFIntroNavigationController::viewDidLoad() {
    OFViewController::viewDidLoad();
    UIView* own = view();
    own->setClipsToBounds(true);
    if (mNavController) {
        UIView* wrapped = mNavController->view();
        wrapped->setFrame(CGRectInset(own->bounds(), kWrappedInset, kWrappedInset));
        wrapped->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        if (auto* nav = dynamic_cast<OFNavigationController*>(mNavController.get())) nav->setLoadingViewParent(own);
        mNavController->viewWillAppear(false);
        own->addSubview(wrapped);
        mNavController->viewDidAppear(false);
    }
    mContentFrameView = NSMakeAutoreleased<OFContentFrameView>(
        [&](OFContentFrameView* v) { return v->initWithFrame(own->bounds()); });
    own->addSubview(mContentFrameView);
    // On the large screen the frame's rounded corners lie on the dashboard's shadow.
    if (!VuzoVedev::isLargeScreen()) own->setBackgroundColor(UIColor::colorWithWhite(0.93f, 1));
    setFullscreenFrame(mFullscreenFrame, false);
    // A stack that draws its own frame leaves the drawing to this one.
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(mNavController.get()))
        if (UIView* frame = framed->frameView()) frame->setHidden(true);
}

void OFIntroNavigationController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    if (!VuzoVedev::isLargeScreen() && mContentFrameView) mContentFrameView->setFrame(view()->bounds());
}

void OFIntroNavigationController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    // Large screen: inset at the sides and the top, down to the panel's
    // bottom edge, where the rounded frame has no band of its own; the
    // screens' ground ended 6 points short and the shadow showed through.
    if (VuzoVedev::isLargeScreen() && mNavController) {
        const CGRect b = view()->bounds();
        mNavController->view()->setFrame(CGRectMake(kWrappedInset, kWrappedInset, b.size.width - 2 * kWrappedInset,
                                                    b.size.height - kWrappedInset));
    }
}

void OFIntroNavigationController::setFullscreenFrame(bool fullscreen, bool animated) {
    mFullscreenFrame = fullscreen;
    const float padding = bottomPadding();
    const CGRect dashboard = VuzoVedev::getDashboardBounds();
    const CGRect rect = CGRectMake(0, 0, dashboard.size.width, dashboard.size.height - padding);
    if (animated) {
        UIView::beginAnimations("introFrame", nullptr);
        UIView::setAnimationBeginsFromCurrentState(true);
    }
    if (mContentFrameView) mContentFrameView->setFrame(rect);
    if (mLoadingView) {
        CGRect loading = rect;
        loading.size.height -= VuzoVedev::isLargeScreen() ? kLargeScreenLoadingShortening : 0;
        mLoadingView->setFrame(loading);
    }
    if (animated) UIView::commitAnimations();
}

void OFIntroNavigationController::displayLoadingView(UIView* loading) {
    removeLoadingView();
    if (!loading) return;
    mLoadingView = loading;
    loading->setClipsToBounds(true);
    CGRect frame = mContentFrameView ? mContentFrameView->frame() : view()->bounds();
    frame.size.height -= VuzoVedev::isLargeScreen() ? kLargeScreenLoadingShortening : 0;
    loading->setFrame(frame);
    if (mContentFrameView) view()->insertSubviewBelowSubview(loading, mContentFrameView);
    else view()->addSubview(loading);
}

void OFIntroNavigationController::removeLoadingView() {
    if (mLoadingView) mLoadingView->removeFromSuperview();
    mLoadingView = nullptr;
}

void OFIntroNavigationController::setApproved() {
    // Only the web variant of the flow reloads its page, now as approved.
    auto* web = dynamic_cast<OFWebNavController*>(mNavController.get());
    if (!web) return;
    if (UIWebView* view = web->webView()) view->stopLoading();
    NSURL* page = NSURL::URLWithString(web->url());
    NSURL* server = NSURL::URLWithString(OFSettings::instance()->getSetting("server-url"));
    // The device's identifier goes to the client's own server only: a page of
    // the client's resources (a file) would not be found under a longer path.
    if (page && OFWebURLTrust::sameOrigin(page, server))
        web->setUrl(web->url() + "/udid/" + UIDevice::currentDevice()->uniqueIdentifier());
    web->loadInitialRequest();
}
