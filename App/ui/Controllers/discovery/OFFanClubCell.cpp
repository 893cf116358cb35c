/*
 * Keeps a badge at the right end of a table row: awakeFromNib supplies a red one if none is set,
 * and layoutSubviews places whichever is current.
 */
#include "OFFanClubCell.h"

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFFanClubCell, OFTableCellHelper,
    cls.field("iconView", &OFFanClubCell::mIconView);
    cls.field("titleLabel", &OFFanClubCell::mTitleLabel);
)

OFFanClubCell::~OFFanClubCell() = default;

void OFFanClubCell::awakeFromNib() {
    OFTableCellHelper::awakeFromNib();
    if (!mBadgeView) setBadgeView(OFBadgeView::redBadge());
}

void OFFanClubCell::setBadgeView(OFBadgeView* badge) {
    if (badge == mBadgeView.get()) return;
    if (mBadgeView) mBadgeView->removeFromSuperview();
    mBadgeView = badge;
    if (mBadgeView) {
        contentView()->addSubview(mBadgeView);
        setNeedsLayout();
    }
}

void OFFanClubCell::layoutSubviews() {
    OFTableCellHelper::layoutSubviews();
    if (!mBadgeView) return;
    // At the right edge, centred on the row, clear of the disclosure.
    const CGRect inside = contentView()->bounds();
    CGRect frame = mBadgeView->frame();
    // A badge of 24 by 20 in a content view of 300 by 44 lands at x 266 and y 12.
    frame.origin.x = inside.size.width - frame.size.width - 10;
    frame.origin.y = (inside.size.height - frame.size.height) / 2;
    mBadgeView->setFrame(frame);
}
