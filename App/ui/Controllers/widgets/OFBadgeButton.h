#pragma once
// A button that carries a count badge at a fixed offset from its origin. In
// a layout file the badge is the button's sibling (outlet "badgeView"); once
// loaded, the badge follows every move of the button and sits just above it
// in whatever superview the button is put into.
#include "Foundation/Ref.h"
#include "OFBadgeView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"

class OFBadgeButton : public UIButton {
    NS_CLASS(OFBadgeButton, UIButton)

    OFBadgeView* badgeView() const { return badgeView_.get(); }
    void setBadgeView(OFBadgeView* badge) { badgeView_ = badge; }
    // The badge's origin less the button's, known once awake.
    CGPoint badgeOffset() const { return badgeOffset_; }
    // For a button resized after loading: the badge's new place relative to its origin.
    void setBadgeOffset(CGPoint offset);

    int badgeNumber() const { return badgeView_ ? badgeView_->value() : 0; }
    void setBadgeNumber(int number);

    void awakeFromNib() override;
    void setFrame(CGRect frame) override;
    void setCenter(CGPoint center) override;
    void layoutSubviews() override;
    ~OFBadgeButton() override;

protected:
    void didMoveToSuperview() override;

private:
    void placeBadge();

    Ref<OFBadgeView> badgeView_;
    CGPoint badgeOffset_ = CGPointZero;
    bool awaken_ = false;
};
