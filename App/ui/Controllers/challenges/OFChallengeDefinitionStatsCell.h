#pragma once
// One challenge type with the local player's record ("ChallengeDefinitionStats"):
// its icon and title, wins, losses and ties; compared with another player,
// that player's wins beside the local player's, with the winner icon and a
// darker green on the column with more wins.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class OFImageView;
class UIImageView;
class UILabel;

class OFChallengeDefinitionStatsCell : public OFTableCellHelper {
    NS_CLASS(OFChallengeDefinitionStatsCell, OFTableCellHelper)

    ~OFChallengeDefinitionStatsCell() override;
    void onResourceChanged(NSObject* resource) override;

    UILabel* titleLabel() const { return mTitleLabel; }
    OFImageView* challengeIcon() const { return mChallengeIcon; }
    UILabel* winsLabel() const { return mWinsLabel; }
    UILabel* winsHeader() const { return mWinsHeader; }
    UILabel* lossesOrComparisonLabel() const { return mLossesOrComparisonLabel; }
    UILabel* lossesOrComparisonHeader() const { return mLossesOrComparisonHeader; }
    UILabel* tiesLabel() const { return mTiesLabel; }
    UILabel* tiesHeader() const { return mTiesHeader; }
    UIImageView* winnerIcon() const { return mWinnerIcon; }

private:
    Ref<UILabel> mTitleLabel;
    Ref<OFImageView> mChallengeIcon;
    Ref<UILabel> mWinsLabel, mWinsHeader, mLossesOrComparisonLabel, mLossesOrComparisonHeader, mTiesLabel, mTiesHeader;
    Ref<UIImageView> mWinnerIcon;
};
