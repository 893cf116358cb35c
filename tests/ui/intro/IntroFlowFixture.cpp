#include "IntroFlowFixture.h"

// The string has to stay the same as the one in the probe's invocation(), sel("done"), or the
// flow's completion no longer reaches the run count.
NS_IMPLEMENT_CLASS(IntroCompletionProbe, NSObject, cls.method("done", &IntroCompletionProbe::done);)
NS_IMPLEMENT_CLASS(IntroTestAccountScreen, OFViewController,
    cls.method("setOnCompletionInvocation:", &IntroTestAccountScreen::setOnCompletionInvocation);
    cls.method("setHideNavigationBar:", &IntroTestAccountScreen::setHideNavigationBar);
    cls.method("setCloseDashboardOnCompletion:", &IntroTestAccountScreen::setCloseDashboardOnCompletion);
    cls.method("hideContentFrame", &IntroTestAccountScreen::hideContentFrame);
)
NS_IMPLEMENT_CLASS(IntroTestUserWidget, NSObject,
    cls.method("setHideHeader:", &IntroTestUserWidget::setHideHeader);
    cls.method("setUserResources:", &IntroTestUserWidget::setUserResources);
)
NS_IMPLEMENT_CLASS(IntroTestExistingAccountController, IntroTestAccountScreen)
NS_IMPLEMENT_CLASS(IntroTestExistingAccountMultipleController, IntroTestAccountScreen,
    cls.method("selectUserWidget", &IntroTestExistingAccountMultipleController::selectUserWidget);
)
NS_IMPLEMENT_CLASS(IntroTestNewAccountController, IntroTestAccountScreen)
NS_IMPLEMENT_CLASS(IntroLaterLinkSocialNetworksController, IntroTestAccountScreen)
NS_IMPLEMENT_CLASS(IntroLaterVuzoVedevAccountLoginController, IntroTestAccountScreen,
    cls.method("setOnCancelInvocation:", &IntroLaterVuzoVedevAccountLoginController::setOnCancelInvocation);
)
