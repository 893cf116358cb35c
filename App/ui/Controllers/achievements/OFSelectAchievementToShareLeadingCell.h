#pragma once
// The share picker's first row ("SelectAchievementToShareLeading"): the
// game's icon and how many of its achievements the player has unlocked;
// tapped, it shares them all.
#include "Foundation/Ref.h"
#include "OFImageView.h"
#include "OFTableCellHelper.h"
#include "UIKit/UILabel.h"

class OFSelectAchievementToShareLeadingCell : public OFTableCellHelper {
    NS_CLASS(OFSelectAchievementToShareLeadingCell, OFTableCellHelper)

    ~OFSelectAchievementToShareLeadingCell() override;
    void onResourceChanged(NSObject* resource) override;

    OFImageView* gameIcon() const { return mGameIcon; }
    UILabel* label() const { return mLabel; }

private:
    Ref<OFImageView> mGameIcon;
    Ref<UILabel> mLabel;
};
