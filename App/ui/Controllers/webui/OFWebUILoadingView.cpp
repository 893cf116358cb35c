/*
 * Lays a label and a spinner over the view's whole bounds at creation and fades them together by
 * animating the view's alpha. Neither show nor hide touches the spinner, so it keeps turning while
 * the view is faded out.
 */
#include "OFWebUILoadingView.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

NS_IMPLEMENT_CLASS(OFWebUILoadingView, UIView)

bool OFWebUILoadingView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    // Touches pass through to whatever lies underneath, even while the cover is fully shown.
    setUserInteractionEnabled(false);
    labelView_ = Ref<UILabel>::adopt(NSMake<UILabel>([&](UILabel* l) { return l->initWithFrame(bounds()); }));
    // The line breaks put the words below the spinner in the middle.
    labelView_->setText("\n\n\n  Loading VuzoVedev...");
    labelView_->setFont(UIFont::boldSystemFontOfSize(12));
    // Zero lifts the line limit; with the default of one line, the words after the three line
    // breaks would not appear.
    labelView_->setNumberOfLines(0);
    labelView_->setTextAlignment(UITextAlignmentCenter);
    labelView_->setBackgroundColor(UIColor::clearColor());
    labelView_->setTextColor(UIColor::grayColor());
    spinnerView_ = Ref<UIActivityIndicatorView>::adopt(NSMake<UIActivityIndicatorView>(
        [](UIActivityIndicatorView* v) { return v->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleGray); }));
    spinnerView_->setFrame(bounds());
    // The spinner's frame fills the view, so it is drawn at its own size in the middle instead of
    // being stretched.
    spinnerView_->setContentMode(UIViewContentModeCenter);
    spinnerView_->startAnimating();
    addSubview(labelView_);
    addSubview(spinnerView_);
    return true;
}

void OFWebUILoadingView::show() {
    UIView::beginAnimations("", nullptr);
    setAlpha(1.0f);
    UIView::commitAnimations();
}

void OFWebUILoadingView::hide() {
    UIView::beginAnimations("", nullptr);
    UIView::setAnimationDelegate(this);
    setAlpha(0);
    UIView::commitAnimations();
}
