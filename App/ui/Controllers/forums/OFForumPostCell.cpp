/*
 * Fills a table cell from a forum post and sizes the cell to its text. onResourceChanged works
 * from top to bottom: the author label sets where the game label starts and where the body goes,
 * and the body's lower edge sets the cell's height. layoutSubviews then keeps the body under the
 * author on later layouts. The author found on the way is remembered for _goToProfile.
 */
#include "OFForumPostCell.h"

#include <algorithm>

#include "Foundation/NSStringFormat.h"
#include "OFForumPost.h"
#include "OFImageView.h"
#include "OFProfileController.h"
#include "OFUser.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIStringDrawing.h"

NS_IMPLEMENT_CLASS(OFForumPostCell, OFTableCellHelper,
    cls.field("contentWrapperView", &OFForumPostCell::mContentWrapperView);
    cls.field("authorPictureView", &OFForumPostCell::mAuthorPictureView);
    cls.field("authorLabel", &OFForumPostCell::mAuthorLabel);
    cls.field("gameLabel", &OFForumPostCell::mGameLabel);
    cls.field("bodyLabel", &OFForumPostCell::mBodyLabel);
    cls.method("_goToProfile", &OFForumPostCell::_goToProfile);
)

void OFForumPostCell::onResourceChanged(NSObject* resource) {
    auto* post = dynamic_cast<OFForumPost*>(resource);
    if (!post) return;
    // The labels take their widths for the cell's width first: the body is
    // measured at the width it is drawn in.
    layoutIfNeeded();
    OFUser* author = post->author();
    const std::string name = author ? author->name() : std::string();
    const std::string game = author ? author->lastPlayedGameName() : std::string();
    // Names, game names and bodies are other players' words: plain text.
    if (mAuthorLabel) {
        // The separator belongs to the author label, so "Ann" with a game reads "Ann | " and
        // without one just "Ann".
        const std::string text = game.empty() ? name : NSFormat("%@ | ", name);
        CGRect r = mAuthorLabel->frame();
        r.size.width = sizeWithFont(text, mAuthorLabel->font()).width;
        mAuthorLabel->setFrame(r);
        mAuthorLabel->setText(text);
    }
    if (mGameLabel) {
        CGRect r = mGameLabel->frame();
        if (mAuthorLabel) r.origin.x = CGRectGetMaxX(mAuthorLabel->frame());
        // Keeps 32 points free on the right. In a cell 320 wide, a game label starting at 300
        // would get -12, so the width stops at 0.
        r.size.width = std::max(0.0f, static_cast<float>(frame().size.width - r.origin.x - 32));
        mGameLabel->setFrame(r);
        mGameLabel->setText(game);
    }
    if (mAuthorPictureView) mAuthorPictureView->useProfilePictureFromUser(author);
    float bottom = 0;
    if (mBodyLabel) {
        CGRect r = mBodyLabel->frame();
        if (mAuthorLabel) r.origin.y = CGRectGetMaxY(mAuthorLabel->frame()) + 2;
        // The height limit is so large that only the label's width wraps the text, which gives the
        // height of the whole body.
        r.size.height = sizeWithFont(post->body(), mBodyLabel->font(), CGSizeMake(r.size.width, 1.0e7f),
                                     UILineBreakModeWordWrap)
                            .height;
        mBodyLabel->setFrame(r);
        mBodyLabel->setText(post->body());
        bottom = static_cast<float>(CGRectGetMaxY(r));
    }
    CGRect cell = frame();
    // A body ending at 40 gives 44 and is raised to 58; one ending at 100 gives 104. Without a
    // body label, bottom stays 0 and the minimum applies.
    cell.size.height = std::max(bottom + 4, kMinimumHeight);
    setFrame(cell);
    mAuthor = author;
}

// The gap of 2 must match the one in onResourceChanged, or the body would no longer end where the
// cell's height was reckoned from.
void OFForumPostCell::layoutSubviews() {
    OFTableCellHelper::layoutSubviews();
    if (mBodyLabel && mAuthorLabel) {
        CGRect r = mBodyLabel->frame();
        r.origin.y = CGRectGetMaxY(mAuthorLabel->frame()) + 2;
        mBodyLabel->setFrame(r);
    }
}

void OFForumPostCell::_goToProfile() {
    if (mAuthor) OFProfileController::showProfileForUser(mAuthor);
}
