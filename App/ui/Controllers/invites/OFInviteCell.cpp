/*
 * Fills a list row from one received invitation. Each new invitation rewrites every view the
 * layout has bound, so a reused row keeps nothing of the one before; a view the layout leaves out
 * is skipped.
 */
#include "OFInviteCell.h"

#include "Foundation/NSStringFormat.h"
#include "OFImageView.h"
#include "OFInvite.h"
#include "OFUser.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFInviteCell, OFTableCellHelper,
    cls.field("inviteIcon", &OFInviteCell::mInviteIcon);
    cls.field("gameTitle", &OFInviteCell::mGameTitle);
    cls.field("invitedBy", &OFInviteCell::mInvitedBy);
    cls.field("userMessage", &OFInviteCell::mUserMessage);
    cls.field("freshnessIndicator", &OFInviteCell::mFreshnessIndicator);
)

OFInviteCell::~OFInviteCell() = default;

void OFInviteCell::onResourceChanged(NSObject* resource) {
    auto* invite = dynamic_cast<OFInvite*>(resource);
    if (!invite) return;
    OFUser* sender = invite->senderUser();
    if (mInviteIcon) mInviteIcon->useProfilePictureFromUser(sender);
    // The game's name, the sender's name and message are the server's and
    // the players' texts: shown as they stand.
    if (mGameTitle) mGameTitle->setText(invite->clientApplicationName());
    // An invitation without a sender gives an empty name, so the line reads just "Invited by " and
    // no null user is read.
    if (mInvitedBy) mInvitedBy->setText(NSFormat("Invited by %@", sender ? sender->name() : std::string()));
    if (mUserMessage) mUserMessage->setText(invite->userMessage());
    if (mFreshnessIndicator) mFreshnessIndicator->setHidden(invite->state() != "unviewed");
}
