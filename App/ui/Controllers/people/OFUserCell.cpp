#include "OFUserCell.h"

#include "Foundation/NSStringFormat.h"
#include "OFImageView.h"
#include "OFUser.h"
#include "OFUserRelationshipIndicator.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFUserCell, OFTableCellHelper,
    cls.field("profilePictureView", &OFUserCell::mProfilePictureView);
    cls.field("nameLabel", &OFUserCell::mNameLabel);
    cls.field("lastPlayedGameLabel", &OFUserCell::mLastPlayedGameLabel);
    cls.field("gamerScoreLabel", &OFUserCell::mGamerScoreLabel);
    cls.field("relationshipIndicator", &OFUserCell::mRelationshipIndicator);
    cls.field("rivorScoreIconImageView", &OFUserCell::mRivorScoreIconImageView);
    cls.field("relationshipDescription", &OFUserCell::mRelationshipDescription);
    cls.field("presenceIcon", &OFUserCell::mPresenceIcon);
    cls.field("onlineLabel", &OFUserCell::mOnlineLabel);
)

OFUserCell::~OFUserCell() = default;

std::string OFUserCell::lastPlayedText(OFUser* user) {
    // A player whose last game the server did not name gets no line, not "Last played" alone.
    if (!user || user->lastPlayedGameName().empty()) return "";
    const char* prefix = user->online() ? "playing" : user->isLocalUser() ? "You are playing" : "Last played";
    // The game's name is the server's text: filled in as it stands.
    return NSFormat("%@ %@", std::string(prefix), user->lastPlayedGameName());
}

void OFUserCell::onResourceChanged(NSObject* resource) {
    auto* user = dynamic_cast<OFUser*>(resource);
    if (!user) return;
    // The name is the player's own text: shown as it stands, never read as markup.
    if (mNameLabel) mNameLabel->setText(user->name());
    if (mProfilePictureView) mProfilePictureView->useProfilePictureFromUser(user);
    if (mGamerScoreLabel) mGamerScoreLabel->setText(NSFormat("%u", static_cast<unsigned>(user->gamerScore())));
    const bool online = user->online();
    if (mOnlineLabel) mOnlineLabel->setHidden(!online);
    if (mPresenceIcon) mPresenceIcon->setHidden(!online);
    if (mLastPlayedGameLabel) mLastPlayedGameLabel->setText(lastPlayedText(user));
    if (mRelationshipIndicator) mRelationshipIndicator->setUser(user);
}

void OFUserCell::setEditing(bool editing, bool animated) {
    OFTableCellHelper::setEditing(editing, animated);
    // Room for the delete control.
    const float alpha = editing ? 0.0f : 1.0f;
    if (mRivorScoreIconImageView) mRivorScoreIconImageView->setAlpha(alpha);
    if (mGamerScoreLabel) mGamerScoreLabel->setAlpha(alpha);
}
