/*
 * Shows a forum thread in a table cell. onResourceChanged does all the work: it places the title
 * according to the sticky mark, writes the texts, and shows or hides the count and the icons from
 * the thread's flags. Each flag is written for both states, so nothing is left over from a thread
 * shown before.
 */
#include "OFForumThreadCell.h"

#include "Foundation/NSStringFormat.h"
#include "OFForumThread.h"
#include "OFUser.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFForumThreadCell, OFTableCellHelper,
    cls.field("titleLabel", &OFForumThreadCell::mTitleLabel);
    cls.field("stickyLabel", &OFForumThreadCell::mStickyLabel);
    cls.field("postsCountLabel", &OFForumThreadCell::mPostsCountLabel);
    cls.field("lastPostByLabel", &OFForumThreadCell::mLastPostByLabel);
    cls.field("favoritedIcon", &OFForumThreadCell::mFavoritedIcon);
    cls.field("threadStatusIcon", &OFForumThreadCell::mThreadStatusIcon);
)

void OFForumThreadCell::onResourceChanged(NSObject* resource) {
    auto* thread = dynamic_cast<OFForumThread*>(resource);
    if (!thread) return;
    if (mTitleLabel) {
        CGRect title = mTitleLabel->frame();
        if (mStickyLabel) {
            const CGRect sticky = mStickyLabel->frame();
            // With the mark at x 10 and 40 wide, a pinned thread's title starts at 50; otherwise
            // it takes the mark's own place at 10.
            title.origin.x = thread->isSticky() ? CGRectGetMaxX(sticky) : sticky.origin.x;
        }
        // Leaves 40 points free at the right: in a cell 320 wide, a title starting at 50 gets 230.
        title.size.width = frame().size.width - title.origin.x - 40;
        mTitleLabel->setFrame(title);
        // Other players' words, shown as they stand.
        mTitleLabel->setText(thread->title());
    }
    OFUser* last = thread->lastPostAuthor();
    // A thread that names nobody (an announcement) shows no dangling "Last post by".
    if (mLastPostByLabel) mLastPostByLabel->setText(last && !last->name().empty() ? NSFormat("Last post by %@", last->name()) : "");
    if (mPostsCountLabel) {
        // The count is written for a locked thread too, but its label is hidden.
        mPostsCountLabel->setText(NSFormat("%d", thread->postCount()));
        mPostsCountLabel->setHidden(thread->isLocked());
    }
    // The lock stands where the count would.
    if (mThreadStatusIcon) mThreadStatusIcon->setHidden(!thread->isLocked());
    if (mFavoritedIcon) mFavoritedIcon->setHidden(!thread->isSubscribed());
    if (mStickyLabel) mStickyLabel->setHidden(!thread->isSticky());
}
