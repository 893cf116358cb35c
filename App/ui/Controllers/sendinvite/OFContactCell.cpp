/*
 * Fills a contact's row from the device contact bound to it, through outlets that may each be
 * absent. A resource of another class returns early and leaves the row as it was.
 */
#include "OFContactCell.h"

#include "OFDeviceContact.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFContactCell, OFTableCellHelper,
    cls.field("profilePictureView", &OFContactCell::mProfilePictureView);
    cls.field("nameLabel", &OFContactCell::mNameLabel);
    cls.field("numberOrEmail", &OFContactCell::mNumberOrEmail);
    cls.field("phoneOrEmailIcon", &OFContactCell::mPhoneOrEmailIcon);
)

OFContactCell::~OFContactCell() = default;

void OFContactCell::onResourceChanged(NSObject* resource) {
    auto* contact = dynamic_cast<OFDeviceContact*>(resource);
    if (!contact) return;
    if (mNameLabel) mNameLabel->setText(contact->name());
    std::string value, icon;
    if (!contact->number().empty()) value = contact->number(), icon = "OFSelectInviteContactPhoneSmall.png";
    else if (!contact->email().empty()) value = contact->email(), icon = "OFSelectInviteContactMailSmall.png";
    if (mNumberOrEmail) mNumberOrEmail->setText(value);
    if (mPhoneOrEmailIcon) mPhoneOrEmailIcon->setImage(icon.empty() ? nullptr : OFImageLoader::loadImage(icon));
    if (!mProfilePictureView) return;
    // A picture that does not decode shows the default one.
    UIImage* picture = contact->imageData() ? UIImage::imageWithData(contact->imageData()) : nullptr;
    if (picture) {
        mProfilePictureView->setDefaultImage(picture);
        mProfilePictureView->setImage(nullptr);
    } else {
        mProfilePictureView->useOtherPlayerProfilePictureDefault();
    }
}
