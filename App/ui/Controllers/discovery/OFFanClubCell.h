#pragma once
// One row of the fan club's menu ("FanClub"): an icon, a title and, for the
// announcements row of the running game, the unread count. The row opens
// either a screen by name or a selector on the menu.
#include <string>

#include "Foundation/Ref.h"
#include "OFBadgeView.h"
#include "OFTableCellHelper.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFFanClubCell : public OFTableCellHelper {
    NS_CLASS(OFFanClubCell, OFTableCellHelper)

    ~OFFanClubCell() override;

    // The badge is made here: the layout has no way to build one.
    void awakeFromNib() override;
    void layoutSubviews() override;

    UIImageView* iconView() const { return mIconView; }
    UILabel* titleLabel() const { return mTitleLabel; }
    const std::string& controllerName() const { return mControllerName; }
    void setControllerName(const std::string& name) { mControllerName = name; }
    const std::string& createControllerSelector() const { return mCreateControllerSelector; }
    void setCreateControllerSelector(const std::string& selector) { mCreateControllerSelector = selector; }
    OFBadgeView* badgeView() const { return mBadgeView; }
    void setBadgeView(OFBadgeView* badge);
    bool hasConstantHeight() const override { return true; }

private:
    Ref<UIImageView> mIconView;
    Ref<UILabel> mTitleLabel;
    std::string mControllerName;
    std::string mCreateControllerSelector;
    Ref<OFBadgeView> mBadgeView;
};
