/*
 * Keeps a separate badge view at a stored offset from the button by placing it again after each
 * frame, centre or layout change. The offset comes from awakeFromNib or setBadgeOffset, and until
 * one of them has set it placeBadge does nothing.
 */
#include "OFBadgeButton.h"

NS_IMPLEMENT_CLASS(OFBadgeButton, UIButton, cls.field("badgeView", &OFBadgeButton::badgeView_);)

OFBadgeButton::~OFBadgeButton() = default;

void OFBadgeButton::setBadgeNumber(int number) {
    if (badgeView_) badgeView_->setValue(number);
}

void OFBadgeButton::awakeFromNib() {
    UIButton::awakeFromNib();
    if (!badgeView_) return;
    const CGRect b = badgeView_->frame(), f = frame();
    // Both frames are in the shared superview's coordinates: a button at (10, 20) and a badge at
    // (50, 14) give (40, -6).
    badgeOffset_ = CGPointMake(b.origin.x - f.origin.x, b.origin.y - f.origin.y);
    awaken_ = true;
}

void OFBadgeButton::setBadgeOffset(CGPoint offset) {
    badgeOffset_ = offset;
    awaken_ = true;
    placeBadge();
}

void OFBadgeButton::placeBadge() {
    // Without the flag, a setFrame during loading would put the badge on the button's origin and
    // awakeFromNib would then record a zero offset.
    if (!awaken_ || !badgeView_) return;
    const CGRect f = frame();
    CGRect b = badgeView_->frame();
    b.origin = CGPointMake(f.origin.x + badgeOffset_.x, f.origin.y + badgeOffset_.y);
    badgeView_->setFrame(b);
}

void OFBadgeButton::setFrame(CGRect f) {
    UIButton::setFrame(f);
    placeBadge();
}

void OFBadgeButton::setCenter(CGPoint c) {
    UIButton::setCenter(c);
    placeBadge();
}

void OFBadgeButton::layoutSubviews() {
    UIButton::layoutSubviews();
    placeBadge();
}

void OFBadgeButton::didMoveToSuperview() {
    UIButton::didMoveToSuperview();
    if (!badgeView_) return;
    // The badge is a sibling, not a subview, so it has to be moved to the new superview by hand.
    if (UIView* parent = superview())
        parent->insertSubviewAboveSubview(badgeView_.get(), this);
    else
        badgeView_->removeFromSuperview();  // the badge goes with the button
}
