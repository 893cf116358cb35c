/*
 * Fills an inbox row from one subscription and fits its height to the text. awakeFromNib records
 * how tall the title and preview may grow while their frames are still those of the layout;
 * onResourceChanged then takes the table's width, measures both texts within those limits, stacks
 * them and sizes the cell. Whether a row is expanded is kept by the owning table and looked up
 * through the cell's index path, so the arrow is redrawn from the table's answer. layoutSubviews
 * places the badge last, once the icon has its frame.
 */
#include "OFInboxCell.h"

#include <algorithm>

#include "Foundation/NSIndexPath.h"
#include "OFBadgeView.h"
#include "OFForumThread.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFSubscription.h"
#include "OFTableControllerHelper.h"
#include "OFUser.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UITableView.h"

// The unread badge has no entry because awakeFromNib builds it in code.
NS_IMPLEMENT_CLASS(OFInboxCell, OFTableCellHelper,
    cls.field("typeLabel", &OFInboxCell::mTypeLabel);
    cls.field("titleLabel", &OFInboxCell::mTitleLabel);
    cls.field("bodyPreviewLabel", &OFInboxCell::mBodyPreviewLabel);
    cls.field("iconView", &OFInboxCell::mIconView);
    cls.field("profilePictureView", &OFInboxCell::mProfilePictureView);
    cls.field("expandButton", &OFInboxCell::mExpandButton);
    cls.method("toggleExpansion", &OFInboxCell::toggleExpansion);
)

namespace {
// A label's room: its height for each line it may show.
float maxHeightOf(UILabel* label) {
    if (!label) return 0;
    // The layout's frame is taken as one line high: a label 20 high with 3 lines may grow to 60. A
    // line count of 0 is treated as a single line.
    const int lines = label->numberOfLines();
    return static_cast<float>(label->frame().size.height) * static_cast<float>(lines < 2 ? 1 : lines);
}

// The text's height in the label's font at the label's width, at most `limit`.
float fittedHeight(UILabel* label, const std::string& text, float limit) {
    // The height offered is practically endless, so only the width wraps the text and the limit is
    // applied afterwards: text needing 70 with a limit of 60 gets 60.
    const CGSize size = sizeWithFont(text, label->font(), CGSizeMake(label->frame().size.width, 1.0e7f),
                                     UILineBreakModeWordWrap);
    return std::min(static_cast<float>(size.height), limit);
}
}  // namespace

OFInboxCell::~OFInboxCell() = default;

void OFInboxCell::awakeFromNib() {
    OFTableCellHelper::awakeFromNib();
    // Must be read before the first resource arrives. onResourceChanged overwrites these heights,
    // and measuring a label already grown to 60 with 3 lines would allow 180.
    mCachedTitleMaxHeight = maxHeightOf(mTitleLabel);
    mCachedBodyMaxHeight = maxHeightOf(mBodyPreviewLabel);
    // The layout has no way to build a badge: it sits on the icon's corner.
    if (!mUnreadBadge) {
        mUnreadBadge = OFBadgeView::redBadge();
        contentView()->addSubview(mUnreadBadge);
    }
}

void OFInboxCell::onResourceChanged(NSObject* resource) {
    auto* subscription = dynamic_cast<OFSubscription*>(resource);
    // Any other kind of resource leaves the row as it was.
    if (!subscription) return;
    // The texts are measured at the widths they are drawn in: the cell takes
    // its table's width first (a measuring cell is still as wide as its
    // layout), and its labels follow.
    if (OFTableControllerHelper* table = owningTable(); table && table->tableView()) {
        CGRect r = frame();
        const float width = static_cast<float>(table->tableView()->bounds().size.width);
        // A table that has no width yet is ignored, and the cell keeps its own.
        if (width > 0 && r.size.width != width) {
            r.size.width = width;
            setFrame(r);
        }
    }
    // Has to come before the measuring below, because fittedHeight uses the labels' current
    // widths.
    layoutIfNeeded();
    float iconWidth = kForumIconWidth;
    std::string title;
    // Titles, names and previews are other players' words: plain text.
    if (subscription->isConversation()) {
        iconWidth = kConversationIconWidth;
        if (mIconView) mIconView->setImage(OFImageLoader::loadImage("OFPlayerFrameIM.png"));
        if (mTypeLabel) mTypeLabel->setText("IM Conversation");
        OFUser* other = subscription->otherUser();
        title = other ? other->name() : std::string();
        if (mProfilePictureView) {
            mProfilePictureView->useProfilePictureFromUser(other);
            mProfilePictureView->setUnframed(true);
            mProfilePictureView->setHidden(false);
        }
        if (mExpandButton) mExpandButton->setHidden(false);
    } else {
        OFForumThread* thread = subscription->discussion();
        // The thread's own state wins when it is attached; otherwise the subscription's flag
        // decides.
        const bool locked = thread ? thread->isLocked() : subscription->locked();
        if (mIconView)
            mIconView->setImage(
                OFImageLoader::loadImage(locked ? "OFForumThreadLockedIcon.png" : "OFForumThreadNormalIcon.png"));
        if (mTypeLabel) mTypeLabel->setText("Forum Posting");
        title = subscription->title();
        // Both branches set the visibility of the picture and the button, since the cell may have
        // shown the other kind of subscription before.
        if (mProfilePictureView) mProfilePictureView->setHidden(true);
        if (mExpandButton) mExpandButton->setHidden(true);
    }
    if (mIconView) {
        CGRect r = mIconView->frame();
        // Only the width changes, to 65 for a conversation or 48 for a forum thread; the icon's
        // origin and height stay as laid out.
        r.size.width = iconWidth;
        mIconView->setFrame(r);
    }
    float bottom = 0;
    if (mTitleLabel) {
        CGRect r = mTitleLabel->frame();
        r.size.height = fittedHeight(mTitleLabel, title, mCachedTitleMaxHeight);
        mTitleLabel->setFrame(r);
        mTitleLabel->setText(title);
        bottom = static_cast<float>(CGRectGetMaxY(r));
    }
    if (mBodyPreviewLabel) {
        CGRect r = mBodyPreviewLabel->frame();
        // The preview starts where the fitted title ends: a title at y 4 that needs 20 puts it at
        // 24. Without a title label it keeps the layout's position.
        if (mTitleLabel) r.origin.y = CGRectGetMaxY(mTitleLabel->frame());
        r.size.height = fittedHeight(mBodyPreviewLabel, subscription->summary(), mCachedBodyMaxHeight);
        mBodyPreviewLabel->setFrame(r);
        mBodyPreviewLabel->setText(subscription->summary());
        bottom = static_cast<float>(CGRectGetMaxY(r));
    }
    if (mUnreadBadge) {
        // A negative count is treated as nothing unread, which hides the badge.
        const int unread = std::max(0, subscription->unreadCount());
        mUnreadBadge->setValue(unread);
        mUnreadBadge->setHidden(unread == 0);
    }
    CGRect cell = frame();
    // Leaves 5 points under the last label: a bottom of 60 gives 65, while 40 would give 45 and is
    // raised to the minimum of 54.
    cell.size.height = std::max(bottom + 5, kMinimumHeight);
    setFrame(cell);
    fixupExpandIcon();
    // The icon's width has been set anew, so layoutSubviews has to place the badge again.
    setNeedsLayout();
}

