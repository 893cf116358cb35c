/*
 * Shows the game's name, hides the back button and then the bar, and leaves through onContinue,
 * which starts the location manager if allowed and turns error screens on before dismissing.
 */
#include "OFGameCenterIntegrationController.h"

#include "Foundation/NSStringFormat.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFGameCenterIntegrationController, OFViewController,
    cls.field("nowPlayingLabel", &OFGameCenterIntegrationController::mNowPlayingLabel);
    cls.method("onContinue", &OFGameCenterIntegrationController::onContinue);
)

OFGameCenterIntegrationController::~OFGameCenterIntegrationController() = default;

void OFGameCenterIntegrationController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    if (mNowPlayingLabel) {
        // Cleared first, so an empty name leaves a blank label, not the layout's own text or a
        // bare "Now Playing".
        mNowPlayingLabel->setText("");
        const std::string name = VuzoVedev::applicationDisplayName();
        if (!name.empty()) mNowPlayingLabel->setText(NSFormat("Now Playing %@", name));
    }
    navigationItem()->setHidesBackButton(true);
}

void OFGameCenterIntegrationController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    // Waits until the screen is up, so the bar leaves with its own animation.
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHidden(true, true);
}

void OFGameCenterIntegrationController::onContinue() {
    VuzoVedev::startLocationManagerIfAllowed();
    VuzoVedev::allowErrorScreens(true);
    VuzoVedev::dismissRootControllerOrItsModal();
}
