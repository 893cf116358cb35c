/*
 * Fills and lays out one table cell from a forum post, in one pass each time a post is handed
 * over. The author decides the side, and the horizontal places follow from the cell's and the
 * picture's widths. The measured height of the body then sets the cell's height, and the bubble's
 * height comes last because it depends on the cell's. Views that the layout lacks are skipped.
 */
#include "OFConversationCell.h"

#include <algorithm>

#include "Foundation/NSStringFormat.h"
#include "OFDateFormatter.h"
#include "OFForumPost.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFProfileController.h"
#include "OFUser.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIStringDrawing.h"

NS_IMPLEMENT_CLASS(OFConversationCell, OFTableCellHelper,
    cls.field("authorPictureView", &OFConversationCell::mAuthorPictureView);
    cls.field("authorPictureFrameView", &OFConversationCell::mAuthorPictureFrameView);
    cls.field("authorLabel", &OFConversationCell::mAuthorLabel);
    cls.field("bodyLabel", &OFConversationCell::mBodyLabel);
    cls.field("dateLabel", &OFConversationCell::mDateLabel);
    cls.field("greenBubbleView", &OFConversationCell::mGreenBubbleView);
    cls.field("greyBubbleView", &OFConversationCell::mGreyBubbleView);
    cls.field("arrowView", &OFConversationCell::mArrowView);
    cls.method("clickedAuthorProfileView", &OFConversationCell::clickedAuthorProfileView);
)

namespace {
// The bubble's top and bottom margins inside the cell.
constexpr float kBubbleMargin = 5;
// How far the picture's frame reaches round the picture.
constexpr float kPictureFrameInset = 5;

void setX(UIView* v, float x) {
    if (!v) return;
    CGRect r = v->frame();
    r.origin.x = x;
    v->setFrame(r);
}
}  // namespace

void OFConversationCell::awakeFromNib() {
    OFTableCellHelper::awakeFromNib();
    for (UIImageView* bubble : {mGreenBubbleView.get(), mGreyBubbleView.get()}) {
        if (!bubble) continue;
        bubble->setContentMode(UIViewContentModeScaleToFill);
        // The caps of 8 and 16 points keep the corners unstretched while the middle grows with the
        // message.
        if (UIImage* image = bubble->image()) bubble->setImage(image->stretchableImageWithLeftCapWidth(8, 16));
    }
}

