#pragma once
// A table header ("PlainTableHeader"): one label over a stretchable
// background, as wide as the list and 60 points high.
#include "Foundation/Ref.h"
#include "OFTableControllerHeader.h"
#include "OFViewController.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFPlainTableHeaderController : public OFViewController, public OFTableControllerHeader {
    NS_CLASS(OFPlainTableHeaderController, OFViewController)

    static constexpr float kHeight = 60;

    ~OFPlainTableHeaderController() override;
    void loadView() override;
    void awakeFromNib() override;
    void resizeView(UIView* view) override;
    UILabel* headerLabel() const { return mHeaderLabel; }
    void setHeaderLabel(UILabel* label) { mHeaderLabel = label; }
    UIImageView* bgView() const { return mBgView; }

private:
    Ref<UILabel> mHeaderLabel;
    Ref<UIImageView> mBgView;
};
