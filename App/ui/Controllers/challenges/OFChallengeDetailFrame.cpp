/*
 * Shows one received challenge in a set of views that this class doesn't create, which is why each
 * is tested for null before use. awakeFromNib prepares the bubble images and blanks the texts, and
 * setChallengeToUser fills everything from a record. The two may run in either order:
 * mHasChallengeToUserBeenSet keeps the blanking from wiping a record that came first.
 */
#include "OFChallengeDetailFrame.h"

#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeToUser.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFUser.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFChallengeDetailFrame, UIView,
    cls.field("titleLabel", &OFChallengeDetailFrame::mTitleLabel);
    cls.field("descriptionLabel", &OFChallengeDetailFrame::mDescriptionLabel);
    cls.field("resultLabel", &OFChallengeDetailFrame::mResultLabel);
    cls.field("resultIcon", &OFChallengeDetailFrame::mResultIcon);
    cls.field("speechBubble", &OFChallengeDetailFrame::mSpeechBubble);
    cls.field("speechBubbleArrow", &OFChallengeDetailFrame::mSpeechBubbleArrow);
    cls.field("challengeIconPictureView", &OFChallengeDetailFrame::mChallengeIconPictureView);
    cls.field("challengerProfilePictureView", &OFChallengeDetailFrame::mChallengerProfilePictureView);
    cls.field("challengerNameLabel", &OFChallengeDetailFrame::mChallengerNameLabel);
    cls.field("challengerUserMessageLabel", &OFChallengeDetailFrame::mChallengerUserMessageLabel);
)

OFChallengeDetailFrame::~OFChallengeDetailFrame() = default;

void OFChallengeDetailFrame::awakeFromNib() {
    UIView::awakeFromNib();
    // The left 8 and top 16 points keep their size when the bubble is stretched, so its corners
    // aren't distorted as the frame grows.
    if (mSpeechBubble && mSpeechBubble->image())
        mSpeechBubble->setImage(mSpeechBubble->image()->stretchableImageWithLeftCapWidth(8, 16));
    // Negating both axes turns the arrow by 180 degrees: a point at (3, 5) from its centre lands
    // at (-3, -5).
    if (mSpeechBubbleArrow) mSpeechBubbleArrow->setTransform(CGAffineTransformMake(-1, 0, 0, -1, 0, 0));
    if (mHasChallengeToUserBeenSet) return;
    for (UILabel* label : {mDescriptionLabel.get(), mResultLabel.get(), mTitleLabel.get(),
                           mChallengerUserMessageLabel.get()})
        if (label) label->setText("");
    // Only a placeholder: setChallengeToUser replaces the whole text with the challenger's name,
    // without "From ".
    if (mChallengerNameLabel) mChallengerNameLabel->setText("From ");
}

void OFChallengeDetailFrame::setChallengeToUser(OFChallengeToUser* record) {
    // Set even for a null record, which then shows empty texts instead of leaving those of the
    // previous record.
    mHasChallengeToUserBeenSet = true;
    OFChallenge* challenge = record ? record->getChallenge() : nullptr;
    OFChallengeDefinition* definition = challenge ? challenge->getChallengeDefinition() : nullptr;
    OFUser* challenger = challenge ? challenge->getChallenger() : nullptr;
    if (mChallengeIconPictureView) {
        // The default icon is set before the address, and an empty address is passed when there is
        // no definition.
        mChallengeIconPictureView->setDefaultImage(OFImageLoader::loadImage("OFDefaultChallengeIcon.png"));
        mChallengeIconPictureView->setImageUrl(definition ? definition->iconUrl() : std::string());
    }
    // Titles, descriptions and messages are the server's and the players'
    // texts: shown as they stand.
    if (mTitleLabel) mTitleLabel->setText(definition ? definition->title() : std::string());
    if (mDescriptionLabel) mDescriptionLabel->setText(challenge ? challenge->challengeDescription() : std::string());
    if (mResultLabel) {
        mResultLabel->setText(record ? record->formattedResultDescription() : std::string());
        mResultLabel->setHidden(false);
    }
    if (mResultIcon) {
        // A null record is looked up as result 0. An empty icon name removes the image, so no
        // earlier icon stays.
        const std::string icon = OFChallengeToUser::getChallengeResultIconName(record ? record->result() : 0);
        mResultIcon->setImage(icon.empty() ? nullptr : OFImageLoader::loadImage(icon));
        mResultIcon->setHidden(false);
    }
    if (mChallengerNameLabel) mChallengerNameLabel->setText(challenger ? challenger->name() : std::string());
    if (mChallengerUserMessageLabel) mChallengerUserMessageLabel->setText(challenge ? challenge->userMessage() : std::string());
    if (mChallengerProfilePictureView) mChallengerProfilePictureView->useProfilePictureFromUser(challenger);
}
