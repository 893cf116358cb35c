#pragma once
// A news row of a discovery page ("GameDiscoveryNewsItem"): the item's
// picture in a frame, its title and subtitle.
#include "Foundation/Ref.h"
#include "OFImageView.h"
#include "OFTableCellHelper.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFGameDiscoveryNewsItemCell : public OFTableCellHelper {
    NS_CLASS(OFGameDiscoveryNewsItemCell, OFTableCellHelper)

    ~OFGameDiscoveryNewsItemCell() override;
    void onResourceChanged(NSObject* resource) override;

    UIImageView* iconFrame() const { return mIconFrame; }
    OFImageView* iconView() const { return mIconView; }
    UILabel* titleLabel() const { return mTitleLabel; }
    UILabel* subtitleLabel() const { return mSubtitleLabel; }

private:
    Ref<UIImageView> mIconFrame;
    Ref<OFImageView> mIconView;
    Ref<UILabel> mTitleLabel, mSubtitleLabel;
};
