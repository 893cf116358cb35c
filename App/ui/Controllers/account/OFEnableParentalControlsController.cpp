/*
 * Builds the request that sets a parental control password for this device and, on success, stores
 * the returned controls on the session's device. It then closes the screen and announces the
 * change. The path it builds also serves the screen that turns the controls off.
 */
#include "OFEnableParentalControlsController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFDevice.h"
#include "OFParentalControls.h"
#include "OFResourceRequest.h"
#include "OFSession.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITextField.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFEnableParentalControlsController, OFFormControllerHelper,
    cls.field("password", &OFEnableParentalControlsController::mPassword);
    cls.field("passwordConfirmation", &OFEnableParentalControlsController::mPasswordConfirmation);
)

OFEnableParentalControlsController::~OFEnableParentalControlsController() = default;

std::string OFEnableParentalControlsController::parentalControlPath() {
    // The device identifier is the only variable part, so the path is the same whoever is logged
    // in.
    return "/xp/devices/" + UIDevice::currentDevice()->uniqueIdentifier() + "/parental_control";
}

OFResourceRequest* OFEnableParentalControlsController::getResourceRequest() {
    NSMutableDictionary* controls = NSMutableDictionary::dictionary();
    controls->setObject(NSString::stringWithString(mPassword ? mPassword->text() : std::string()), "password");
    controls->setObject(NSString::stringWithString(mPasswordConfirmation ? mPasswordConfirmation->text() : std::string()),
                        "password_confirmation");
    NSMutableDictionary* body = NSMutableDictionary::dictionary();
    // Nested one level, so the body reads parental_control: { password, password_confirmation }. A
    // field that is not connected is sent as an empty string.
    body->setObject(controls, "parental_control");
    OFResourceRequest* request = OFResourceRequest::postRequestWithPath(parentalControlPath(), body);
    request->setRequiresUserSession(false);
    return request;
}

void OFEnableParentalControlsController::onFormSubmitted(NSObject* resources) {
    // Keeps the controller alive past the pop, which may release the navigation stack's reference.
    Ref<OFEnableParentalControlsController> keep(this);
    // If the response is of another type, the device keeps its previous controls, yet the screen
    // still closes and the change is still announced.
    if (auto* controls = NSCast<OFParentalControls>(resources)) {
        OFSession* session = VuzoVedev::session();
        if (OFDevice* device = session ? session->currentDevice() : nullptr) device->setParentalControls(controls);
    }
    if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
    VuzoVedev::postParentalControlsChanged();
}
