#pragma once
// The intro flow as web pages: the pages approve the network, bootstrap the
// account and open the server's intro pages through the "vuzovedev" bridge.
// When the server cannot be reached the flow shows the offline pages of the
// "OFIntroFlow" resource bundle instead ("index"; "confirm" after an approval
// with no page to go on to). Its first page, "testing.html", comes from the
// web-UI cache when an update put one there, else from that bundle.
#include <string>

#include "Foundation/Ref.h"
#include "OFWebNavController.h"

class NSDictionary;
class OFInvocation;

class OFWebNavIntroFlowController : public OFWebNavController {
    NS_CLASS(OFWebNavIntroFlowController, OFWebNavController)

    // The server's page waits this long (on the client's clock) before the
    // offline page replaces it.
    static constexpr double kServerTimeout = 20;
    // Pages the approval leads to open after the page has had its moment.
    static constexpr double kNavigateDelay = 0.5;

    // Autoreleased; the flow's first page, framed.
    static OFWebNavIntroFlowController* controller();
    bool initWithTitle(const std::string& title, const std::string& htmlPath, bool useContentFrame);

    OFInvocation* onApprovedInvocation() const { return onApproved_; }
    void setOnApprovedInvocation(OFInvocation* invocation);
    OFInvocation* onDeniedInvocation() const { return onDenied_; }
    void setOnDeniedInvocation(OFInvocation* invocation);
    bool createdNewAccount() const { return createdNewAccount_; }

    // --- actions of the pages --------------------------------------------------------
    void actionApprove(NSDictionary* options);
    void actionNavigateToURLWithUDID(NSDictionary* options);
    void actionBootstrap(NSDictionary* options);
    void actionDismissNavController() override;

    // Loads "<name>.html" of the "OFIntroFlow" bundle; nothing when it is missing.
    void showOfflinePage(const std::string& name);
    // The offline "index" when a server page is still loading.
    void serverDidTimeout();
    void setNavbarVisibility();
    // The address "navigateToURLWithUDID" opens for the page's "url".
    static std::string addressWithDeviceIdentifier(const std::string& url);

    void bootstrapSucceeded();
    void bootstrapFailed();

    // --- stack and web view ------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void pushViewController(UIViewController* controller, bool animated) override;
    using OFWebNavController::pushViewController;
    UIViewController* popViewControllerAnimated(bool animated) override;
    OFFramedNavigationControllerVisibilityFlags _visibilityFlagsForController(UIViewController* controller) override;
    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                           UIWebViewNavigationType type) override;
    void webViewDidStartLoad(UIWebView* view) override;
    void webViewDidFailLoadWithError(UIWebView* view, NSError* error) override;
    void webViewCacheItemReady(const std::string& path) override;

private:
    Ref<OFInvocation> onApproved_;
    Ref<OFInvocation> onDenied_;
    bool createdNewAccount_ = false;
    // The address of the load under way: the web view's request stays the
    // shown document's until the new one arrives.
    std::string loadingURL_;
};
