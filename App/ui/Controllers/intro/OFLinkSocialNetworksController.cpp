/*
 * Runs the page where a new player may link Facebook or Twitter and set two sharing switches. Each
 * time the page is about to appear it reads the current settings, remembers them and puts them on
 * the switches. Importing friends goes through an importer that holds a pointer back to this
 * controller, so the destructor has to tell it when the controller ends. onSkip compares the
 * switches with the remembered values, sends what differs, and then either pushes the Game Center
 * page or closes the dashboard.
 */
#include "OFLinkSocialNetworksController.h"

#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFEventLog.h"
#include "OFExistingAccountController.h"
#include "OFFriendImporter.h"
#include "OFInvocation.h"
#include "OFLinkSocialNetworksSession.h"
#include "OFPresenceService.h"
#include "OFUserSettingService.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISwitch.h"
#include "VuzoVedev.h"

// These strings are the names other code uses to reach the members at run time.
// OFNewAccountController looks up "setOnCompletionInvocation:" this way and passes its invocation
// on only if the selector answers, so a renamed string would fail silently.
NS_IMPLEMENT_CLASS(OFLinkSocialNetworksController, OFViewController,
    cls.field("mBtnConnectFacebook", &OFLinkSocialNetworksController::mBtnConnectFacebook);
    cls.field("mBtnConnectTwitter", &OFLinkSocialNetworksController::mBtnConnectTwitter);
    cls.field("mShareLocationSwitch", &OFLinkSocialNetworksController::mShareLocationSwitch);
    cls.field("mShareOnlineStatusSwitch", &OFLinkSocialNetworksController::mShareOnlineStatusSwitch);
    cls.field("mAppNameLabel", &OFLinkSocialNetworksController::mAppNameLabel);
    cls.method("setOnCompletionInvocation:", &OFLinkSocialNetworksController::setOnCompletionInvocation);
    cls.method("onImportFromFacebook", &OFLinkSocialNetworksController::onImportFromFacebook);
    cls.method("onImportFromTwitter", &OFLinkSocialNetworksController::onImportFromTwitter);
    cls.method("onSkip", &OFLinkSocialNetworksController::onSkip);
)

bool OFLinkSocialNetworksController::hasSessionSeenLinkSocialNetworksScreen() {
    return OFHasSessionSeenLinkSocialNetworks();
}
void OFLinkSocialNetworksController::invalidateSessionSeenLinkSocialNetworksScreen() {
    OFSetSessionSeenLinkSocialNetworks(false);
}

bool OFLinkSocialNetworksController::initWithNibName(const std::string& nibName, NSBundle* bundle) {
    if (!OFViewController::initWithNibName(nibName, bundle)) return false;
    // The importer is made once and given this controller, whichever initialiser runs.
    if (!mImporter) mImporter = OFFriendImporter::friendImporterWithController(this);
    return true;
}

bool OFLinkSocialNetworksController::initWithCoder(NSCoder* coder) {
    if (!OFViewController::initWithCoder(coder)) return false;
    if (!mImporter) mImporter = OFFriendImporter::friendImporterWithController(this);
    return true;
}

OFLinkSocialNetworksController::~OFLinkSocialNetworksController() {
    // The importer is reference counted and may outlive this controller, so it is told here to
    // stop relying on it.
    if (mImporter) mImporter->controllerDealloced();
}

void OFLinkSocialNetworksController::setOnCompletionInvocation(OFInvocation* invocation) {
    mOnCompletionInvocation = invocation;
}

void OFLinkSocialNetworksController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // A distance unit of 1 stands for not sharing the location; any other value counts as sharing.
    // onSkip writes back 0 for on and 1 for off.
    mShareLocationOriginalState = VuzoVedev::userDistanceUnit() != 1;
    mShareOnlineStatusOriginalState = VuzoVedev::loggedInUserSharesOnlineStatus();
    if (mAppNameLabel) mAppNameLabel->setText(NSFormat("Now Playing %@", VuzoVedev::applicationDisplayName()));
    if (mBtnConnectTwitter) mBtnConnectTwitter->setEnabled(!VuzoVedev::loggedInUserHasTwitterCredential());
    if (mBtnConnectFacebook) mBtnConnectFacebook->setEnabled(!VuzoVedev::loggedInUserHasFbconnectCredential());
    if (mShareLocationSwitch) mShareLocationSwitch->setOn(mShareLocationOriginalState);
    if (mShareOnlineStatusSwitch) mShareOnlineStatusSwitch->setOn(mShareOnlineStatusOriginalState);
    if (mShareLocationSwitch && !VuzoVedev::allowLocationServices()) {
        mShareLocationSwitch->setOn(false);
        mShareLocationSwitch->setEnabled(false);
    }
}

