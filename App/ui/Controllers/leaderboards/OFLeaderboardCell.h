#pragma once
// A row of the leaderboards list ("Leaderboard"): the layout's icon and the
// leaderboard's name.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFLeaderboardCell : public OFTableCellHelper {
    NS_CLASS(OFLeaderboardCell, OFTableCellHelper)

    ~OFLeaderboardCell() override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(NSObject* resource) override;

    UILabel* titleLabel() const { return mTitleLabel; }

private:
    Ref<UIImageView> mLeaderboardIcon;
    Ref<UILabel> mTitleLabel;
};
