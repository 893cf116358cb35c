#pragma once
// A dashboard navigation stack whose pages are HTML pages of the web-UI
// asset cache, all shown in one shared web view. The page's own history is
// mirrored by native page controllers so that the bar's title, back button
// and right button follow the page.
//
// The page calls native code by loading "vuzovedev" addresses:
//   vuzovedev://action/NAME?k=v&k=v        runs a mapped action;
//   vuzovedev://controller/NAME?k=v        pushes a native screen by name.
// Their queries are read plainly: only "%20" becomes a blank, the last of
// repeated keys wins, "a=b=c" gives "b" and a part without "=" gives "".
// Both are answered only while the shown document is trusted: a file under
// the web-UI cache or the bundle, or a page of the configured server's host.
// Pages can link anywhere, and a page of another host must not drive the
// client. Links to the store's or the affiliate service's host (the settings
// "store-link-host" and "affiliate-link-host") leave the application.
#include <map>
#include <string>
#include <vector>

#include "Foundation/Ref.h"
#include "OFContentFrameView.h"
#include "OFFramedNavigationController.h"
#include "OFWebViewManifestDelegate.h"
#include "UIKit/UIImageView.h"
#include "WebKit/UIWebView.h"

class NSDictionary;
class NSURL;
class OFWebNavContentController;

class OFWebNavController : public OFFramedNavigationController,
                           public UIWebViewDelegate,
                           public OFWebViewManifestDelegate {
    NS_CLASS(OFWebNavController, OFFramedNavigationController)

    static constexpr float kContentInset = 6;
    static constexpr double kBarButtonDelay = 0.1;
    static constexpr double kFixNavBarDelay = 0.05;

    // --- construction ------------------------------------------------------------
    bool initWithTitle(const std::string& title, const std::string& htmlPath, bool useContentFrame);
    // Autoreleased.
    static OFWebNavController* controllerWithTitle(const std::string& title, const std::string& htmlPath,
                                                   bool useContentFrame);
    ~OFWebNavController() override;

    // --- the page ----------------------------------------------------------------
    UIWebView* webView() const { return webView_; }
    UIImageView* transitionImage() const { return transitionImage_; }
    // The first page's file address; "" until the cache has the page.
    const std::string& url() const { return url_; }
    void setUrl(const std::string& url) { url_ = url; }
    bool dismissOnPopToRoot() const { return dismissOnPopToRoot_; }
    void setDismissOnPopToRoot(bool dismiss) { dismissOnPopToRoot_ = dismiss; }
    bool useContentFrame() const { return useContentFrame_; }
    OFContentFrameView* contentFrameView() const { return contentFrame_; }

    // Loads `url` with "landscape", "orientation" and "server_url" after "?".
    void loadInitialRequest();
    // The address of that first request.
    std::string initialRequestURL() const;
    // Asks the page to go to the address (absolute, or relative to the shown page).
    void pushURLString(const std::string& url);
    void pushControllerURL(NSURL* url);
    void pushControllerName(const std::string& name, NSDictionary* options);

    // --- the bridge ----------------------------------------------------------------
    // Registers an action: the selector takes no argument or the options.
    void mapAction(const std::string& name, SEL selector);
    bool hasAction(const std::string& name) const { return actionMap_.count("/" + name) != 0; }
    void performAction(NSURL* url);
    // The query as a dictionary of strings; nullptr without a query.
    static NSDictionary* optionsForAction(NSURL* url);
    // The screen a "controller" address names: its path without slashes.
    static std::string controllerName(NSURL* url);
    // Whether the document at the address may use the bridge: a page of the
    // cache, of the bundle or of the server.
    static bool isTrustedDocument(const std::string& address);
    // Evaluates script in the page; a page that does not answer in time is
    // logged and counts as having answered "".
    std::string evaluate(const std::string& script);

    // --- actions -----------------------------------------------------------------
    void actionStartLoading(NSDictionary* options);
    void actionDomLoaded(NSDictionary* options);
    void actionNavPop();
    void actionAlert(NSDictionary* options);
    void actionAddBarButton(NSDictionary* options);
    virtual void actionDismissNavController();
    void actionLog(NSDictionary* options);
    void didTapBarButton();

    // --- the stack ---------------------------------------------------------------
    void pushViewController(UIViewController* controller, bool animated) override;
    using OFFramedNavigationController::pushViewController;
    UIViewController* popViewControllerAnimated(bool animated) override;
    NSArray* popToRootViewControllerAnimated(bool animated) override;
    OFFramedNavigationControllerVisibilityFlags _visibilityFlagsForController(UIViewController* controller) override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void _fixNavBar();
    // The rectangle the pages are laid out in (the web view's frame).
    CGRect layoutRect() const { return layoutRect_; }

    // --- web view and cache --------------------------------------------------------
    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                           UIWebViewNavigationType type) override;
    void webViewDidFinishLoad(UIWebView*) override {}
    void webViewDidFailLoadWithError(UIWebView* view, NSError* error) override;
    void webViewCacheItemReady(const std::string& path) override;

    // The stack's page controller on top, or nullptr when a native screen is.
    OFWebNavContentController* topPage() const;

protected:
    void setDelayedRightBarButton(NSObject* item);

private:
    std::string htmlPath_;
    std::string url_;
    std::map<std::string, SEL> actionMap_;
    bool dismissOnPopToRoot_ = false;
    bool useContentFrame_ = false;
    bool initialRequested_ = false;
    CGRect layoutRect_ = CGRectZero;
    Ref<UIWebView> webView_;
    Ref<UIImageView> transitionImage_;
    Ref<OFContentFrameView> contentFrame_;
};
