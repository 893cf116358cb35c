/*
 * Fills a comparison row from one achievement. Each player's column has a lock container and a
 * score container, and showing one hides the other. The local player's result goes into the second
 * column during a comparison and into the first without one, so the code picks the column first
 * and then fills it the same way in both cases. The title's width and the cell's height follow
 * from the views' frames.
 */
#include "OFAchievementCompareListCell.h"

#include <string>

#include "OFAchievement.h"
#include "OFImageLoader.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFAchievementCompareListCell, OFTableCellHelper,
    cls.field("achievementIcon", &OFAchievementCompareListCell::mAchievementIcon);
    cls.field("titleLabel", &OFAchievementCompareListCell::mTitleLabel);
    cls.field("firstIconContainer", &OFAchievementCompareListCell::mFirstIconContainer);
    cls.field("secondIconContainer", &OFAchievementCompareListCell::mSecondIconContainer);
    cls.field("firstUnlockedIcon", &OFAchievementCompareListCell::mFirstUnlockedIcon);
    cls.field("secondUnlockedIcon", &OFAchievementCompareListCell::mSecondUnlockedIcon);
    cls.field("firstGamerScoreContainer", &OFAchievementCompareListCell::mFirstGamerScoreContainer);
    cls.field("secondGamerScoreContainer", &OFAchievementCompareListCell::mSecondGamerScoreContainer);
    cls.field("firstGamerScoreLabel", &OFAchievementCompareListCell::mFirstGamerScoreLabel);
    cls.field("secondGamerScoreLabel", &OFAchievementCompareListCell::mSecondGamerScoreLabel);
)

namespace {
// The view helpers accept null, so a layout may leave out a view without breaking the row.
void hideCompareCellView(UIView* view, bool hidden) {
    if (view) view->setHidden(hidden);
}
void setCompareCellLabelText(UILabel* label, const std::string& text) {
    if (label) label->setText(text);
}
void showLocked(OFImageView* icon) {
    if (icon) icon->setImage(OFImageLoader::loadImage("OFLockedAchievementIcon.png"));
}
}  // namespace

OFAchievementCompareListCell::~OFAchievementCompareListCell() = default;

void OFAchievementCompareListCell::onResourceChanged(NSObject* resource) {
    auto* achievement = dynamic_cast<OFAchievement*>(resource);
    if (!achievement) return;
    if (mFirstUnlockedIcon) mFirstUnlockedIcon->setUnframed(true);
    if (mSecondUnlockedIcon) mSecondUnlockedIcon->setUnframed(true);
    if (mAchievementIcon) {
        // The default goes in before the address, so there is a picture to show until the icon has
        // loaded.
        mAchievementIcon->setDefaultImage(OFImageLoader::loadImage("OFUnlockedAchievementIconNotSquare.png"));
        mAchievementIcon->setImageUrl(achievement->iconUrl);
    }
    const std::string score = std::to_string(achievement->gamerscore);
    // Comparing a player with himself counts as no comparison: with both ids "42" this is false
    // and one column shows.
    const bool compares =
        !achievement->comparedToUserId.empty() && achievement->comparedToUserId != VuzoVedev::lastLoggedInUserId();
    UIView* localIcons = mFirstIconContainer;
    UIView* localScores = mFirstGamerScoreContainer;
    UILabel* localScore = mFirstGamerScoreLabel;
    OFImageView* localUnlocked = mFirstUnlockedIcon;
    if (compares) {
        // If the other player has unlocked it, the first lock is hidden and the score shown; if
        // not, the reverse.
        const bool theirs = achievement->isUnlockedByComparedToUser;
        hideCompareCellView(mFirstIconContainer, theirs);
        hideCompareCellView(mFirstGamerScoreContainer, !theirs);
        if (theirs) setCompareCellLabelText(mFirstGamerScoreLabel, score);
        else showLocked(mFirstUnlockedIcon);
        localIcons = mSecondIconContainer;
        localScores = mSecondGamerScoreContainer;
        localScore = mSecondGamerScoreLabel;
        localUnlocked = mSecondUnlockedIcon;
    } else {
        // Both containers have to be hidden, since the cell may have shown a comparison before. In
        // the other branch the lines below set the second column's visibility again.
        hideCompareCellView(mSecondGamerScoreContainer, true);
        hideCompareCellView(mSecondIconContainer, true);
    }
    const bool mine = achievement->isUnlocked();
    hideCompareCellView(localIcons, mine);
    hideCompareCellView(localScores, !mine);
    if (mine) setCompareCellLabelText(localScore, score);
    else showLocked(localUnlocked);

    if (mTitleLabel) {
        CGRect f = mTitleLabel->frame();
        // Ends the title 10 points before the local player's lock container: with the title at x
        // 60 and the container at 250, the width is 180. The container's frame counts even while
        // it is hidden.
        if (localIcons) f.size.width = localIcons->frame().origin.x - f.origin.x - 10;
        mTitleLabel->setFrame(f);
        // Only the local player's unlock reveals a secret title; the other player's does not.
        mTitleLabel->setText(achievement->isSecret && !mine ? std::string("Secret") : achievement->title);
    }
    if (mAchievementIcon) {
        CGRect f = frame();
        // Leaves 12 points under the icon: an icon at y 12 and 40 high gives a cell height of 64.
        f.size.height = mAchievementIcon->frame().origin.y + mAchievementIcon->frame().size.height + 12;
        setFrame(f);
    }
    layoutSubviews();
}
