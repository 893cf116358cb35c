#pragma once
// One page of a web navigation stack. Every page shares the stack's one web
// view and one snapshot view: the top page holds the web view, a page under
// it keeps a frozen picture of itself until it is shown again.
#include "Foundation/Ref.h"
#include "OFViewController.h"
#include "UIKit/UIImageView.h"
#include "WebKit/UIWebView.h"

class OFWebNavContentController : public OFViewController {
    NS_CLASS(OFWebNavContentController, OFViewController)

    static constexpr float kInset = 6;

    UIImageView* imageView() const { return imageView_; }
    UIWebView* webView() const { return webView_; }
    bool isInset() const { return isInset_; }

    bool initWithWebView(UIWebView* webView, UIImageView* imageView, bool isInset);
    // Autoreleased.
    static OFWebNavContentController* controllerWithWebView(UIWebView* webView, UIImageView* imageView, bool isInset);
    void setWebView(UIWebView* webView) { webView_ = webView; }
    void setImageView(UIImageView* imageView) { imageView_ = imageView; }
    ~OFWebNavContentController() override;

    // Gives the page its web view back, at the page's own inset.
    void thaw();
    // Keeps a picture of the page over it, so the web view may go elsewhere.
    void freeze();
    void viewDidLoad() override;

    // The stack draws its own frame around the pages and always shows its bar.
    bool framedNavigationControllerShouldApplyFrame(NSObject*) const { return false; }
    bool shouldAlwaysShowNavBar() const { return true; }

protected:
    bool isInWebNavigation() const override { return true; }

private:
    Ref<UIWebView> webView_;
    Ref<UIImageView> imageView_;
    bool isInset_ = false;
};
