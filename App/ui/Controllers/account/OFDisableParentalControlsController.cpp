/*
 * Builds the request that removes the device's parental controls and, once it succeeds, clears
 * them from the local device object, closes the screen and announces the change.
 */
#include "OFDisableParentalControlsController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFDevice.h"
#include "OFEnableParentalControlsController.h"
#include "OFResourceRequest.h"
#include "OFSession.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITextField.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFDisableParentalControlsController, OFFormControllerHelper,
    cls.field("password", &OFDisableParentalControlsController::mPassword);
)

OFDisableParentalControlsController::~OFDisableParentalControlsController() = default;

OFResourceRequest* OFDisableParentalControlsController::getResourceRequest() {
    NSMutableDictionary* query = NSMutableDictionary::dictionary();
    query->setObject(NSString::stringWithString(mPassword ? mPassword->text() : std::string()), "password");
    // The path is shared with the enabling screen, so both act on the same resource: POST there
    // creates it, DELETE here removes it.
    OFResourceRequest* request =
        OFResourceRequest::deleteRequestWithPath(OFEnableParentalControlsController::parentalControlPath(), query);
    request->setRequiresUserSession(false);
    return request;
}

void OFDisableParentalControlsController::onFormSubmitted(NSObject*) {
    // Popping the screen can drop the last other reference to this controller; this one keeps it
    // alive until the method returns.
    Ref<OFDisableParentalControlsController> keep(this);
    OFSession* session = VuzoVedev::session();
    // Cleared before the announcement, so listeners that read the device see the new state.
    if (OFDevice* device = session ? session->currentDevice() : nullptr) device->setParentalControls(nullptr);
    if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
    VuzoVedev::postParentalControlsChanged();
}
