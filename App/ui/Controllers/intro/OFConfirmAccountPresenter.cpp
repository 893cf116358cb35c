#include "OFConfirmAccountPresenter.h"

#include "OFConfirmAccountScreen.h"
#include "OFContentFrameView.h"
#include "OFControllerLoaderObjC.h"
#include "OFDoBootstrapController.h"
#include "OFIntroNavigationController.h"
#include "OFInvocation.h"
#include "OFNavigationController.h"
#include "VuzoVedev.h"

namespace {
[[maybe_unused]] const bool g_confirmAccountPresenterInstalled = (OFConfirmAccountPresenter::install(), true);
}  // namespace

void OFConfirmAccountPresenter::install() { OFSetConfirmAccountScreen(&OFConfirmAccountPresenter::present); }

UINavigationController* OFConfirmAccountPresenter::activeStack() {
    if (UINavigationController* nav = VuzoVedev::getActiveNavigationController()) return nav;
    OFIntroNavigationController* intro = OFIntroNavigationController::activeIntroNavigationController();
    return intro ? intro->navController() : nullptr;
}

void OFConfirmAccountPresenter::present(OFInvocation* onCompletion, bool useModalInDashboard) {
    Ref<OFInvocation> completion(onCompletion);
    auto* screen = dynamic_cast<OFDoBootstrapController*>(OFControllerLoaderObjC::loader()->load("DoBootstrap"));
    if (!screen) {
        // Nothing to show: the flow ends as if the player had skipped it.
        VuzoVedev::dismissConfirmAccountFlow();
        if (completion) completion->invoke();
        return;
    }
    screen->setOnCompletionInvocation(completion.get());
    UINavigationController* stack = VuzoVedev::isShowingFullScreen() && !useModalInDashboard ? activeStack() : nullptr;
    if (stack) {
        stack->pushViewController(screen, true);
        return;
    }
    presentInNewIntroNavigationController(screen);
}

void OFConfirmAccountPresenter::presentInNewIntroNavigationController(UIViewController* screen) {
    auto* stack = NSMakeAutoreleased<OFNavigationController>(
        [&](OFNavigationController* n) { return n->initWithRootViewController(screen); });
    stack->setNavigationBarHidden(true, false);
    auto* intro = NSMakeAutoreleased<OFIntroNavigationController>(
        [&](OFIntroNavigationController* c) { return c->initWithNavigationController(stack); });
    // Over whatever the dashboard shows (the hub or another screen): a new
    // root modal would wait until that closes.
    UIViewController* root = VuzoVedev::getRootController();
    if (VuzoVedev::isShowingFullScreen() && root) root->presentModalViewController(intro, true);
    else VuzoVedev::presentRootControllerWithModal(intro);
}
