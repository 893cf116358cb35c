#pragma once
// The social client's web UI: a single-page application kept in the web-UI
// asset cache. The root page ("index.html") is loaded from the cache and
// booted with a JSON picture of the environment; it then builds its pages
// from JSON templates that it asks this side to fetch through the cache.
//
// The page calls native code by loading
//   vuzovedev://action/NAME?<percent-escaped JSON options>
// and queues further calls, which this side pulls one by one with
// "OF.action.sendController.pull()" until it answers "". Calls are answered
// only while the shown document is trusted (a file of the cache or the
// bundle, or a page of the configured server's host). This side calls the
// page by evaluating script; every value it hands the page is encoded by the
// JSON coder or written as a JavaScript string literal, never pasted in.
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "OFWebUICrashReporter.h"
#include "OFWebUICrashReporterDelegate.h"
#include "OFWebUILoadingView.h"
#include "OFWebViewManifestDelegate.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIViewController.h"
#include "WebKit/UIWebView.h"

class NSArray;
class NSDictionary;
class NSURL;

class OFWebUIController : public UIViewController,
                          public UIWebViewDelegate,
                          public UINavigationBarDelegate,
                          public OFWebViewManifestDelegate,
                          public OFWebUICrashReporterDelegate {
    NS_CLASS(OFWebUIController, UIViewController)

    static constexpr float kBarHeight = 44;
    // Actions one dispatch runs at most from the page's queue: a page that
    // keeps queueing cannot hold the game.
    static constexpr int kMaxQueuedActions = 1000;

    // --- construction ------------------------------------------------------------
    // Made by name through the controller loader: the root page "index.html",
    // the first page path from the loader's "initialPath".
    bool init() override { return initWithPath(""); }
    bool initWithPath(const std::string& path);
    bool initForSpecWithPath(const std::string& path);
    bool initWithRootPage(const std::string& rootPage, const std::string& path);
    ~OFWebUIController() override;

    UIWebView* webView() const { return webView_; }
    UINavigationBar* navBar() const { return navBar_; }
    UIView* navBarBackground() const { return navBarBackground_; }
    OFWebUILoadingView* loadingView() const { return loadingView_; }
    UIImageView* transitionImage() const { return transitionImage_; }
    UIImageView* destinationImage() const { return destinationImage_; }
    const std::string& rootPage() const { return rootPage_; }
    const std::string& initialPath() const { return initialPath_; }
    void setInitialPath(const std::string& path) { initialPath_ = path; }
    bool envIsLoaded() const { return envIsLoaded_; }
    OFWebUICrashReporter* crashReporter() const { return crashReporter_; }

    // --- override points -----------------------------------------------------------
    virtual UIImage* navBarBackgroundImage() { return nullptr; }
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }
    virtual bool shouldUnloadViewOnMemoryWarning() { return false; }
    virtual void actionShowLoader(NSObject*) {}
    virtual void actionHideLoader(NSObject*) {}
    virtual OFWebUILoadingView* createLoadingView();

    // --- script and actions ----------------------------------------------------------
    // Evaluates in the page; a page that does not answer in time is logged
    // and counts as having answered "".
    std::string executeJavascript(const std::string& script);
    void dispatchAction(NSURL* url);
    void dispatchAction(const std::string& name, NSObject* options);
    // The options object (dictionary, array, string or number), or nullptr.
    static NSObject* optionsForAction(NSURL* url);
    // The address as an action call ("vuzovedev://action/NAME?..."), or
    // nullptr for any other address.
    static NSURL* actionURL(const std::string& text);
    // The bare action name of such an address.
    static std::string actionName(NSURL* url);
    // A batch's actions in order, each its name and options; elements that
    // are not objects name nothing and are left out.
    static std::vector<std::pair<std::string, NSObject*>> batchActions(NSObject* options);
    // Registers an action under its bare name; the selector takes no
    // argument or the options object.
    void mapAction(const std::string& name, SEL selector);
    // The registered names, in the order they were first registered.
    std::vector<std::string> actions() const;
    void replaceFlow(const std::string& path);
    static std::string queryStringForOptions(NSDictionary* options);
    static std::string escapeUrlEncoding(const std::string& text);
    static std::string unescapeUrlEncoding(const std::string& text);
    // Whether the document at the address may call native code: a page of
    // the cache, of the bundle or of the server.
    static bool isTrustedDocument(const std::string& address);
    // An address of the configured server (its scheme, host and port).
    static bool isServerAddress(NSURL* url);
    // The text, trimmed, as a JSON object re-encoded by the JSON coder; ""
    // when it is not one. What a server or a template gives the page.
    static std::string jsonObjectText(const std::string& text);
    // A page's callback: a dotted name of identifiers, nothing to run.
    static bool isCallbackName(const std::string& name);

    // --- environment -----------------------------------------------------------------
    NSDictionary* environmentData();
    NSDictionary* currentDeviceData();
    // nullptr without a local user.
    NSDictionary* currentUserData();
    NSDictionary* currentGameData();

    // --- actions: each takes the options object -----------------------------------------
    void actionBatch(NSObject* options);
    void actionLog(NSObject* options);
    void actionStartLoading(NSObject* options);
    void actionContentLoaded(NSObject* options);
    void actionBack(NSObject* options);
    void actionAddBarButton(NSObject* options);
    void actionAlert(NSObject* options);
    void actionConfirm(NSObject* options);
    void actionChoose(NSObject* options);
    void actionDismiss(NSObject* options);
    void actionReload(NSObject* options);
    void actionApiRequest(NSObject* options);
    void actionWriteSetting(NSObject* options);
    void actionReadSetting(NSObject* options);

    // --- page stack and transitions -------------------------------------------------
    static constexpr double kFadeDuration = 0.25;
    static constexpr double kSlideDuration = 0.35;
    static constexpr double kBarButtonGuard = 2.0;
    static constexpr double kOrderDepthsDelay = 0.05;
    void animatePush();
    void animatePop();
    void _animateTransition(bool push);
    UIImage* _generateTransitionImage();
    // What shows now (bar and page) slides out beside the incoming side: the
    // compositor moves only the transition's own layer, so the picture of
    // the view as it was goes on a clipped sibling above it for the slide.
    void _slideOutCurrentLook(const std::string& subtype);
    // The controller's view as it shows now (bar and page), or nullptr
    // while it is in no window's tree.
    UIImage* _currentLook();
    // "a/b?x=1" -> "a/b.json"; a path ending in ".json" stays.
    static std::string jsonifyPath(const std::string& path);
    void setPageTitle(const std::string& title, UINavigationItem* item);
    void _orderViewDepthsForNavItem(UINavigationItem* item);
    void showLoadingScreen();
    void hideLoadingScreen();
    void didTapBarButton(NSObject* sender);
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;
    // The shown page is fully in view (no cover, no snapshot, not faded).
    bool pageFullyShown() const;

    // --- view, web view, cache and crash reporter -------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    // Pushed onto a stack of screens (the dashboard's), the controller's own
    // bar stands in for the stack's: one bar, in the stack's look, whose
    // first page offers the way back to the screen below.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void leaveToScreenBelow();
    void didReceiveMemoryWarning() override;
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                           UIWebViewNavigationType type) override;
    void webViewDidFinishLoad(UIWebView* view) override;
    void webViewDidFailLoadWithError(UIWebView* view, NSError* error) override;
    void webViewCacheItemReady(const std::string& path) override;
    void crashReporterFinished() override;

