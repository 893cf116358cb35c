#pragma once
// A player row ("User"): the player's picture, name, score and the game
// they play now (online) or played last, and whether the local player
// follows them. While editing, the score steps aside for the delete control.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class OFImageView;
class OFUser;
class OFUserRelationshipIndicator;
class UIImageView;
class UILabel;

class OFUserCell : public OFTableCellHelper {
    NS_CLASS(OFUserCell, OFTableCellHelper)

    ~OFUserCell() override;

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }
    void setEditing(bool editing, bool animated) override;

    // The line under the name: "playing", "You are playing" or "Last played"
    // before the game's name.
    static std::string lastPlayedText(OFUser* user);

    OFImageView* profilePictureView() const { return mProfilePictureView; }
    UILabel* nameLabel() const { return mNameLabel; }
    UILabel* lastPlayedGameLabel() const { return mLastPlayedGameLabel; }
    UILabel* gamerScoreLabel() const { return mGamerScoreLabel; }
    OFUserRelationshipIndicator* relationshipIndicator() const { return mRelationshipIndicator; }
    UIImageView* rivorScoreIconImageView() const { return mRivorScoreIconImageView; }
    UILabel* relationshipDescription() const { return mRelationshipDescription; }
    UIImageView* presenceIcon() const { return mPresenceIcon; }
    UILabel* onlineLabel() const { return mOnlineLabel; }

private:
    Ref<OFImageView> mProfilePictureView;
    Ref<UILabel> mNameLabel;
    Ref<UILabel> mLastPlayedGameLabel;
    Ref<UILabel> mGamerScoreLabel;
    Ref<OFUserRelationshipIndicator> mRelationshipIndicator;
    Ref<UIImageView> mRivorScoreIconImageView;
    Ref<UILabel> mRelationshipDescription;
    Ref<UIImageView> mPresenceIcon;
    Ref<UILabel> mOnlineLabel;
};
