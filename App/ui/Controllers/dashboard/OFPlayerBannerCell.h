#pragma once
// The player banner ("PlayerBanner"): one player's picture, name, what they
// play or last played, whether they are online, and their points. Without a
// player it shows the offline strip alone. Every view is made in code, afresh
// for each resource.
#include <string>

#include "Foundation/Ref.h"
#include "OFBannerCell.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFImageView;
class OFUser;

class OFPlayerBannerCell : public OFBannerCell {
    NS_CLASS(OFPlayerBannerCell, OFBannerCell)

    // Height of the strip the framed navigation shows.
    static constexpr float kHeight = 58;
    // The online label's colour: 90/180/90.
    static constexpr float kOnlineRed = 90.0f / 255, kOnlineGreen = 180.0f / 255, kOnlineBlue = 90.0f / 255;

    bool initOFTableCellHelper(const std::string& reuseIdentifier) override;
    ~OFPlayerBannerCell() override;

    // An OFUser, or nullptr for the offline strip.
    void onResourceChanged(NSObject* resource) override;
    void layoutSubviews() override;
    void profilePictureTouched();
    // The picture frame lives in the grand-superview: it leaves with the cell
    // (and is made again at the next layout wherever the cell goes).
    void willMoveToSuperview(UIView* newSuperview) override;

    OFUser* user() const { return mUser.get(); }
    UIImageView* bgView() const { return mBgView.get(); }
    UIImageView* separatorView() const { return mSeparatorView.get(); }
    UIImageView* rivorPtsView() const { return mRivorPtsView.get(); }
    OFImageView* profileView() const { return mProfileView.get(); }
    UIImageView* frameView() const { return mFrameView.get(); }
    UILabel* rivorPtsLabel() const { return mRivorPtsLabel.get(); }
    UILabel* playerNameLabel() const { return mPlayerNameLabel.get(); }
    UILabel* onlineStatusLabel() const { return mOnlineStatusLabel.get(); }
    UILabel* nowPlayingLabel() const { return mNowPlayingLabel.get(); }

private:
    void removeBuiltViews();
    void removeFrameView();
    UILabel* makeLabel(UIFont* font, UIColor* textColor, bool shadow);

    Ref<UIImageView> mBgView;
    Ref<UIImageView> mSeparatorView;
    Ref<UIImageView> mRivorPtsView;
    Ref<OFImageView> mProfileView;
    Ref<UIImageView> mFrameView;
    Ref<UILabel> mRivorPtsLabel;
    Ref<UILabel> mPlayerNameLabel;
    Ref<UILabel> mOnlineStatusLabel;
    Ref<UILabel> mNowPlayingLabel;
    Ref<OFUser> mUser;
};
