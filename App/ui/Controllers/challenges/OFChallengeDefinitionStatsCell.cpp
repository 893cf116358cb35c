/*
 * Fills a table cell with a challenge's title, icon and results, in one of two layouts. Without a
 * comparison the columns show the local player's wins and losses; with one they show the compared
 * player's wins and the local player's wins, and the higher count is marked with an icon and a
 * dark green colour. Each fill first resets the marks, then applies those the new resource needs.
 * Views bound by name may be absent, so they are checked before use.
 */
#include "OFChallengeDefinitionStatsCell.h"

#include <cmath>

#include "Foundation/NSStringFormat.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeDefinitionStats.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFChallengeDefinitionStatsCell, OFTableCellHelper,
    cls.field("titleLabel", &OFChallengeDefinitionStatsCell::mTitleLabel);
    cls.field("challengeIcon", &OFChallengeDefinitionStatsCell::mChallengeIcon);
    cls.field("winsLabel", &OFChallengeDefinitionStatsCell::mWinsLabel);
    cls.field("winsHeader", &OFChallengeDefinitionStatsCell::mWinsHeader);
    cls.field("lossesOrComparisonLabel", &OFChallengeDefinitionStatsCell::mLossesOrComparisonLabel);
    cls.field("lossesOrComparisonHeader", &OFChallengeDefinitionStatsCell::mLossesOrComparisonHeader);
    cls.field("tiesLabel", &OFChallengeDefinitionStatsCell::mTiesLabel);
    cls.field("tiesHeader", &OFChallengeDefinitionStatsCell::mTiesHeader);
    cls.field("winnerIcon", &OFChallengeDefinitionStatsCell::mWinnerIcon);
)

namespace {
// Keeps the view's vertical centre and puts its horizontal centre at x.
void centreAtX(UIView* view, float x) {
    if (!view) return;
    CGPoint c = view->center();
    c.x = x;
    view->setCenter(c);
}
float centreX(UIView* view) { return view ? view->center().x : 0; }
}  // namespace

OFChallengeDefinitionStatsCell::~OFChallengeDefinitionStatsCell() = default;

void OFChallengeDefinitionStatsCell::onResourceChanged(NSObject* resource) {
    auto* stats = dynamic_cast<OFChallengeDefinitionStats*>(resource);
    // A resource of another type leaves the cell as it was.
    if (!stats) return;
    OFChallengeDefinition* definition = stats->challengeDefinition();
    if (mChallengeIcon) {
        mChallengeIcon->setDefaultImage(OFImageLoader::loadImage("OFDefaultChallengeIcon.png"));
        mChallengeIcon->setImageUrl(definition ? definition->iconUrl() : std::string());
    }
    if (mTitleLabel) mTitleLabel->setText(definition ? definition->title() : std::string());
    if (mTiesLabel) mTiesLabel->setText(NSFormat("%d", stats->localUsersTies()));

    UIImage* winner = mWinnerIcon ? mWinnerIcon->image() : nullptr;
    // Half the icon's width in whole points, or 0 without an image.
    float w = std::round((winner ? winner->size().width : 0) * 0.5f);
    // A cell can be filled again after showing a winner, so the icon, header positions and colours
    // go back to neutral here. The ties label serves as the colour reference because this code
    // never recolours it.
    if (mWinnerIcon) mWinnerIcon->setHidden(true);
    centreAtX(mWinsHeader, centreX(mWinsLabel));
    centreAtX(mLossesOrComparisonHeader, centreX(mLossesOrComparisonLabel));
    UIColor* plain = mTiesLabel ? mTiesLabel->textColor() : nullptr;
    for (UILabel* label : {mWinsLabel.get(), mLossesOrComparisonLabel.get()})
        if (label && plain) label->setTextColor(plain);

    if (!stats->comparison()) {
        if (mWinsLabel) mWinsLabel->setText(NSFormat("%d", stats->localUsersWins()));
        if (mLossesOrComparisonHeader) mLossesOrComparisonHeader->setText("Losses");
        if (mLossesOrComparisonLabel) mLossesOrComparisonLabel->setText(NSFormat("%d", stats->localUsersLosses()));
        return;
    }
    // Adds a gap of 3 points to the half width, used below to place the header and icon.
    w += 3;
    if (mWinsLabel) mWinsLabel->setText(NSFormat("%d", stats->comparedUsersWins()));
    if (mLossesOrComparisonHeader) mLossesOrComparisonHeader->setText("Wins");
    if (mLossesOrComparisonLabel) mLossesOrComparisonLabel->setText(NSFormat("%d", stats->localUsersWins()));
    // Equal counts have no winner, so the neutral look set above stays.
    if (stats->comparedUsersWins() == stats->localUsersWins()) return;
    const bool comparedWon = stats->comparedUsersWins() > stats->localUsersWins();
    UILabel* label = comparedWon ? mWinsLabel.get() : mLossesOrComparisonLabel.get();
    UILabel* header = comparedWon ? mWinsHeader.get() : mLossesOrComparisonHeader.get();
    // The header moves right to make room for the icon on its left. With an icon 16 wide, w is 8 +
    // 3 = 11; a label centred at 100 puts the header at 109 and the icon at 109 - 22 = 87.
    const float x = centreX(label) - 2 + w;
    centreAtX(header, x);
    if (mWinnerIcon) {
        mWinnerIcon->setHidden(false);
        mWinnerIcon->setCenter(CGPointMake(x - 2 * w, header ? header->center().y : mWinnerIcon->center().y));
    }
    if (label) label->setTextColor(UIColor::colorWithRed(6 / 255.0f, 37 / 255.0f, 11 / 255.0f, 1.0f));
}
