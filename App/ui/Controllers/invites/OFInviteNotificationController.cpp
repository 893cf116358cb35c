/*
 * Loads a panel from the layout, writes an invitation's texts and sender picture into it, and
 * hands it to VuzoVedev as a modal overlay. The view is loaded before anything is written, and
 * viewDidLoad makes the background image stretchable during that load.
 */
#include "OFInviteNotificationController.h"

#include "OFControllerLoaderObjC.h"
#include "OFImageView.h"
#include "OFUser.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFInviteNotificationController, UIViewController,
    cls.field("headerText", &OFInviteNotificationController::mHeaderText);
    cls.field("notificationText", &OFInviteNotificationController::mNotificationText);
    cls.field("userIcon", &OFInviteNotificationController::mUserIcon);
    cls.field("bgImage", &OFInviteNotificationController::mBgImage);
    cls.method("dismiss", &OFInviteNotificationController::dismiss);
)

OFInviteNotificationController::~OFInviteNotificationController() = default;

void OFInviteNotificationController::showInviteNotification(const std::string& notificationText, OFUser* user,
                                                            const std::string& headerText) {
    auto* panel = dynamic_cast<OFInviteNotificationController*>(
        OFControllerLoaderObjC::loader()->load("InviteNotification"));
    if (!panel) return;
    // Asking for the view makes it load, which binds the outlets. Without this the labels would
    // still be null, their checks would skip them, and the panel would come up unfilled.
    panel->view();
    // The texts come from the server and the sender: shown as they stand.
    if (panel->mHeaderText) panel->mHeaderText->setText(headerText);
    if (panel->mNotificationText) panel->mNotificationText->setText(notificationText);
    if (panel->mUserIcon) panel->mUserIcon->useProfilePictureFromUser(user);
    VuzoVedev::presentModalOverlay(panel);
}

void OFInviteNotificationController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (!mBgImage || !mBgImage->image()) return;
    UIImage* image = mBgImage->image();
    const CGSize size = image->size();
    // Caps of half the size leave the middle to stretch and keep the corners as drawn: a 41 by 31
    // image gets caps of 20 and 15.
    mBgImage->setImage(image->stretchableImageWithLeftCapWidth(static_cast<int>(size.width / 2),
                                                               static_cast<int>(size.height / 2)));
    mBgImage->setContentMode(UIViewContentModeScaleToFill);
}

void OFInviteNotificationController::dismiss() { VuzoVedev::dismissDashboard(); }