void OFLinkSocialNetworksController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    // Set once the page has really appeared, so loading it without showing it does not count as
    // seen.
    OFSetSessionSeenLinkSocialNetworks(true);
    // The false here is paired with the true in viewDidDisappear; keep both calls together.
    OFExistingAccountController::customAnimateNavigationController(navigationController(), false);
    if (!VuzoVedev::isLargeScreen()) {
        CGRect screen = UIScreen::mainScreen()->bounds();
        // The screen bounds are taken as portrait, so landscape swaps the sides: 320 by 480
        // becomes 480 by 320.
        if (VuzoVedev::isInLandscapeMode()) std::swap(screen.size.width, screen.size.height);
        view()->setFrame(screen);
    }
    // An import sets this flag and nothing else in this class clears it, so both network buttons
    // stay inert until the page appears again.
    mIsImportingSocialNetwork = false;
}

void OFLinkSocialNetworksController::viewDidDisappear(bool animated) {
    OFViewController::viewDidDisappear(animated);
    OFExistingAccountController::customAnimateNavigationController(navigationController(), true);
}

void OFLinkSocialNetworksController::onImportFromFacebook() {
    if (mIsImportingSocialNetwork || !mImporter) return;
    mIsImportingSocialNetwork = true;
    mImporter->importFromFacebook();
}

void OFLinkSocialNetworksController::onImportFromTwitter() {
    if (mIsImportingSocialNetwork || !mImporter) return;
    mIsImportingSocialNetwork = true;
    mImporter->importFromTwitter();
}

void OFLinkSocialNetworksController::onSkip() {
    // One continue: a second tap while the dashboard closes does nothing.
    if (mContinued) return;
    mContinued = true;
    // Closing the dashboard can drop the last outside reference to this controller, while members
    // are still read further down.
    Ref<OFLinkSocialNetworksController> keep(this);
    if (mShareLocationSwitch && mShareLocationSwitch->isOn() != mShareLocationOriginalState) {
        const bool on = mShareLocationSwitch->isOn();
        OFUserSettingService::setUserSettingWithKey("location", on, nullptr, nullptr);
        VuzoVedev::setUserDistanceUnit(on ? 0 : 1);
    }
    // Sent only on a difference: a switch that started on and is still on sends nothing, one
    // turned off sends false.
    if (mShareOnlineStatusSwitch && mShareOnlineStatusSwitch->isOn() != mShareOnlineStatusOriginalState) {
        const bool on = mShareOnlineStatusSwitch->isOn();
        OFUserSettingService::setUserSettingWithKey("presence", on, nullptr, nullptr);
        // Turning the status off also ends the running presence connection at once; turning it on
        // opens none here.
        if (!on)
            if (OFPresenceService* presence = OFPresenceService::sharedInstance()) presence->disconnect();
    }
    VuzoVedev::setDoneWithGetTheMost(true);
    UIViewController* note = VuzoVedev::isUsingGameCenter()
                                 ? OFControllerLoaderObjC::loader()->load("GameCenterIntegration")
                                 : nullptr;
    // If the Game Center page is not used, does not load or has no navigation controller to go on,
    // the flow ends here instead.
    if (note && navigationController()) {
        navigationController()->pushViewController(note, true);
    } else {
        VuzoVedev::startLocationManagerIfAllowed();
        VuzoVedev::allowErrorScreens(true);
        VuzoVedev::dismissRootControllerOrItsModal();
    }
    // Runs on both paths, after the push or the dismissal has been started.
    if (mOnCompletionInvocation) mOnCompletionInvocation->invoke();
    OFEventLog::clientLog()->logEventWithActionKey("enabled_of", "client_sdk", nullptr);
}
