#pragma once
// The approval as a page of the server ("/web_views/simple_intro/NAME"),
// loaded out of sight behind the game: shown 1.0 s after the page has come
// (the web view fading in), or by 5.0 s whatever the page does; a page still
// not there 4.0 s after showing, a page that fails, or one whose body is not
// of the classes "ipad", "landscape" or "portrait" gives way to the native
// approval screen. The page's "approve" and "decline" links answer.
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "OFInvocation.h"
#include "OFWebViewController.h"

class OFWebApprovalController : public OFWebViewController {
    NS_CLASS(OFWebApprovalController, OFWebViewController)

    static constexpr double kShowAfterSeconds = 5.0;
    static constexpr double kDelayedFinishSeconds = 1.0;
    static constexpr double kNativeAfterShowSeconds = 4.0;

    ~OFWebApprovalController() override;

    OFInvocation* onApprovedInvocation() const { return mOnApprovedInvocation; }
    void setOnApprovedInvocation(OFInvocation* invocation) { mOnApprovedInvocation = invocation; }
    OFInvocation* onDeniedInvocation() const { return mOnDeniedInvocation; }
    void setOnDeniedInvocation(OFInvocation* invocation) { mOnDeniedInvocation = invocation; }
    bool isShown() const { return mIsShown; }
    bool isLoaded() const { return mIsLoaded; }

    std::string getTitle() override { return "Approve OF"; }
    std::string getAction() override;
    NSDictionary* getDispatchDictionary() override;

    // The page asked for with the view laid behind everything on the top
    // window, and the show timer started.
    void loadWebContent() override;
    // Once: the active intro container presented over the game.
    void show();
    void switchToNativeIfNotYetLoaded();
    void webViewDidFinishDelayedLoad(NSObject* webView);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void webViewDidFinishLoad(UIWebView* view) override;
    void webViewDidFailLoadWithError(UIWebView* view, NSError* error) override;

    bool _webActionApprove(NSArray* arguments);
    bool _webActionDecline(NSArray* arguments);

private:
    // The native screen in this one's place, handed both answers, and shown.
    void switchToNative(NSError* error);
    void startTimer(double seconds, const char* selector);
    void stopTimer();

    Ref<OFInvocation> mOnApprovedInvocation;
    Ref<OFInvocation> mOnDeniedInvocation;
    Ref<NSTimer> mLoadingTimeoutTimer;
    bool mIsShown = false;
    bool mIsLoaded = false;
    bool mSwitchedToNative = false;
    bool mStoppedForTimeout = false;
};
