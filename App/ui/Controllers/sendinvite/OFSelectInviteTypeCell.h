#pragma once
// One row of the invitation's entry screen ("SelectInviteType"): an icon,
// the kind of people, and how many of them are selected. A tap performs the
// row's selector on the entry screen.
#include <string>

#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"


class OFSelectInviteTypeCell : public OFTableCellHelper {
    NS_CLASS(OFSelectInviteTypeCell, OFTableCellHelper)

    ~OFSelectInviteTypeCell() override;

    // "%d Friends Selected", for contacts too.
    static std::string countText(int count);
    void setSelectedCount(int count);

    UIImageView* iconView() const { return mIconView; }
    UILabel* titleLabel() const { return mTitleLabel; }
    UILabel* amountSelectedLabel() const { return mAmountSelectedLabel; }
    const std::string& createControllerSelector() const { return mCreateControllerSelector; }
    void setCreateControllerSelector(const std::string& selector) { mCreateControllerSelector = selector; }
    bool hasConstantHeight() const override { return true; }

private:
    Ref<UIImageView> mIconView;
    Ref<UILabel> mTitleLabel;
    Ref<UILabel> mAmountSelectedLabel;
    std::string mCreateControllerSelector;
};
