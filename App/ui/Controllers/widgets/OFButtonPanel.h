#pragma once
// A grid of buttons with placeholder slots: up to maxButtonCount slots laid
// out in as many columns as fit (or a fixed number), under an optional
// header, empty slots showing a placeholder image.
#include <vector>

#include "Foundation/Ref.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

class OFButtonPanelEntry;

class OFButtonPanel : public UIView {
    NS_CLASS(OFButtonPanel, UIView)

    // Autoreleased.
    static OFButtonPanel* panelWithFrame(CGRect frame, int maxButtonCount, CGSize buttonSize, CGSize buttonSpacing,
                                         UIImage* emptyImage);
    bool initWithFrame(CGRect frame, int maxButtonCount, CGSize buttonSize, CGSize buttonSpacing, UIImage* emptyImage);
    using UIView::initWithFrame;

    void configureMaxButtonCount(int maxButtonCount, CGSize buttonSize, CGSize buttonSpacing, UIImage* emptyImage);
    void setHeaderView(UIView* header);
    UIView* headerView() const { return headerView_.get(); }
    void setMaxButtons(int count);
    int maxButtonCount() const { return maxButtonCount_; }
    // Out of range positions are ignored.
    void setButton(UIView* button, int position);
    void disableButton(UIView* button, UIImage* decoration);
    void removeAllButtons();
    void addPlaceholderButtons();

    // The slot views in order (placeholders and entries).
    const std::vector<Ref<UIView>>& slots() const { return buttons_; }

    bool centeredVertically() const { return centeredVertically_; }
    void setCenteredVertically(bool v) { centeredVertically_ = v; }
    int fixedNumColumns() const { return fixedNumColumns_; }
    void setFixedNumColumns(int n) { fixedNumColumns_ = n; }
    bool withNavBar() const { return withNavBar_; }
    void setWithNavBar(bool v) { withNavBar_ = v; }

    void layoutSubviews() override;
    void setFrame(CGRect frame) override;

private:
    UIView* placeholder();

    int maxButtonCount_ = 0;
    CGSize buttonSize_ = CGSizeZero;
    CGSize buttonSpacing_ = CGSizeZero;
    Ref<UIImage> emptyButtonSlotImage_;
    std::vector<Ref<UIView>> buttons_;
    Ref<UIView> headerView_;
    bool centeredVertically_ = false;
    int fixedNumColumns_ = 0;
    bool withNavBar_ = false;
};