protected:
    // Loads the root page from the cache (it boots when it has loaded).
    void _loadEnvironment();
    // Forgets the boot, so that the next load of the root page boots again.
    void resetBoot();
    void setBackTriggeredFromCode(bool v) { backTriggeredFromCode_ = v; }
    bool backTriggeredFromCode() const { return backTriggeredFromCode_; }

private:
    void releaseViews();
    // Whether a stack's bar is hidden for this controller's own.
    bool standsInForStackBar() const;
    // The first page's way back to the screen below the controller.
    void offerWayOut();

    Ref<UIWebView> webView_;
    Ref<UINavigationBar> navBar_;
    Ref<UIView> navBarBackground_;
    Ref<OFWebUILoadingView> loadingView_;
    Ref<UIImageView> transitionImage_;
    Ref<UIImageView> destinationImage_;
    Ref<UIView> outgoing_;
    // The look taken before the bar changed for a page change: what slides
    // out shows the page being left under its own title.
    Ref<UIImage> leavingLook_;
    Ref<NSTimer> outgoingEnd_;
    std::vector<std::pair<std::string, SEL>> actionMap_;
    std::string rootPage_;
    std::string initialPath_;
    Ref<OFWebUICrashReporter> crashReporter_;
    bool envIsLoaded_ = false;
    // The root page has been asked for and has not yet booted.
    bool rootLoading_ = false;
    bool backTriggeredFromCode_ = false;
};
