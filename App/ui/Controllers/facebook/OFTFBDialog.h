#pragma once
// The framed web-view dialog of Facebook Connect: a title bar with the
// network's icon and a close button over a page of the network, floating over
// the key window. It bounces in, follows rotations (not while the keyboard is
// up), and reads the outcome from the address the page finally asks for: an
// "fbconnect:cancel..." address cancels, any other "fbconnect:" address is a
// success handed to `dialogDidSucceed`. Such an answer counts only from a
// document of the configured login host: any other page could hand the
// client a token of its choosing. A page load error ends the dialog, except
// the engine's own interruption (WebKitErrorDomain 102) and a load that a
// newer one replaced.
//
// Subclasses load their page in `load` and may take the success address.
#include <string>
#include <utility>
#include <vector>

#include "Foundation/Ref.h"
#include "OFFBDialogDelegate.h"
#include "OFFBSession.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "WebKit/UIWebView.h"

class NSError;
class NSNotification;

// Posted by whoever turns the device; the dialog lays itself out again.
inline constexpr const char* kOFFBDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

class OFTFBDialog : public UIView, public UIWebViewDelegate {
    NS_CLASS(OFTFBDialog, UIView)

    using Parameters = std::vector<std::pair<std::string, std::string>>;

    // On the global session.
    bool init() override;
    virtual bool initWithSession(OFFBSession* session);
    ~OFTFBDialog() override;

    OFFBDialogDelegate* delegate() const { return delegate_; }
    void setDelegate(OFFBDialogDelegate* delegate) { delegate_ = delegate; }
    OFFBSession* session() const { return session_; }
    void setSession(OFFBSession* session) { session_ = session; }
    std::string title() const;
    void setTitle(const std::string& title);

    void show();
    // Dismisses without success, animated.
    void cancel();
    void dismissWithSuccess(bool success, bool animated);
    void dismissWithError(NSError* error, bool animated);
    // GET with `get` as the query (values escaped); "POST" sends `post` as a
    // multipart form.
    void loadURL(const std::string& url, const std::string& method, const Parameters& get, const Parameters& post);

    // --- for subclasses -----------------------------------------------------
    virtual void load() {}
    virtual void dialogWillAppear() {}
    virtual void dialogWillDisappear() {}
    // The success address; the base dismisses with success.
    virtual void dialogDidSucceed(const std::string& url);
    virtual void keyboardWillShow(NSNotification* notification);
    virtual void keyboardWillHide(NSNotification* notification);

    // --- parts, open to tests and the client's own dialog ---------------------
    UIWebView* webView() const { return webView_; }
    UIButton* closeButton() const { return closeButton_; }
    UILabel* titleLabel() const { return titleLabel_; }
    UIImageView* iconView() const { return iconView_; }
    UIActivityIndicatorView* spinner() const { return spinner_; }
    const std::string& loadingURL() const { return loadingURL_; }
    bool showingKeyboard() const { return showingKeyboard_; }
    // Lays out for the status bar's orientation, with the orientation's
    // rotation when `transform`.
    void sizeToFitOrientation(bool transform);
    void deviceOrientationDidChange(NSNotification* notification);

    // --- UIWebViewDelegate --------------------------------------------------
    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                           UIWebViewNavigationType type) override;
    void webViewDidFinishLoad(UIWebView* view) override;
    void webViewDidFailLoadWithError(UIWebView* view, NSError* error) override;

    void drawRect(CGRect rect) override;

    // The dialog's colours: the dashboard's palette.
    static void frameColor(float rgba[4]);

private:
    void bounce1AnimationStopped();
    void bounce2AnimationStopped();
    void fadeAnimationStopped();
    void postDismissCleanup();
    void leave(bool animated);
    void addObservers();
    void removeObservers();
    void updateWebOrientation();
    bool shouldRotateToOrientation(int orientation) const;
    CGAffineTransform transformForOrientation() const;
    float titleHeight() const;

    OFFBDialogDelegate* delegate_ = nullptr;
    Ref<OFFBSession> session_;
    std::string loadingURL_;
    Ref<UIWebView> webView_;
    Ref<UIActivityIndicatorView> spinner_;
    Ref<UIImageView> iconView_;
    Ref<UILabel> titleLabel_;
    Ref<UIButton> closeButton_;
    int orientation_ = 0;
    bool showingKeyboard_ = false;
    bool observing_ = false;
    // Each showing ends with one outcome; later ones are dropped.
    bool dismissed_ = false;
};