void OFConversationCell::onResourceChanged(NSObject* resource) {
    auto* post = dynamic_cast<OFForumPost*>(resource);
    if (!post) return;
    // Settles pending layout first, because the widths read below are the base of every position.
    layoutIfNeeded();
    // Kept for a later tap on the picture. A post without an author gets an empty name and counts
    // as the other player's.
    mAuthor = post->author();
    const std::string name = mAuthor ? mAuthor->name() : std::string();
    const bool local = mAuthor && mAuthor->isLocalUser();
    const float width = static_cast<float>(frame().size.width);
    const float pictureWidth = mAuthorPictureView ? static_cast<float>(mAuthorPictureView->frame().size.width) : 0.0f;
    // With a cell of 320 and a picture of 40 the bubble is 320 - 40 - 30 - 7 = 243 wide. The local
    // player's runs from 7 to 250, the other player's from 70 to 313, which leaves 7 free at the
    // outer side in both cases.
    const float bubbleWidth = std::max(0.0f, width - pictureWidth - 30 - 7);

    // Names, bodies and dates are shown as plain text.
    if (mAuthorPictureView) mAuthorPictureView->useProfilePictureFromUser(mAuthor);
    // Cells are reused for other posts, so one bubble is hidden and the other shown again each
    // time.
    UIImageView* unused = local ? mGreyBubbleView.get() : mGreenBubbleView.get();
    mBubbleView = local ? mGreenBubbleView.get() : mGreyBubbleView.get();
    if (unused) unused->setHidden(true);
    float bubbleX = local ? 7.0f : pictureWidth + 30;
    if (mBubbleView) {
        mBubbleView->setHidden(false);
        CGRect r = mBubbleView->frame();
        r.origin.x = bubbleX;
        r.size.width = bubbleWidth;
        mBubbleView->setFrame(r);
    }
    // A reused cell may still carry the half turn, and a view's frame is not reliable under a
    // transform. So the turn is cleared before measuring and placing, and applied again last.
    if (mArrowView) {
        // The arrow's art points left, at a picture on the left; turned half
        // a turn it points right, and takes the green bubble's colour.
        mArrowView->setTransform(CGAffineTransformIdentity);
        mArrowView->setImage(
            OFImageLoader::loadImage(local ? "OFConversationBubbleArrowGreen.png" : "OFConversationBubbleArrowGrey.png"));
        const float arrowWidth = static_cast<float>(mArrowView->frame().size.width);
        // The arrow overlaps the bubble to leave no gap: by 1 point on the right (249 for a bubble
        // ending at 250), by 2 on the left.
        setX(mArrowView, local ? bubbleX + bubbleWidth - 1 : bubbleX - arrowWidth + 2);
        if (local) mArrowView->setTransform(CGAffineTransformMake(-1, 0, 0, -1, 0, 0));
    }
    // The picture stays 14 points from its side: with the widths above it starts at 266 for the
    // local player and at 14 otherwise.
    const float pictureX = local ? width - pictureWidth - 14 : 14.0f;
    setX(mAuthorPictureView, pictureX);
    setX(mAuthorPictureFrameView, pictureX - kPictureFrameInset);

    const std::string authorText = NSFormat("%@ | ", name);
    if (mAuthorLabel) {
        CGRect r = mAuthorLabel->frame();
        r.origin.x = bubbleX + 8;
        // The label is exactly as wide as its text, so the date can follow directly after it.
        r.size.width = sizeWithFont(authorText, mAuthorLabel->font()).width;
        mAuthorLabel->setFrame(r);
        mAuthorLabel->setText(authorText);
    }
    if (mDateLabel) {
        CGRect r = mDateLabel->frame();
        r.origin.x = mAuthorLabel ? static_cast<float>(CGRectGetMaxX(mAuthorLabel->frame())) : bubbleX + 8;
        // The date ends 8 points before the bubble does; a name that fills the line leaves it a
        // width of 0, not a negative one.
        r.size.width = std::max(0.0f, bubbleX + bubbleWidth - 8 - static_cast<float>(r.origin.x));
        mDateLabel->setFrame(r);
        mDateLabel->setText(post->date() ? OFDateFormatter::normalFormatter()->stringFromDate(post->date()) : std::string());
    }
    float bodyTop = 0, bodyHeight = 0;
    if (mBodyLabel) {
        CGRect r = mBodyLabel->frame();
        r.origin.x = bubbleX + 8;
        // The body fills the bubble's width, whichever side it is on.
        r.size.width = std::max(1.0f, bubbleWidth - 16);
        // The height limit is practically endless, so the whole body is measured, wrapped at the
        // label's own width.
        bodyHeight = static_cast<float>(
            sizeWithFont(post->body(), mBodyLabel->font(), CGSizeMake(r.size.width, 1.0e7f), UILineBreakModeWordWrap)
                .height);
        r.size.height = std::max(bodyHeight, kMinimumBodyHeight);
        mBodyLabel->setFrame(r);
        mBodyLabel->setText(post->body());
        bodyTop = static_cast<float>(r.origin.y);
    }
    CGRect cell = frame();
    // With a body starting at y = 30 and 100 high the cell becomes 144 high and the bubble 134; a
    // body of 15 would give 59 and is raised to 64.
    cell.size.height = std::max(bodyTop + bodyHeight + 14, kMinimumHeight);
    setFrame(cell);
    if (mBubbleView) {
        CGRect r = mBubbleView->frame();
        r.origin.y = kBubbleMargin;
        r.size.height = static_cast<float>(cell.size.height) - 2 * kBubbleMargin;
        mBubbleView->setFrame(r);
    }
}

void OFConversationCell::clickedAuthorProfileView() {
    if (mAuthor) OFProfileController::showProfileForUser(mAuthor);
}
