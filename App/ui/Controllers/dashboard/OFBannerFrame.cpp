/*
 * Shows one banner at a time inside a stretched border. setBannerSubview puts the banner into a
 * wrapper that holds it clear of the border, or takes a ready-made wrapper as it is, and setFrame
 * keeps that wrapper as large as the strip. The border is added once at creation and stays while
 * banners come and go.
 */
#include "OFBannerFrame.h"

#include "OFContentFrameView.h"
#include "OFFramedContentWrapperView.h"

NS_IMPLEMENT_CLASS(OFBannerFrame, UIView)

bool OFBannerFrame::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    addBorder();
    return true;
}

bool OFBannerFrame::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    addBorder();
    return true;
}

OFBannerFrame::~OFBannerFrame() = default;

void OFBannerFrame::addBorder() {
    // Made from a layout, the base's initialiser may already have come through here.
    for (UIView* sub : subviews())
        if (dynamic_cast<OFContentFrameView*>(sub)) return;
    const CGRect own = bounds();
    auto* border = NSMakeAutoreleased<OFContentFrameView>([&](OFContentFrameView* v) { return v->initWithFrame(own); });
    border->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    border->setRoundedCorners(false);
    addSubview(border);
}

void OFBannerFrame::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    if (wrapperView_) wrapperView_->setFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
}

void OFBannerFrame::setBannerSubview(UIView* banner) {
    if (banner == bannerSubview_.get()) return;
    if (bannerSubview_) bannerSubview_->removeFromSuperview();
    if (wrapperView_) wrapperView_->removeFromSuperview();
    bannerSubview_ = banner;
    wrapperView_ = nullptr;
    if (!banner) return;
    // A ready-made wrapper goes in with its own insets, and its frame is matched to the strip at
    // the next setFrame.
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(banner)) {
        wrapperView_ = wrapper;
    } else {
        const CGSize own = bounds().size;
        wrapperView_ = NSMakeAutoreleased<OFFramedContentWrapperView>(
            [&](OFFramedContentWrapperView* w) { return w->initWithWrappedView(banner); });
        wrapperView_->setFrame(CGRectMake(0, 0, own.width, own.height));
        // On the small screen a 320 by 60 strip leaves the banner 308 by 44 at (6, 8).
        wrapperView_->setContentInsets(OFContentFrameView::getContentInsets());
    }
    addSubview(wrapperView_.get());
    // The wrapper fills the whole strip, so it must lie behind the border.
    sendSubviewToBack(wrapperView_.get());
}
