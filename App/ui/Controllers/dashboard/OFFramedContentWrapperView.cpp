/*
 * Holds one view at given insets from the wrapper's edges. A frame change is offered to the
 * delegate first; without one, or when it answers false, the wrapper places the view itself.
 */
#include "OFFramedContentWrapperView.h"

#include <algorithm>

#include "OFFramedContentWrapperViewDelegate.h"
#include "UIKit/UIScrollView.h"

NS_IMPLEMENT_CLASS(OFFramedContentWrapperView, UIView)

bool OFFramedContentWrapperView::initWithWrappedView(UIView* wrapped) {
    if (!initWithFrame(wrapped ? wrapped->frame() : CGRectZero)) return false;
    wrappedView_ = wrapped;
    contentInsets_ = UIEdgeInsets{};
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    if (wrapped) addSubview(wrapped);
    return true;
}

OFFramedContentWrapperView::~OFFramedContentWrapperView() = default;

void OFFramedContentWrapperView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    if (!delegate_ || !delegate_->frameWasSet(this)) _updateWrappedView();
}

UIView* OFFramedContentWrapperView::hitTest(CGPoint p, UIEvent* event) {
    UIView* hit = UIView::hitTest(p, event);
    return hit == this ? nullptr : hit;
}

void OFFramedContentWrapperView::setContentInsets(UIEdgeInsets insets) {
    contentInsets_ = insets;
    _updateWrappedView();
}

void OFFramedContentWrapperView::_updateWrappedView() {
    if (!wrappedView_) return;
    const CGSize own = bounds().size;
    // Never a negative size, however large the insets of a small wrapper.
    const float width = std::max(0.0f, own.width - contentInsets_.left - contentInsets_.right);
    const float height = std::max(0.0f, own.height - contentInsets_.top - contentInsets_.bottom);
    // A 320 by 480 wrapper with 8 above and below and 6 at each side puts the view at (6, 8), 308
    // by 464.
    wrappedView_->setFrame(CGRectMake(contentInsets_.left, contentInsets_.top, width, height));
    // The content width follows the new width, so a resize leaves nothing to scroll sideways to;
    // the content height is kept.
    if (auto* scroll = dynamic_cast<UIScrollView*>(wrappedView_.get()))
        scroll->setContentSize(CGSizeMake(width, scroll->contentSize().height));
}
