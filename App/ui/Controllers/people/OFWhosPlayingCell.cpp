/*
 * Fills a row from an OFGamePlayer record: name, picture and overall score come from the record's
 * user, the score in this game from the record itself. The online label and the last-played line
 * share one test, so they can't disagree.
 */
#include "OFWhosPlayingCell.h"

#include "Foundation/NSStringFormat.h"
#include "OFGamePlayer.h"
#include "OFImageView.h"
#include "OFUser.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFWhosPlayingCell, OFTableCellHelper,
    cls.field("profilePictureView", &OFWhosPlayingCell::mProfilePictureView);
    cls.field("nameLabel", &OFWhosPlayingCell::mNameLabel);
    cls.field("lastPlayedGameLabel", &OFWhosPlayingCell::mLastPlayedGameLabel);
    cls.field("gamerScoreLabel", &OFWhosPlayingCell::mGamerScoreLabel);
    cls.field("appGamerScoreLabel", &OFWhosPlayingCell::mAppGamerScoreLabel);
    cls.field("onlineLabel", &OFWhosPlayingCell::mOnlineLabel);
)

OFWhosPlayingCell::~OFWhosPlayingCell() = default;

namespace {
// The local player counts as playing even when online() is false, so their row reads "Playing
// NAME" with the online label shown.
bool showsAsPlaying(OFUser* user) { return user && (user->online() || user->isLocalUser()); }
}  // namespace

std::string OFWhosPlayingCell::lastPlayedText(OFGamePlayer* player) {
    // A null player or a record without a user ends in an empty line.
    OFUser* user = player ? player->user() : nullptr;
    // No game named by the server: no line, rather than "Last played" alone.
    if (!user || user->lastPlayedGameName().empty()) return "";
    return showsAsPlaying(user) ? NSFormat("Playing %@", user->lastPlayedGameName())
                                : NSFormat("Last played %@", user->lastPlayedGameName());
}

void OFWhosPlayingCell::onResourceChanged(NSObject* resource) {
    auto* player = dynamic_cast<OFGamePlayer*>(resource);
    OFUser* user = player ? player->user() : nullptr;
    // Without a user nothing is touched, so the row keeps whatever it showed before.
    if (!user) return;
    if (mOnlineLabel) mOnlineLabel->setHidden(!showsAsPlaying(user));
    if (mNameLabel) mNameLabel->setText(user->name());
    if (mProfilePictureView) mProfilePictureView->useProfilePictureFromUser(user);
    if (mLastPlayedGameLabel) mLastPlayedGameLabel->setText(lastPlayedText(player));
    if (mAppGamerScoreLabel)
        mAppGamerScoreLabel->setText(NSFormat("%u", static_cast<unsigned>(player->applicationGamerscore())));
    if (mGamerScoreLabel) mGamerScoreLabel->setText(NSFormat("%u", static_cast<unsigned>(user->gamerScore())));
}
