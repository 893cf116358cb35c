#pragma once
// A category of the discovery front page ("GameDiscoveryCategory"): the
// category's picture in a frame, its name and two lines of text on a grey
// band between dividers, and the disclosure arrow at the right edge.
#include "Foundation/Ref.h"
#include "OFImageView.h"
#include "OFTableCellHelper.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFGameDiscoveryCategoryCell : public OFTableCellHelper {
    NS_CLASS(OFGameDiscoveryCategoryCell, OFTableCellHelper)

    ~OFGameDiscoveryCategoryCell() override;
    void onResourceChanged(NSObject* resource) override;
    bool wantsToConfigureSelf() const override { return true; }
    void layoutSubviews() override;

    // A view with that image tiled over it, for the band and its edges
    // (autoreleased; flexible width and height).
    static UIView* tiledView(CGRect frame, const char* image);

    OFImageView* iconView() const { return mIconView; }
    UIImageView* iconFrame() const { return mIconFrame; }
    UIView* textContentView() const { return mTextContentView; }
    UILabel* nameLabel() const { return mNameLabel; }
    UILabel* subtextLabel() const { return mSubtextLabel; }
    UILabel* secondaryTextLabel() const { return mSecondaryTextLabel; }
    UIView* topDividerView() const { return mTopDividerView; }
    UIView* bottomDividerView() const { return mBottomDividerView; }
    UIImageView* disclosureView() const { return mDisclosureView; }

private:
    Ref<OFImageView> mIconView;
    Ref<UIImageView> mIconFrame;
    Ref<UIView> mTextContentView;
    Ref<UILabel> mNameLabel, mSubtextLabel, mSecondaryTextLabel;
    Ref<UIView> mTopDividerView, mBottomDividerView;
    Ref<UIImageView> mDisclosureView;
};
