#pragma once
// The web UI's loading cover: a grey spinner over "Loading VuzoVedev...",
// faded in and out (its hidden flag left alone).
#include "Foundation/Ref.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class OFWebUILoadingView : public UIView {
    NS_CLASS(OFWebUILoadingView, UIView)

    bool initWithFrame(CGRect frame) override;
    UIActivityIndicatorView* spinnerView() const { return spinnerView_; }
    UILabel* labelView() const { return labelView_; }
    void show();
    void hide();

private:
    Ref<UIActivityIndicatorView> spinnerView_;
    Ref<UILabel> labelView_;
};
