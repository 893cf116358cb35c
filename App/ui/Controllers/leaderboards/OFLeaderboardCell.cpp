/*
 * Writes a leaderboard's name into its row, leaving the bound icon untouched.
 */
#include "OFLeaderboardCell.h"

#include "OFLeaderboard.h"

NS_IMPLEMENT_CLASS(OFLeaderboardCell, OFTableCellHelper,
    cls.field("leaderboardIcon", &OFLeaderboardCell::mLeaderboardIcon);
    cls.field("titleLabel", &OFLeaderboardCell::mTitleLabel);
)

OFLeaderboardCell::~OFLeaderboardCell() = default;

// A resource of another class leaves the previous text standing.
void OFLeaderboardCell::onResourceChanged(NSObject* resource) {
    auto* leaderboard = dynamic_cast<OFLeaderboard*>(resource);
    if (leaderboard && mTitleLabel) mTitleLabel->setText(leaderboard->name);
}
