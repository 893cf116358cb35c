#pragma once
// A view that shows web pages, drawn by WPE WebKit headless: the engine
// renders into shared-memory buffers that are copied into the view's layer
// contents as they come, so no display is needed.
//
// The engine runs in its own processes under one ephemeral web context,
// made when the first web view is; its GLib main context is iterated by the
// main run loop on every turn. Delegate callbacks are never made from inside
// the engine's event dispatch: they are queued and delivered in order from
// the run loop (or after a synchronous script evaluation returns), so a
// delegate may evaluate script from inside them.
//
// Without a usable engine every load fails with "web engine unavailable".
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UIView.h"

class NSError;
class NSURLRequest;
class UIImage;
class UIWebView;

// The platform's navigation types (the engine numbers them the same way).
enum UIWebViewNavigationType {
    UIWebViewNavigationTypeLinkClicked = 0,
    UIWebViewNavigationTypeFormSubmitted = 1,
    UIWebViewNavigationTypeBackForward = 2,
    UIWebViewNavigationTypeReload = 3,
    UIWebViewNavigationTypeFormResubmitted = 4,
    UIWebViewNavigationTypeOther = 5,
};

// What the engine tells of a navigation it asks about, beside its request:
// who asks and how. A page may hold frames of other hosts, and a server may
// answer a link with a redirect anywhere: a delegate that gives pages powers
// judges by these, not by the document last shown.
struct UIWebViewNavigation {
    UIWebViewNavigationType type = UIWebViewNavigationTypeOther;
    // The main frame's own document asks (or the application, for a load it
    // asked for). False for a frame inside the page, and whenever the engine
    // cannot tell that no such frame asks.
    bool mainFrame = true;
    // The address of the document that asks: its origin, or more where the
    // engine tells more; "" when not known or when the application asks.
    std::string documentURL;
    // The engine follows a server's redirect to this address.
    bool redirect = false;
};

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    // Asked for every navigation, of the main frame and of frames inside the
    // page (UIWebView::navigationOf tells which); NO loads nothing and
    // reports nothing.
    virtual bool webViewShouldStartLoadWithRequest(UIWebView*, NSURLRequest*, UIWebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView*) {}
    virtual void webViewDidFinishLoad(UIWebView*) {}
    virtual void webViewDidFailLoadWithError(UIWebView*, NSError*) {}
};

// The domain of the engine's own errors (102: a load the policy interrupted).
extern const char* const WebKitErrorDomain;

class UIWebView : public UIView, public UIKeyInput {
    NS_CLASS(UIWebView, UIView)

    UIWebView();
    bool initWithFrame(CGRect frame) override;
    ~UIWebView() override;

    UIWebViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UIWebViewDelegate* delegate) { delegate_ = delegate; }

    void loadRequest(NSURLRequest* request);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void stopLoading();
    void reload();
    bool isLoading() const;
    // The shown document's request (nullptr before the first load).
    NSURLRequest* request() const;
    // The HTTP status the shown document came with: 0 before the first, and
    // for a document not fetched over HTTP. A page is shown whatever its
    // status, as a browser shows a server's "not found" page.
    int httpStatusCode() const { return httpStatus_; }
    // Who asks for the request the delegate is being asked about. Any other
    // request (one not asked by this view, or asked earlier) is taken as the
    // main frame's, from the document shown now, not a redirect.
    UIWebViewNavigation navigationOf(const NSURLRequest* request) const;

    // Evaluated in the page's main frame; the answer as a string: "" for
    // undefined, null, an exception or no answer within two seconds.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    // That wait in seconds: 2, or BIRD_WEBVIEW_SCRIPT_WAIT where the web
    // process may be starved of the CPU for longer (a loaded test machine).
    static double scriptAnswerWait();
    static void setScriptAnswerWait(double seconds);

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool v) { scalesPageToFit_ = v; }
    // Kept only: nothing is detected here.
    unsigned dataDetectorTypes() const { return dataDetectorTypes_; }
    void setDataDetectorTypes(unsigned types) { dataDetectorTypes_ = types; }
    bool detectsPhoneNumbers() const { return (dataDetectorTypes_ & 1u) != 0; }
    void setDetectsPhoneNumbers(bool v) { dataDetectorTypes_ = v ? (dataDetectorTypes_ | 1u) : (dataDetectorTypes_ & ~1u); }
    // A view that is not opaque gets a clear page background.
    void setOpaque(bool opaque);
    bool isOpaque() const { return opaque_; }

    // Frames copied into the layer so far.
    uint64_t framesReceived() const;
    // Whether the engine could be started in this process.
    static bool engineAvailable();
    // Test hook: ends the view's web process as a crash would.
    void terminateWebProcessForTesting();

    // A touch is the engine's pointer in view points: motion, then button 1
    // pressed; moves drag with it held; the end releases it.
    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesMoved(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;

    // A tap makes the view first responder; the on-screen keyboard shows
    // while a field of the page has the focus. Typed text becomes the
    // engine's key presses and releases, one per character (keysyms from the
    // characters), into whatever the page has focused.
    bool canBecomeFirstResponder() const override { return true; }
    bool resignFirstResponder() override;
    void insertText(std::string_view text) override;
    void deleteBackward() override;
    void insertReturn() override;
    bool hasText() const override { return true; }
    bool wantsKeyboard() const override { return fieldFocused_; }
    // Whether the page's focused element takes text, as last asked after a tap.
    bool pageFieldFocused() const { return fieldFocused_; }

    // The wheel scrolls the page under the pointer.
    bool wheelTurned(float dxNotches, float dyNotches, CGPoint at) override;

    // The page as last drawn (its last frame), autoreleased; nullptr before
    // the first frame.
    UIImage* snapshot() const;

    void layoutSubviews() override;
    void setContentScaleFactor(float scale) override;
    // The layer's contents are the engine's frames, not drawn here.
    bool displayLayerIfNeeded(int maxPixels = 8192) override {
        (void)maxPixels;
        return false;
    }

    struct Engine;

private:
    friend struct Engine;
    void post(std::function<void()> event);
    void deliverHeld();
    void finishLoad();
    void failLoad(NSError* error);
    void applySize();
    void pointer(UITouchSet* touches, int type);
    void key(uint32_t keysym);
    void askWhetherAFieldHasTheFocus();

    UIWebViewDelegate* delegate_ = nullptr;
    int httpStatus_ = 0;
    std::unique_ptr<Engine> engine_;
    Ref<NSURLRequest> request_;
    // The question being asked of the delegate now.
    Ref<NSURLRequest> askedRequest_;
    UIWebViewNavigation askedNavigation_;
    std::deque<std::function<void()>> held_;
    int evaluating_ = 0;
    bool delivering_ = false;
    bool scalesPageToFit_ = false;
    unsigned dataDetectorTypes_ = 0;
    bool opaque_ = true;
    bool fieldFocused_ = false;
    int hook_ = 0;
    // Answers that come after the view has gone find this empty.
    std::shared_ptr<UIWebView*> alive_ = std::make_shared<UIWebView*>(this);
};
