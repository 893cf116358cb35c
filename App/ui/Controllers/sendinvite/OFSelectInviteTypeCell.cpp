/*
 * Registers the row's labels and icon by name and turns a selection count into the row's text;
 * without an amount label, setting the count does nothing.
 */
#include "OFSelectInviteTypeCell.h"

#include "Foundation/NSStringFormat.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFSelectInviteTypeCell, OFTableCellHelper,
    cls.field("iconView", &OFSelectInviteTypeCell::mIconView);
    cls.field("titleLabel", &OFSelectInviteTypeCell::mTitleLabel);
    cls.field("amountSelectedLabel", &OFSelectInviteTypeCell::mAmountSelectedLabel);
)

OFSelectInviteTypeCell::~OFSelectInviteTypeCell() = default;

// A count of 0 gives "0 Friends Selected".
std::string OFSelectInviteTypeCell::countText(int count) { return NSFormat("%d Friends Selected", count); }

void OFSelectInviteTypeCell::setSelectedCount(int count) {
    if (mAmountSelectedLabel) mAmountSelectedLabel->setText(countText(count));
}
