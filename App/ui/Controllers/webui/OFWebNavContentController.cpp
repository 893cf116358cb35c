/*
 * Moves a shared web view and a shared picture view between the pages of a navigation stack.
 * freeze draws the web view into the picture and lays that over the page; thaw takes the web view
 * back. Adding a view to a page removes it from its former parent, so a page has to be frozen
 * before another one takes the web view.
 */
#include "OFWebNavContentController.h"

#include "CoreGraphics/CGBitmapContext.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"

NS_IMPLEMENT_CLASS(OFWebNavContentController, OFViewController,
    cls.method("framedNavigationControllerShouldApplyFrame:",
               &OFWebNavContentController::framedNavigationControllerShouldApplyFrame);
    cls.method("shouldAlwaysShowNavBar", &OFWebNavContentController::shouldAlwaysShowNavBar);
)

bool OFWebNavContentController::initWithWebView(UIWebView* webView, UIImageView* imageView, bool isInset) {
    if (!initWithNibName("", nullptr)) return false;
    // The fields are set before view() is asked for: that loads the view and runs viewDidLoad,
    // which reads them.
    isInset_ = isInset;
    imageView_ = imageView;
    webView_ = webView;
    if (webView_) view()->addSubview(webView_);
    return true;
}

OFWebNavContentController* OFWebNavContentController::controllerWithWebView(UIWebView* webView, UIImageView* imageView,
                                                                            bool isInset) {
    return NSMakeAutoreleased<OFWebNavContentController>(
        [&](OFWebNavContentController* c) { return c->initWithWebView(webView, imageView, isInset); });
}

OFWebNavContentController::~OFWebNavContentController() {
    webView_ = nullptr;
    imageView_ = nullptr;
}

void OFWebNavContentController::viewDidLoad() {
    OFViewController::viewDidLoad();
    CGRect bounds = view()->bounds();
    if (isInset_) bounds = CGRectInset(bounds, kInset, kInset);
    if (imageView_) imageView_->setFrame(bounds);
    if (!webView_) return;
    webView_->setFrame(bounds);
    // Lets whatever lies behind the page show through where the page paints nothing.
    webView_->setBackgroundColor(UIColor::clearColor());
    webView_->setOpaque(false);
    view()->addSubview(webView_);
}

void OFWebNavContentController::thaw() {
    if (!webView_) return;
    CGRect frame = webView_->frame();
    // Back where viewDidLoad put it: inside the frame when inset, else at the corner.
    frame.origin = isInset_ ? CGPointMake(kInset, kInset) : CGPointMake(0, 0);
    webView_->setFrame(frame);
    view()->addSubview(webView_);
}

void OFWebNavContentController::freeze() {
    if (!webView_ || !imageView_) return;
    // The picture takes the web view's exact frame, so the page does not shift when one replaces
    // the other.
    imageView_->setFrame(webView_->frame());
    const CGSize size = webView_->bounds().size;
    UIGraphicsBeginImageContext(size);
    webView_->layer()->renderInContext(UIGraphicsGetCurrentContext());
    imageView_->setImage(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
    // Added last, so it lies above the web view.
    view()->addSubview(imageView_);
}
