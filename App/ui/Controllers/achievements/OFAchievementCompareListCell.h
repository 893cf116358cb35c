#pragma once
// A row of the achievements compared with another player
// ("AchievementCompareList"): the achievement's icon and title, then one
// column per player: the gamer score when unlocked, the lock when not. The
// other player's column comes first; without a comparison only the local
// player's column shows.
#include "Foundation/Ref.h"
#include "OFImageView.h"
#include "OFTableCellHelper.h"
#include "UIKit/UILabel.h"

class OFAchievementCompareListCell : public OFTableCellHelper {
    NS_CLASS(OFAchievementCompareListCell, OFTableCellHelper)

    ~OFAchievementCompareListCell() override;
    void onResourceChanged(NSObject* resource) override;

    OFImageView* achievementIcon() const { return mAchievementIcon; }
    UILabel* titleLabel() const { return mTitleLabel; }
    UIView* firstIconContainer() const { return mFirstIconContainer; }
    UIView* secondIconContainer() const { return mSecondIconContainer; }
    OFImageView* firstUnlockedIcon() const { return mFirstUnlockedIcon; }
    OFImageView* secondUnlockedIcon() const { return mSecondUnlockedIcon; }
    UIView* firstGamerScoreContainer() const { return mFirstGamerScoreContainer; }
    UIView* secondGamerScoreContainer() const { return mSecondGamerScoreContainer; }
    UILabel* firstGamerScoreLabel() const { return mFirstGamerScoreLabel; }
    UILabel* secondGamerScoreLabel() const { return mSecondGamerScoreLabel; }

private:
    Ref<OFImageView> mAchievementIcon;
    Ref<UILabel> mTitleLabel;
    Ref<UIView> mFirstIconContainer, mSecondIconContainer;
    Ref<OFImageView> mFirstUnlockedIcon, mSecondUnlockedIcon;
    Ref<UIView> mFirstGamerScoreContainer, mSecondGamerScoreContainer;
    Ref<UILabel> mFirstGamerScoreLabel, mSecondGamerScoreLabel;
};
