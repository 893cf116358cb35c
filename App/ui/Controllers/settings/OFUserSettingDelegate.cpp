/*
 * Applies a toggled setting on the device, chosen by the setting's key; a key not listed here has
 * no effect. The settings cell calls it right after sending the save, before the server answers,
 * so these effects do not depend on the save succeeding.
 */
#include "OFUserSettingDelegate.h"

#include "OFControllerLoaderObjC.h"
#include "OFPresenceService.h"
#include "OFUserSetting.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFUserSettingDelegate, NSObject)

namespace {
// Opens the flow that links the credential a setting needs.
UIViewController* pushLinking(const char* name) {
    UINavigationController* navigation = VuzoVedev::getActiveNavigationController();
    UIViewController* screen = navigation ? OFControllerLoaderObjC::loader()->load(name) : nullptr;
    if (!screen) return nullptr;
    // The screen is loaded by name and its class is not known here, so the mode is set by
    // selector, and only where the screen has it. It comes before the push so that the screen
    // starts in that mode.
    if (screen->respondsToSelector(sel("setAddingAdditionalCredential:")))
        screen->performSelector(sel("setAddingAdditionalCredential:"), NSArg(true));
    navigation->pushViewController(screen, true);
    return screen;
}
}  // namespace

void OFUserSettingDelegate::settingValueToggled(OFUserSetting* setting, bool value) {
    if (!setting) return;
    const std::string& key = setting->key();
    if (key == "location") {
        if (value) {
            VuzoVedev::setUserDistanceUnit(0);
            VuzoVedev::startLocationManagerIfAllowed();
        } else {
            VuzoVedev::setUserDistanceUnit(1);
            VuzoVedev::setUserLocation(nullptr);
        }
    } else if (key == "facebookstream") {
        // Only switching on without the credential opens the linking screen; switching off, or on
        // with the credential present, needs nothing here.
        if (value && !VuzoVedev::loggedInUserHasFbconnectCredential()) pushLinking("FacebookAccountLogin");
    } else if (key == "twitterstream") {
        if (value && !VuzoVedev::loggedInUserHasTwitterCredential()) pushLinking("TwitterAccountLogin");
    } else if (key == "presence") {
        if (OFPresenceService* presence = OFPresenceService::sharedInstance()) {
            if (value) presence->connect();
            else presence->disconnect();
        }
    } else if (key == "newsletter_open_rivor") {
        if (value && !VuzoVedev::loggedInUserHasHttpBasicCredential()) {
            pushLinking("HttpCredentialsCreate");
            // Shown after the push, and also when no screen could be opened.
            UIAlertView::alertWithTitle(kNewsletterAlertTitle, kNewsletterAlertMessage, nullptr, "OK", {})->show();
        }
    }
}
