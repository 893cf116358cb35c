/*
 * Keeps a stretched frame picture lying just beneath the text view in the same superview. The
 * picture is built on the first move into a superview, reinserted on later moves, and taken out
 * when the text view leaves. Every setFrame and layout pass copies the text view's frame to it.
 */
#include "OFDefaultTextView.h"

#include "OFImageLoader.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(OFDefaultTextView, UITextView)

void OFDefaultTextView::didMoveToSuperview() {
    UITextView::didMoveToSuperview();
    UIView* parent = superview();
    if (!parent) return;
    if (!bgView_) {
        UIImage* frameImage = OFImageLoader::loadImage("OFTextViewFrame.png");
        if (frameImage) frameImage = frameImage->stretchableImageWithLeftCapWidth(kFrameCap, kFrameCap);
        bgView_ = Ref<UIImageView>::adopt(NSMake<UIImageView>([frameImage](UIImageView* v) { return v->initWithImage(frameImage); }));
    }
    bgView_->setFrame(frame());
    // The picture is a sibling, not a child, so it doesn't follow the text view by itself; the
    // other methods here move and remove it.
    parent->insertSubviewBelowSubview(bgView_.get(), this);
}

void OFDefaultTextView::willMoveToSuperview(UIView* newSuperview) {
    UITextView::willMoveToSuperview(newSuperview);
    // Leaving (or moving): the frame picture goes with the text view.
    if (bgView_ && bgView_->superview() && bgView_->superview() != newSuperview) bgView_->removeFromSuperview();
}

void OFDefaultTextView::setFrame(CGRect frame) {
    UITextView::setFrame(frame);
    if (bgView_) bgView_->setFrame(frame);
}

void OFDefaultTextView::layoutSubviews() {
    UITextView::layoutSubviews();
    // Resized by its superview's autoresizing: the picture keeps up.
    if (bgView_ && bgView_->superview() == superview()) bgView_->setFrame(frame());
}
