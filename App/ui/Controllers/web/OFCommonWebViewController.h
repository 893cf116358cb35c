#pragma once
// The in-app browser ("CommonWebView"): one web page in a plain web view
// with a "Done" button, for links that open inside the application. The
// caller gives it an address with loadUrl:, puts it at the root of a
// navigation controller and presents that modally.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIViewController.h"
#include "WebKit/UIWebView.h"

class OFCommonWebViewController : public UIViewController, public UIWebViewDelegate {
    NS_CLASS(OFCommonWebViewController, UIViewController)

    ~OFCommonWebViewController() override;

    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }
    // Set when the browser is the dashboard's own modal content: Done then
    // closes the dashboard's modal layer rather than only this browser.
    bool isDashbaordModal() const { return isDashbaordModal_; }
    void setIsDashbaordModal(bool modal) { isDashbaordModal_ = modal; }
    const std::string& navigationUrl() const { return navigationUrl_; }
    void setNavigationUrl(const std::string& url) { navigationUrl_ = url; }
    UIWebView* webView() const { return mWebView; }
    void setWebView(UIWebView* view) { mWebView = view; }

    // Loads the address (a plain request) and keeps it; nullptr (or text that
    // is no address) changes nothing.
    void loadUrl(NSObject* address);
    void onDone();

    // Without a layout file the view is the web view itself.
    void loadView() override;
    void viewDidLoad() override;

    // A page that cannot be shown (no answer, an error status, an address
    // refused) says so on the page rather than leaving it blank.
    void webViewDidFinishLoad(UIWebView* view) override;
    void webViewDidFailLoadWithError(UIWebView* view, NSError* error) override;

private:
    Ref<UIWebView> mWebView;
    std::string navigationUrl_;
    bool isDashbaordModal_ = false;
};
