/*
 * Asks the player whether to use the service, and reports the answer. install registers the page
 * as the approval login screen; when approval is needed, presentApprovalFlow loads the page, wraps
 * it in a navigation stack and the intro container, and presents it modally. The two buttons then
 * pass the choice to VuzoVedev, with the matching invocation run on approval or denial. Error
 * screens are held back from the page's appearance until dismiss allows them again.
 */
#include "OFUserRivorApprovalController.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "OFContentFrameView.h"
#include "OFControllerLoaderObjC.h"
#include "OFIntroNavigationController.h"
#include "OFLogging.h"
#include "OFNavigationController.h"
#include "OFSettings.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev+LoginScreens.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFUserRivorApprovalController, OFViewController,
    cls.field("appNameLabel", &OFUserRivorApprovalController::mAppNameLabel);
    cls.method("setApprovedInvocation:", &OFUserRivorApprovalController::setApprovedInvocation);
    cls.method("setDeniedInvocation:", &OFUserRivorApprovalController::setDeniedInvocation);
    cls.method("clickedUseRivor", &OFUserRivorApprovalController::clickedUseRivor);
    cls.method("clickedDontUseRivor", &OFUserRivorApprovalController::clickedDontUseRivor);
    cls.method("onTerms", &OFUserRivorApprovalController::onTerms);
)

namespace {
constexpr int kUseButtonTag = 1;
constexpr int kButtonCap = 7;
}  // namespace

OFUserRivorApprovalController::~OFUserRivorApprovalController() = default;

void OFUserRivorApprovalController::install() {
    // Starts from the current set and replaces just the approval entry, so the other login screens
    // stay as they were.
    VuzoVedev::LoginScreens screens = OFCurrentLoginScreens();
    screens.approval = [](OFInvocation* approved, OFInvocation* denied) {
        // A false result means nothing was presented, so the fallback has to take over or the
        // question would go unanswered.
        if (!presentApprovalFlow(approved, denied)) OFApprovalScreenNotShown();
    };
    VuzoVedev::setLoginScreens(std::move(screens));
}

bool OFUserRivorApprovalController::presentApprovalFlow(OFInvocation* approved, OFInvocation* denied) {
    // Nothing to lay the screen over (a client started before the game's window).
    if (!VuzoVedev::getTopApplicationWindow()) {
        OFLog(kOFLogRankDeveloperWarning, "No window to show \"UserRivorApproval\" on; the approval is left to the game.");
        return false;
    }
    auto* approval =
        dynamic_cast<OFUserRivorApprovalController*>(OFControllerLoaderObjC::loader()->load("UserRivorApproval"));
    if (!approval) {
        OFLog(kOFLogRankDeveloperWarning, "No page called \"UserRivorApproval\"; the approval is not asked for.");
        return false;
    }
    // Both invocations are in place before the page is presented, so a button can't be pressed
    // without them.
    approval->setApprovedInvocation(approved);
    approval->setDeniedInvocation(denied);
    auto* stack = NSMakeAutoreleased<OFNavigationController>(
        [approval](OFNavigationController* n) { return n->initWithRootViewController(approval); });
    // The container supplies the frame around the page, so the inner stack shows neither its bar
    // nor its background.
    stack->setNavigationBarHidden(true, false);
    stack->hideBackground();
    auto* intro = NSMakeAutoreleased<OFIntroNavigationController>(
        [stack](OFIntroNavigationController* c) { return c->initWithNavigationController(stack); });
    // Posted after the container is made, because the container is what follows this notification;
    // sent earlier, it would not reach it.
    NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationFullscreenFrameOff, nullptr);
    UIViewController* root = VuzoVedev::getRootController();
    // With the dashboard already open, the flow is laid over the existing root controller.
    // Otherwise a root is presented together with the flow as its modal.
    if (VuzoVedev::isDashboardHubOpen() && root) root->presentModalViewController(intro, true);
    else VuzoVedev::presentRootControllerWithModal(intro);
    return true;
}

void OFUserRivorApprovalController::viewDidLoad() {
    OFViewController::viewDidLoad();
    if (auto* use = dynamic_cast<UIButton*>(view()->viewWithTag(kUseButtonTag))) {
        // Caps of 7 keep the edges of the button image unstretched when the button is wider or
        // taller than the image.
        if (UIImage* image = use->backgroundImageForState(UIControlStateNormal))
            use->setBackgroundImage(image->stretchableImageWithLeftCapWidth(kButtonCap, kButtonCap),
                                    UIControlStateNormal);
    }
    if (mAppNameLabel) mAppNameLabel->setText(VuzoVedev::applicationDisplayName() + " is VuzoVedev Enabled!");
}

void OFUserRivorApprovalController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // Keeps error screens from covering the question while it is open.
    VuzoVedev::allowErrorScreens(false);
    NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationFullscreenFrameOff, nullptr);
}

void OFUserRivorApprovalController::clickedUseRivor() {
    // Handling the answer can take the page down and release this controller, so it is held until
    // the method returns.
    Ref<OFUserRivorApprovalController> keep(this);
    VuzoVedev::userDidApproveRivor(true, mApprovedInvocation);
}

void OFUserRivorApprovalController::clickedDontUseRivor() {
    Ref<OFUserRivorApprovalController> keep(this);
    // Taken before the page is dismissed, because it is invoked last, when the choice is recorded
    // and the page is on its way out.
    Ref<OFInvocation> denied = mDeniedInvocation;
    VuzoVedev::userDidApproveRivor(false);
    dismiss();
    if (denied) denied->invoke();
}

// Allows error screens again before closing, undoing what viewWillAppear did.
void OFUserRivorApprovalController::dismiss() {
    VuzoVedev::allowErrorScreens(true);
    VuzoVedev::dismissRootControllerOrItsModal();
}

std::string OFUserRivorApprovalController::termsAddress() {
    std::string server = OFSettings::instance()->getSetting("server-url");
    // Drops one trailing slash so the join has a single one: "host/" and "host" both give
    // "host/tos.iphone". An empty setting leaves just the path.
    if (!server.empty() && server.back() == '/') server.pop_back();
    return server + "/tos.iphone";
}

void OFUserRivorApprovalController::onTerms() {
    // By name: the in-app browser is left out of builds without a web engine.
    UIViewController* web = OFControllerLoaderObjC::loader()->load("CommonWebView");
    UIViewController* root = VuzoVedev::getRootController();
    // Both are needed: the browser page to show and a root controller to present it on. Without
    // either, the approval page simply stays as it is.
    if (!web || !root) {
        OFLog(kOFLogRankDiagnostic, "No page called \"%@\"; the terms are not shown.", std::string("CommonWebView"));
        return;
    }
    web->setTitle("Terms of Service");
    // The page is known here only by name, so the address is passed through a selector, and only
    // if the page answers to it.
    if (web->respondsToSelector(sel("loadUrl:")))
        web->performSelector(sel("loadUrl:"), NSArg(NSString::stringWithString(termsAddress())));
    // The browser gets a navigation controller of its own, whose bar can show the title set above.
    auto* navigation = NSMakeAutoreleased<UINavigationController>(
        [web](UINavigationController* n) { return n->initWithRootViewController(web); });
    root->presentModalViewController(navigation, true);
}
