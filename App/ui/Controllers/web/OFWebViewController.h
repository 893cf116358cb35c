#pragma once
// The base of dashboard screens whose content is a page made by the game
// server. A subclass names the server path and the title; the base asks for
// the page once, signed, on the first appearance, turns the spinner while it
// loads, and answers the page's links:
//   - "vuzovedev:ACTION?ARG&ARG" runs the action of the dispatch dictionary,
//     but only from a page of the server (or of the bundle): any other page
//     is refused, since pages can link anywhere;
//   - a link to the application store's host goes to the system's opener;
//   - a link to the server's OAuth redirect host, from a server page, is
//     asked for again as a signed request of the server for its path;
//   - a link from a server page to another host goes to the system's opener,
//     so that the signed address never travels as that host's Referer.
// A failed load shows a small page with the error's text, escaped.
#include <string>

#include "Foundation/NSDictionary.h"
#include "Foundation/Ref.h"
#include "OFViewController.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "WebKit/UIWebView.h"

class NSArray;
class NSURL;

class OFWebViewController : public OFViewController, public UIWebViewDelegate {
    NS_CLASS(OFWebViewController, OFViewController)

    ~OFWebViewController() override;

    // --- overridables ---------------------------------------------------------
    virtual std::string notificationString() { return "Downloading."; }
    // OFURLRequestParameter entries after the orientation; nullptr for none.
    virtual NSArray* getParameters() { return nullptr; }
    // Required: the page's server path and the screen's title.
    virtual std::string getAction();
    virtual std::string getTitle();
    // Link action name -> selector name (taking an NSArray, answering bool).
    virtual NSDictionary* getDispatchDictionary();

    // --- page -------------------------------------------------------------------
    virtual void loadWebContent();
    // Loads the view first when there is no web view yet.
    UIWebView* webView();
    UIActivityIndicatorView* loadingView() const { return mLoadingView; }
    bool didFirstLoad() const { return didFirstLoad_; }
    // The notice text of the page request last made ("" before any).
    const std::string& requestNotice() const { return mRequestNotice; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override {}

    // --- UIWebViewDelegate ------------------------------------------------------
    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                           UIWebViewNavigationType type) override;
    void webViewDidStartLoad(UIWebView* view) override;
    void webViewDidFinishLoad(UIWebView* view) override;
    void webViewDidFailLoadWithError(UIWebView* view, NSError* error) override;

    // --- link actions: each takes the link's arguments (nullptr for none) -------
    bool _webActionPopController(NSArray* arguments);
    bool _webActionPushController(NSArray* arguments);
    bool _webActionPushIPurchase(NSArray* arguments);
    // The OAuth redirect link's path, asked for signed.
    void _followRedirect(NSObject* path);

    // The error page for a failure; "" for the failures that are ignored.
    // Its message sends the player to the button named `leaveButton`, the one
    // that leaves the page on its screen; with none it names no button.
    static std::string errorPageForError(const NSError* error, const std::string& leaveButton = "Back");
    // The button that leaves this page: "Back" under a screen it returns to,
    // else none ("").
    std::string leaveButtonTitle();
    // A page that came with an HTTP error status (400 and up) as a failed
    // load, its description in a player's words; nullptr for any other.
    static NSError* errorForHTTPStatus(int status);
    // Text made safe to stand inside an HTML element.
    static std::string escapeHTML(const std::string& text);

private:
    // Loads the signed request for the server path into the web view.
    void loadSignedPage(const std::string& path, NSArray* parameters, const std::string& notice);
    void releaseWebView();
    // The web view over the whole view, the spinner in its middle.
    void layOutContent();
    // Whether the document at the address is one of the server's pages or the bundle's.
    bool isTrustedDocument(const std::string& address) const;
    bool showingServerPage() const;
    // The shown document's address; nullptr before the first page.
    NSURL* documentURL() const;
    bool dispatchOwnSchemeLink(const std::string& url);

    Ref<UIView> mContentView;
    Ref<UIWebView> mWebView;
    Ref<UIActivityIndicatorView> mLoadingView;
    Ref<NSDictionary> mDispatch;
    bool didFirstLoad_ = false;
    std::string mRequestNotice;
};