// Null while the cell has no table or the table does not show it, as with a cell used only for
// measuring.
NSIndexPath* OFInboxCell::pathInTable() const {
    OFTableControllerHelper* table = owningTable();
    UITableView* view = table ? table->tableView() : nullptr;
    return view ? view->indexPathForCell(this) : nullptr;
}

bool OFInboxCell::isExpanded() const {
    NSIndexPath* path = pathInTable();
    // A path can only come from an owning table, so the table needs no test of its own here.
    return path && owningTable()->isExpandedAtIndexPath(path);
}

void OFInboxCell::toggleExpansion() {
    OFTableControllerHelper* table = owningTable();
    NSIndexPath* path = pathInTable();
    if (!table || !path) return;
    // Toggling changes the table's rows, which may make the table let go of this cell; the
    // reference keeps it alive until the method ends.
    Ref<OFInboxCell> keep(this);
    // Another conversation open above or below closes first; the rows it
    // takes away move this one up by its action row.
    if (!table->isExpandedAtIndexPath(path)) {
        UITableView* view = table->tableView();
        for (UITableViewCell* shown : view->visibleCells()) {
            auto* other = dynamic_cast<OFInboxCell*>(shown);
            if (!other || other == this) continue;
            NSIndexPath* otherPath = view->indexPathForCell(other);
            if (!otherPath || !table->isExpandedAtIndexPath(otherPath)) continue;
            table->toggleExpansionAtIndexPath(otherPath);
            other->fixupExpandIcon();
            // Stops here because the toggle has just changed the rows this list of visible cells
            // was taken from.
            break;
        }
        // The old path may now name another row. With row 2 open and its actions in row 3, a cell
        // at row 5 moves to row 4 once they close.
        path = pathInTable();
        if (!path) return;
    }
    // Opens a closed row; an open one skipped the search above and is closed here.
    table->toggleExpansionAtIndexPath(path);
    fixupExpandIcon();
}

void OFInboxCell::fixupExpandIcon() {
    // Reads the state from the table each time, so call it after a toggle, not before. A cell
    // without a path gets the down arrow.
    if (!mExpandButton) return;
    mExpandButton->setImage(OFImageLoader::loadImage(isExpanded() ? "OFButtonArrowUp.png" : "OFButtonArrowDown.png"),
                            UIControlStateNormal);
}

void OFInboxCell::layoutSubviews() {
    OFTableCellHelper::layoutSubviews();
    if (mUnreadBadge && mIconView) {
        // On the icon's top right corner, so the text keeps its width.
        const CGRect icon = mIconView->frame();
        CGRect r = mUnreadBadge->frame();
        // The badge overhangs the icon by 8 points on the right and 6 above: with the icon's right
        // edge at 65 and a badge 20 wide, x is 53.
        r.origin.x = CGRectGetMaxX(icon) - r.size.width + 8;
        r.origin.y = icon.origin.y - 6;
        mUnreadBadge->setFrame(r);
        // Keeps the other views in the cell from covering the badge where they overlap.
        contentView()->bringSubviewToFront(mUnreadBadge);
    }
    // The cell may have had no index path yet when onResourceChanged set the arrow, so it is
    // chosen again at layout.
    fixupExpandIcon();
}
