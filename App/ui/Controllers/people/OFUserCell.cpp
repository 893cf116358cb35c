#include "OFUserCell.h"

#include "OFImageView.h"
#include "OFUser.h"
#include "OFUserRelationshipIndicator.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFUserCell, OFTableCellHelper,
    cls.field("profilePictureView", &OFUserCell::mProfilePictureView);
    cls.field("nameLabel", &OFUserCell::mNameLabel);
    cls.field("relationshipIndicator", &OFUserCell::mRelationshipIndicator);
)

OFUserCell::~OFUserCell() = default;

void OFUserCell::onResourceChanged(NSObject* resource) {
    auto* user = dynamic_cast<OFUser*>(resource);
    if (!user) return;
    // The name is the player's own text: shown as it stands, never read as markup.
    if (mNameLabel) mNameLabel->setText(user->name());
    if (mProfilePictureView) mProfilePictureView->useProfilePictureFromUser(user);
    if (mRelationshipIndicator) mRelationshipIndicator->setUser(user);
}
