#pragma once
// The first cell of a section ("DefaultLeading"): a header label with an
// optional icon at the left and one or two icons at the right, used for
// comparison headers (the local player's picture beside the compared
// player's), with tap callbacks. The header narrows and widens with the icons.
#include <string>

#include "Foundation/Ref.h"
#include "OFImageView.h"
#include "OFTableCellHelper.h"
#include "UIKit/UILabel.h"

class OFUser;

class OFDefaultLeadingCell : public OFTableCellHelper {
    NS_CLASS(OFDefaultLeadingCell, OFTableCellHelper)

    static constexpr float kIconGap = 10;

    bool initOFTableCellHelper(const std::string& reuseIdentifier) override;
    ~OFDefaultLeadingCell() override;

    void setCallbackTarget(NSObject* target) { mCallbackTarget = target; }
    void setLeftIconSelector(SEL selector) { mLeftIconSelector = selector; }
    void setRightIconSelector(SEL selector) { mRightIconSelector = selector; }
    void onClickedLeftIcon();
    void onClickedRightIcon();
    void onClickedSecondFromRightIcon() {}

    // The icons take taps, so the cell takes touches, which would give it a
    // plain row's light background under its white header: it wears the
    // leading background itself.
    bool wantsToConfigureSelf() const override { return true; }
    void configureSelfAsLeading(bool leading, bool trailing, bool odd) override;

    void enableLeftIconView();
    void enableLeftIconViewWithImageUrl(const std::string& url, const std::string& defaultImage);
    void enableRightIconView();
    void enableSecondFromRightIconView();
    void enableBothRightIconViews();
    void disableRightIconView();
    void disableSecondFromRightIconView();
    void disableBothRightIconViews();
    void populateRightIconsAsComparison(OFUser* user);
    void populateRightIconsAsComparisonWithImageUrl(const std::string& url);

    void _setImageViewImage(OFImageView* view, const std::string& url, const std::string& defaultImageName);
    void _enableRightAlignedView(UIView* icon);
    void _disableRightAlignedView(UIView* icon);

    UILabel* headerLabel() const { return mHeaderLabel; }
    void setHeaderLabel(UILabel* label) { mHeaderLabel = label; }
    UIView* headerContainerView() const { return mHeaderContainerView; }
    OFImageView* leftIconView() const { return mLeftIconView; }
    OFImageView* rightIconView() const { return mRightIconView; }
    OFImageView* secondFromRightIconView() const { return mSecondFromRightIconView; }

private:
    // Without a layout the cell makes its own views.
    void makeViews();

    Ref<UILabel> mHeaderLabel;
    Ref<UIView> mHeaderContainerView;
    Ref<OFImageView> mLeftIconView;
    Ref<OFImageView> mRightIconView;
    Ref<OFImageView> mSecondFromRightIconView;
    NSObject* mCallbackTarget = nullptr;
    SEL mLeftIconSelector = nullptr;
    SEL mRightIconSelector = nullptr;
};
