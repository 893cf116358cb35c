#pragma once
// A row of the local player's achievements ("AchievementProgressionList";
// the share picker uses it too): the icon (the achievement's own once
// unlocked, the lock before), title, description, gamer score and, for an
// achievement partly done, a progress bar with a bubble giving the percentage.
// Without a bar the texts move up to the icon's top. A row that takes taps
// shows the disclosure arrow in place of the gamer score.
#include "Foundation/Ref.h"
#include "OFImageView.h"
#include "OFTableCellHelper.h"
#include "UIKit/UILabel.h"

class OFAchievementProgressionList : public OFTableCellHelper {
    NS_CLASS(OFAchievementProgressionList, OFTableCellHelper)

    ~OFAchievementProgressionList() override;
    void onResourceChanged(NSObject* resource) override;
    void layoutSubviews() override;

    UILabel* titleLabel() const { return mTitleLabel; }
    UILabel* descriptionLabel() const { return mDescriptionLabel; }
    OFImageView* unlockedIcon() const { return mUnlockedIcon; }
    UILabel* gamerScoreLabel() const { return mGamerScoreLabel; }
    OFImageView* progressBackground() const { return mProgressBackground; }
    OFImageView* progressBar() const { return mProgressBar; }
    UIView* progressionBubbleContainer() const { return mProgressionBubbleContainer; }
    UILabel* progressAmountBubbleLabel() const { return mProgressAmountBubbleLabel; }
    UIView* gamerScoreContainer() const { return mGamerScoreContainer; }
    UIView* disclosureIcon() const { return mDisclosureIcon; }
    bool textNeedsRearrangement() const { return mTextNeedsRearrangement; }
    // Clamped to 0..100: the server's and the store's numbers are drawn as such.
    double percentComplete() const { return mPercentComplete; }

private:
    Ref<UILabel> mTitleLabel, mDescriptionLabel;
    Ref<OFImageView> mUnlockedIcon;
    Ref<UILabel> mGamerScoreLabel;
    Ref<OFImageView> mProgressBackground, mProgressBar;
    Ref<UIView> mProgressionBubbleContainer;
    Ref<UILabel> mProgressAmountBubbleLabel;
    Ref<UIView> mGamerScoreContainer, mDisclosureIcon;
    bool mTextNeedsRearrangement = false;
    double mPercentComplete = 0;
};
