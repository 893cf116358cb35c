#pragma once
// A friend who plays the game ("WhosPlaying"): picture, name, the game
// they play or played last, their score in this game and in all.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class OFGamePlayer;
class OFImageView;
class UILabel;

class OFWhosPlayingCell : public OFTableCellHelper {
    NS_CLASS(OFWhosPlayingCell, OFTableCellHelper)

    ~OFWhosPlayingCell() override;

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }
    // "Playing NAME" for an online player and always for the local one, else "Last played NAME".
    static std::string lastPlayedText(OFGamePlayer* player);

    OFImageView* profilePictureView() const { return mProfilePictureView; }
    UILabel* nameLabel() const { return mNameLabel; }
    UILabel* lastPlayedGameLabel() const { return mLastPlayedGameLabel; }
    UILabel* gamerScoreLabel() const { return mGamerScoreLabel; }
    UILabel* appGamerScoreLabel() const { return mAppGamerScoreLabel; }
    UILabel* onlineLabel() const { return mOnlineLabel; }

private:
    Ref<OFImageView> mProfilePictureView;
    Ref<UILabel> mNameLabel;
    Ref<UILabel> mLastPlayedGameLabel;
    Ref<UILabel> mGamerScoreLabel;
    Ref<UILabel> mAppGamerScoreLabel;
    Ref<UILabel> mOnlineLabel;
};
