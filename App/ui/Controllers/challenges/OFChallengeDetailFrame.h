#pragma once
// A received challenge as a speech bubble (inside the detail header and the
// completed-challenge header): the challenge's icon, title, description and
// result above, and below the challenger's picture and name with their
// message in the bubble, whose arrow points at the picture.
#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

class OFChallengeToUser;
class OFImageView;
class UIImageView;
class UILabel;

class OFChallengeDetailFrame : public UIView {
    NS_CLASS(OFChallengeDetailFrame, UIView)

    ~OFChallengeDetailFrame() override;
    void awakeFromNib() override;
    void setChallengeToUser(OFChallengeToUser* challenge);
    bool hasChallengeToUserBeenSet() const { return mHasChallengeToUserBeenSet; }

    UILabel* titleLabel() const { return mTitleLabel; }
    UILabel* descriptionLabel() const { return mDescriptionLabel; }
    UILabel* resultLabel() const { return mResultLabel; }
    UIImageView* resultIcon() const { return mResultIcon; }
    UIImageView* speechBubble() const { return mSpeechBubble; }
    UIImageView* speechBubbleArrow() const { return mSpeechBubbleArrow; }
    OFImageView* challengeIconPictureView() const { return mChallengeIconPictureView; }
    OFImageView* challengerProfilePictureView() const { return mChallengerProfilePictureView; }
    UILabel* challengerNameLabel() const { return mChallengerNameLabel; }
    UILabel* challengerUserMessageLabel() const { return mChallengerUserMessageLabel; }

private:
    Ref<UILabel> mTitleLabel, mDescriptionLabel, mResultLabel;
    Ref<UIImageView> mResultIcon, mSpeechBubble, mSpeechBubbleArrow;
    Ref<OFImageView> mChallengeIconPictureView, mChallengerProfilePictureView;
    Ref<UILabel> mChallengerNameLabel, mChallengerUserMessageLabel;
    bool mHasChallengeToUserBeenSet = false;
};
