/*
 * Opens the login form of the network the player picks and sends nothing itself. Both buttons end
 * in pushLogin, which loads the form by name and hands it the completion and cancel invocations,
 * so the flow ends the same way whichever network was chosen. Full-screen framing is switched by
 * notifications as the screen comes and goes.
 */
#include "OFSelectAccountTypeController.h"

#include "Foundation/NSNotificationCenter.h"
#include "OFControllerLoaderObjC.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"

NS_IMPLEMENT_CLASS(OFSelectAccountTypeController, OFAccountSetupBaseController,
    cls.field("facebookButton", &OFSelectAccountTypeController::mFacebookButton);
    cls.field("twitterButton", &OFSelectAccountTypeController::mTwitterButton);
    cls.field("vuzoVedevNotice", &OFSelectAccountTypeController::mVuzoVedevNotice);
    cls.field("socialNetworkNotice", &OFSelectAccountTypeController::mSocialNetworkNotice);
    cls.method("onTwitter", &OFSelectAccountTypeController::onTwitter);
    cls.method("onFacebook", &OFSelectAccountTypeController::onFacebook);
)

OFSelectAccountTypeController::~OFSelectAccountTypeController() = default;

void OFSelectAccountTypeController::viewWillAppear(bool animated) {
    OFAccountSetupBaseController::viewWillAppear(animated);
    // Paired with the "Off" notification in viewDidDisappear; a change to one needs the other.
    NSNotificationCenter::defaultCenter()->postNotificationName("OFNSNotificationFullscreenFrameOn", nullptr);
}

void OFSelectAccountTypeController::viewDidDisappear(bool animated) {
    OFAccountSetupBaseController::viewDidDisappear(animated);
    NSNotificationCenter::defaultCenter()->postNotificationName("OFNSNotificationFullscreenFrameOff", nullptr);
}

void OFSelectAccountTypeController::onTwitter() { pushLogin("Twitter"); }
void OFSelectAccountTypeController::onFacebook() { pushLogin("Facebook"); }

void OFSelectAccountTypeController::pushLogin(const std::string& network) {
    // The network name is part of the layout name: "Twitter" loads "TwitterAccountLogin". The cast
    // gives null for a controller that is not an account set-up screen, and the tap then does
    // nothing.
    auto* next = dynamic_cast<OFAccountSetupBaseController*>(
        OFControllerLoaderObjC::loader()->load(network + "AccountLogin"));
    UINavigationController* nav = navigationController();
    if (!next || !nav) return;
    // Handed over before the push, so the form already has both invocations when it appears.
    next->setOnCompletionInvocation(onCompletionInvocation());
    next->setOnCancelInvocation(onCancelInvocation());
    nav->pushViewController(next, true);
}
