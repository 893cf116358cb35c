/*
 * Adds the invitation's icon to the message screen: the base class wakes first, then the icon and
 * its frame go through the preparation kept in the invite type header's class.
 */
#include "OFInviteCompleteController.h"

#include "OFImageView.h"
#include "OFSelectInviteTypeHeaderController.h"
#include "UIKit/UIImageView.h"

NS_IMPLEMENT_CLASS(OFInviteCompleteController, OFShowMessageAndReturnController,
    cls.field("inviteIcon", &OFInviteCompleteController::mInviteIcon);
    cls.field("inviteIconFrame", &OFInviteCompleteController::mInviteIconFrame);
)

OFInviteCompleteController::~OFInviteCompleteController() = default;

void OFInviteCompleteController::awakeFromNib() {
    OFShowMessageAndReturnController::awakeFromNib();
    OFSelectInviteTypeHeaderController::prepareInviteIcon(mInviteIcon, mInviteIconFrame);
}
