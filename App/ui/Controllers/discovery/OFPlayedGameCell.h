#pragma once
// A game row ("PlayedGame"): the game's icon and name, how many friends play
// it, and the players' gamer scores side by side (the other player's column
// first, the local player's second) with the winner's mark. When the local
// player lacks a game another player has, the shopping cart takes the local
// player's column.
#include <string>

#include "Foundation/Ref.h"
#include "OFImageView.h"
#include "OFTableCellHelper.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFPlayedGameCell : public OFTableCellHelper {
    NS_CLASS(OFPlayedGameCell, OFTableCellHelper)

    static constexpr float kHeight = 56;

    ~OFPlayedGameCell() override;
    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }

    // The cart's targets (the layout connects one of them).
    void showIPurchasePage();
    void showAppStorePage();

    const std::string& clientApplicationId() const { return mClientApplicationId; }
    UILabel* nameLabel() const { return mNameLabel; }
    UILabel* friendsWithAppLabel() const { return mFriendsWithAppLabel; }
    OFImageView* iconView() const { return mIconView; }
    UIView* firstStatView() const { return mFirstStatView; }
    UIView* secondStatView() const { return mSecondStatView; }
    UILabel* firstGamerScoreLabel() const { return mFirstGamerScoreLabel; }
    UILabel* secondGamerScoreLabel() const { return mSecondGamerScoreLabel; }
    UIImageView* firstGamerScoreIcon() const { return mFirstGamerScoreIcon; }
    UIImageView* secondGamerScoreIcon() const { return mSecondGamerScoreIcon; }
    UIImageView* firstFavoritedIcon() const { return mFirstFavoritedIcon; }
    UIImageView* secondFavoritedIcon() const { return mSecondFavoritedIcon; }
    UIImageView* comparisonDividerIcon() const { return mComparisonDividerIcon; }
    UIButton* shoppingCartButton() const { return mShoppingCartButton; }

private:
    Ref<UILabel> mNameLabel, mFriendsWithAppLabel;
    Ref<OFImageView> mIconView;
    Ref<UIView> mFirstStatView, mSecondStatView;
    Ref<UILabel> mFirstGamerScoreLabel, mSecondGamerScoreLabel;
    Ref<UIImageView> mFirstGamerScoreIcon, mSecondGamerScoreIcon;
    Ref<UIImageView> mFirstFavoritedIcon, mSecondFavoritedIcon, mComparisonDividerIcon;
    Ref<UIButton> mShoppingCartButton;
    Ref<OFImageView> mMiniScreenshotOneView, mMiniScreenshotTwoView;
    std::string mClientApplicationId;
    std::string mAppStoreUrl;
};
