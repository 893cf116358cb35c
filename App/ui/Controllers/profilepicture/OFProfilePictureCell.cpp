/*
 * Fills one chooser row from a credential, and again whenever the row is given another one.
 * onResourceChanged sets the check mark from the local user's picture source, then the picture,
 * then either a network badge or a line of text. Both branches of the picture and badge choices
 * set the same properties, so a reused row shows nothing of its previous credential.
 */
#include "OFProfilePictureCell.h"

#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFUser.h"
#include "OFUsersCredential.h"
#include "OFUsersCredentialCell.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFProfilePictureCell, OFTableCellHelper,
    cls.field("profilePictureView", &OFProfilePictureCell::mProfilePictureView);
    cls.field("credentialImageView", &OFProfilePictureCell::mCredentialImageView);
    cls.field("credentialTextLabel", &OFProfilePictureCell::mCredentialTextLabel);
    cls.field("checkmark", &OFProfilePictureCell::mCheckmark);
)

OFProfilePictureCell::~OFProfilePictureCell() = default;

bool OFProfilePictureCell::isCurrentSource(OFUsersCredential* k, OFUser* user) {
    if (!k || !user) return false;
    const std::string& source = user->profilePictureSource();
    if (source == "TwitterCredential") return k->isTwitter();
    if (source == "FbconnectCredential") return k->isFacebook();
    // An uploaded picture and the default icon share the source "Upload"; the URL tells them
    // apart. With a URL the e-mail login's row is marked, without one the row that has no
    // credential type.
    if (source == "Upload") {
        const bool hasPicture = !user->profilePictureUrl().empty();
        return hasPicture ? k->isHttpBasic() : k->credentialType().empty();
    }
    return false;
}

void OFProfilePictureCell::onResourceChanged(NSObject* resource) {
    auto* k = dynamic_cast<OFUsersCredential*>(resource);
    if (!k) return;
    if (mCheckmark) mCheckmark->setHidden(!isCurrentSource(k, VuzoVedev::localUser()));

    if (mProfilePictureView) {
        if (!k->credentialProfilePictureUrl().empty()) {
            mProfilePictureView->setUseFacebookOverlay(k->isFacebook());
            mProfilePictureView->useLocalPlayerProfilePictureDefault();
            mProfilePictureView->setImageUrl(k->credentialProfilePictureUrl(), true);
        } else {
            mProfilePictureView->setUseFacebookOverlay(false);
            // A credential without a picture still differs by type: a typed one gets the
            // unknown-picture image, the typeless row the local player's default.
            if (!k->credentialType().empty()) {
                mProfilePictureView->setDefaultImage(OFImageLoader::loadImage("OFUnknownProfilePicture.png"));
                mProfilePictureView->setImageUrl("");
            } else {
                mProfilePictureView->useLocalPlayerProfilePictureDefault();
                mProfilePictureView->setImageUrl("");
            }
        }
    }

    const std::string badge = OFUsersCredentialCell::getCredentialImage(k->credentialType());
    // An empty name loads nothing and sends the row to the text branch.
    UIImage* badgeImage = badge.empty() ? nullptr : OFImageLoader::loadImage(badge);
    if (badgeImage) {
        if (mCredentialImageView) {
            mCredentialImageView->setImage(badgeImage);
            mCredentialImageView->setHidden(false);
        }
        if (mCredentialTextLabel) mCredentialTextLabel->setHidden(true);
        // The arrow announces a further step: an unlinked network opens its linking page when
        // tapped, a linked one is selected at once.
        setAccessoryType(k->isLinked() ? UITableViewCellAccessoryNone : UITableViewCellAccessoryDisclosureIndicator);
    } else {
        if (mCredentialImageView) mCredentialImageView->setHidden(true);
        if (mCredentialTextLabel) {
            mCredentialTextLabel->setHidden(false);
            mCredentialTextLabel->setText(k->isHttpBasic() ? "Choose your own!" : "Default Rivor Icon");
        }
        setAccessoryType(k->isHttpBasic() ? UITableViewCellAccessoryDisclosureIndicator
                                          : UITableViewCellAccessoryNone);
    }
}
