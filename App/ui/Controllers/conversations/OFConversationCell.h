#pragma once
// One message of a conversation ("Conversation"): the author's picture beside
// a speech bubble holding "NAME | " with the date and the whole body. The
// local player's messages sit in the green bubble with the picture at the
// right; the other player's in the grey bubble with the picture at the left.
// The cell grows with the body.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class OFImageView;
class OFUser;
class UIImageView;
class UILabel;

class OFConversationCell : public OFTableCellHelper {
    NS_CLASS(OFConversationCell, OFTableCellHelper)

    static constexpr float kMinimumHeight = 64;
    static constexpr float kMinimumBodyHeight = 25;

    void awakeFromNib() override;
    void onResourceChanged(NSObject* resource) override;
    void clickedAuthorProfileView();

    OFImageView* authorPictureView() const { return mAuthorPictureView; }
    UILabel* authorLabel() const { return mAuthorLabel; }
    UILabel* bodyLabel() const { return mBodyLabel; }
    UILabel* dateLabel() const { return mDateLabel; }
    UIImageView* greenBubbleView() const { return mGreenBubbleView; }
    UIImageView* greyBubbleView() const { return mGreyBubbleView; }
    UIImageView* arrowView() const { return mArrowView; }
    // The picture's frame, which follows the picture to its side.
    UIImageView* authorPictureFrameView() const { return mAuthorPictureFrameView; }
    // Whichever bubble the message uses.
    UIImageView* bubbleView() const { return mBubbleView; }
    OFUser* author() const { return mAuthor; }

private:
    Ref<OFImageView> mAuthorPictureView;
    Ref<UILabel> mAuthorLabel, mBodyLabel, mDateLabel;
    Ref<UIImageView> mGreenBubbleView, mGreyBubbleView, mArrowView, mAuthorPictureFrameView;
    UIImageView* mBubbleView = nullptr;
    Ref<OFUser> mAuthor;
};
