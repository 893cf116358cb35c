/*
 * Shows one web page in a framed panel over the app and turns what the page does into one outcome
 * for the delegate. show() calls the subclass's load(), lays the parts out, adds the panel to a
 * window and starts a chained bounce. From then on the web view's callbacks drive it: an answer
 * address, a load error or the close button leads to dismissWithSuccess or dismissWithError, which
 * share leave() and postDismissCleanup(). The dismissed_ flag lets just the first outcome through,
 * and orientation_ and showingKeyboard_ keep rotation and keyboard layout from disturbing each
 * other.
 */
#include "OFTFBDialog.h"

#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "Network/NSURLConnection.h"
#include "Network/NSURLRequest.h"
#include "NSString+OFURLEscapingAdditions.h"
#include "OFFBConnectAnswer.h"
#include "OFFBConnectImages.h"
#include "OFFBRequest.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIRoundedRect.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

// These strings must match the names passed to sel() below for the button, the notifications and
// the animation stops; a renamed method needs its entry changed with it.
NS_IMPLEMENT_CLASS(OFTFBDialog, UIView,
    cls.method("cancel", &OFTFBDialog::cancel);
    cls.method("keyboardWillShow:", &OFTFBDialog::keyboardWillShow);
    cls.method("keyboardWillHide:", &OFTFBDialog::keyboardWillHide);
    cls.method("deviceOrientationDidChange:", &OFTFBDialog::deviceOrientationDidChange);
    cls.method("bounce1AnimationStopped", &OFTFBDialog::bounce1AnimationStopped);
    cls.method("bounce2AnimationStopped", &OFTFBDialog::bounce2AnimationStopped);
    cls.method("fadeAnimationStopped", &OFTFBDialog::fadeAnimationStopped);
)

namespace {

// kBorderWidth is the thickness of the frame inside the dialog, kPadding the gap between the
// dialog and the screen area; the keyboard handlers add the two to push the page out past both.
constexpr float kBorderWidth = 10;
constexpr float kPadding = 10;
// The side margin is used before the icon and again between icon and title; the upper one is added
// twice to the text height to give the bar's height.
constexpr float kTitleMarginX = 8;
constexpr float kTitleMarginY = 4;
// One corner radius for every frame of the dashboard.
constexpr float kCornerRadius = 6;
// The bounce uses fractions of this: 0.2 s to grow, then 0.15 s for each of the two settling
// steps, half a second in all. The closing fade takes the full 0.3 s.
constexpr double kTransitionDuration = 0.3;
// The status bar's own rotation.
constexpr double kRotationDuration = 0.3;

// The dashboard's palette: dark green frames and edges, middle green bars.
constexpr float kFrameFill[4] = {0x18 / 255.f, 0x51 / 255.f, 0x50 / 255.f, 0.8f};
constexpr float kTitleFill[4] = {0x3c / 255.f, 0x6e / 255.f, 0x51 / 255.f, 1};
constexpr float kTitleOutline[4] = {0x18 / 255.f, 0x51 / 255.f, 0x50 / 255.f, 1};
constexpr float kPageOutline[4] = {0x18 / 255.f, 0x51 / 255.f, 0x50 / 255.f, 1};
constexpr float kCloseTitle[4] = {0xae / 255.f, 0xf2 / 255.f, 0xb8 / 255.f, 1};

// Any other value, including the initial 0 of orientation_, counts as upright.
bool isDialogLandscape(int orientation) {
    return orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
}

// Layout, rotation and the page's attribute all ask here, so they agree on one orientation as long
// as the status bar is turned before the dialog is told.
int statusBarOrientation() { return UIApplication::sharedApplication()->statusBarOrientation(); }

// A radius of 0 takes the plain rectangle, as the title bar does; the colour array must hold red,
// green, blue and alpha in that order.
void fill(CGContextRef context, CGRect rect, const float color[4], float radius) {
    CGContextSetRGBFillColor(context, color[0], color[1], color[2], color[3]);
    if (radius > 0)
        UIFillRoundedRect(context, rect, radius);
    else
        CGContextFillRect(context, rect);
}

// Four one-point lines half a point inside the rectangle's edges.
void outline(CGContextRef context, CGRect rect, const float color[4]) {
    CGContextSetRGBStrokeColor(context, color[0], color[1], color[2], color[3]);
    CGContextSetLineWidth(context, 1);
    // A stroke is centred on its path, so a one-point line at 10.5 covers exactly 10 to 11 and
    // stays sharp. For a rectangle from 10 to 290 the vertical lines lie at 10.5 and 289.5.
    const float l = rect.origin.x + 0.5f, t = rect.origin.y + 0.5f;
    const float r = rect.origin.x + rect.size.width - 0.5f, b = rect.origin.y + rect.size.height - 0.5f;
    CGContextBeginPath(context);
    // Each line runs the full length of its side, so the corners are covered without joining the
    // four lines into one path.
    CGContextMoveToPoint(context, l, rect.origin.y);
    CGContextAddLineToPoint(context, l, rect.origin.y + rect.size.height);
    CGContextMoveToPoint(context, rect.origin.x, t);
    CGContextAddLineToPoint(context, rect.origin.x + rect.size.width, t);
    CGContextMoveToPoint(context, r, rect.origin.y);
    CGContextAddLineToPoint(context, r, rect.origin.y + rect.size.height);
    CGContextMoveToPoint(context, rect.origin.x, b);
    CGContextAddLineToPoint(context, rect.origin.x + rect.size.width, b);
    CGContextStrokePath(context);
}

// An address that cannot be parsed gives an empty host, which loadURL takes as a reason to set no
// cookie.
std::string hostOf(const std::string& address) {
    NSURL* url = NSURL::URLWithString(address);
    return url ? url->host() : std::string();
}

// Works one character at a time, so an ampersand it has just written is not escaped again. The
// apostrophe matters as much as the angle brackets, because loadURL puts the values between single
// quotes: an unescaped one would end the attribute early.
std::string escapeHTML(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

// Lets other code draw with the same frame colour; the caller provides room for four floats.
void OFTFBDialog::frameColor(float rgba[4]) {
    for (int i = 0; i < 4; ++i) rgba[i] = kFrameFill[i];
}

// Takes the global session as it is at this moment; a later change of the global one does not
// reach this dialog unless setSession is called.
bool OFTFBDialog::init() { return initWithSession(OFFBSession::session()); }

// Builds the parts with empty or natural sizes only; show() gives them their places once the
// dialog's own size is known. The other methods use the parts without checking them, so this must
// have succeeded first.
bool OFTFBDialog::initWithSession(OFFBSession* session) {
    if (!UIView::initWithFrame(CGRectZero)) return false;
    session_ = session;
    setBackgroundColor(UIColor::clearColor());
    setAutoresizesSubviews(true);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // A change of size calls drawRect again; otherwise the old picture of frame and outlines would
    // be stretched to the new bounds.
    setContentMode(UIViewContentModeRedraw);

    iconView_ = Ref<UIImageView>::adopt(NSMake<UIImageView>(
        [](UIImageView* v) { return v->initWithImage(OFFBConnectImages::imageFromFBBundleNamed("images/fbicon.png")); }));
    addSubview(iconView_);

    closeButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    closeButton_->setImage(OFFBConnectImages::imageFromFBBundleNamed("images/close.png"), UIControlStateNormal);
    closeButton_->setTitleColor(UIColor::colorWithRed(kCloseTitle[0], kCloseTitle[1], kCloseTitle[2], kCloseTitle[3]),
                                UIControlStateNormal);
    closeButton_->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    closeButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    closeButton_->setShowsTouchWhenHighlighted(true);
    // The flexible left margin keeps the button at the right edge when a rotation changes the
    // width.
    closeButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleBottomMargin);
    closeButton_->addTarget(this, sel("cancel"), UIControlEventTouchUpInside);
    addSubview(closeButton_);

    const float titleSize = VuzoVedev::isLargeScreen() ? 18 : 14;
    titleLabel_ = Ref<UILabel>::adopt(NSMake<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectZero); }));
    titleLabel_->setText("Connect to Facebook");
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    titleLabel_->setTextColor(UIColor::whiteColor());
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(titleSize));
    titleLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin);
    addSubview(titleLabel_);

    webView_ = Ref<UIWebView>::adopt(NSMake<UIWebView>([](UIWebView* w) { return w->initWithFrame(CGRectZero); }));
    // The web view is given a plain pointer to the dialog, which the destructor takes back.
    webView_->setDelegate(this);
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(webView_);

    spinner_ = Ref<UIActivityIndicatorView>::adopt(NSMake<UIActivityIndicatorView>(
        [](UIActivityIndicatorView* v) { return v->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleWhiteLarge); }));
    // With all four margins flexible the spinner stays centred when the dialog is resized.
    spinner_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleRightMargin |
                                  UIViewAutoresizingFlexibleBottomMargin | UIViewAutoresizingFlexibleLeftMargin);
    addSubview(spinner_);
    return true;
}

OFTFBDialog::~OFTFBDialog() {
    removeObservers();
    // Drops delayed calls still queued for this object, which would otherwise run on a destroyed
    // dialog.
    NSObject::cancelPreviousPerformRequests(this);
    if (webView_) {
        // The delegate goes before stopLoading(), so that stopping cannot call back into a dialog
        // that is half destroyed. The check covers a dialog whose init failed before the web view
        // was made.
        webView_->setDelegate(nullptr);
        webView_->stopLoading();
    }
}

std::string OFTFBDialog::title() const { return titleLabel_->text(); }

void OFTFBDialog::setTitle(const std::string& title) { titleLabel_->setText(title); }

// After show() this is the height of the whole bar, text plus margins, not of the text alone;
// drawRect and the keyboard handlers rely on that.
float OFTFBDialog::titleHeight() const { return titleLabel_->frame().size.height; }

// The window itself does not turn, so the dialog turns its own content to match the status bar.
// Three quarters of a turn for landscape left is the same as a quarter turn back.
CGAffineTransform OFTFBDialog::transformForOrientation() const {
    switch (statusBarOrientation()) {
    case UIInterfaceOrientationLandscapeLeft: return CGAffineTransformMakeRotation(static_cast<float>(M_PI * 1.5));
    case UIInterfaceOrientationLandscapeRight: return CGAffineTransformMakeRotation(static_cast<float>(M_PI / 2));
    case UIInterfaceOrientationPortraitUpsideDown: return CGAffineTransformMakeRotation(static_cast<float>(-M_PI));
    default: return CGAffineTransformIdentity;
    }
}

void OFTFBDialog::sizeToFitOrientation(bool transform) {
    // A view's frame is only meaningful under the identity transform, so the old rotation is taken
    // off before the new frame is set and the new one is put on last.
    if (transform) setTransform(CGAffineTransformIdentity);
    const CGRect frame = UIScreen::mainScreen()->applicationFrame();
    // Rounded up to whole points, so that an odd screen size does not put the centre on a half
    // point.
    const CGPoint center = CGPointMake(frame.origin.x + std::ceil(frame.size.width / 2),
                                       frame.origin.y + std::ceil(frame.size.height / 2));
    // On a large screen the dialog takes 60 percent of each side: a width of 768 gives 460 after
    // rounding down, and 440 once the padding on both sides is taken off.
    const float scale = VuzoVedev::isLargeScreen() ? 0.6f : 1.0f;
    const float width = std::floor(scale * frame.size.width) - kPadding * 2;
    const float height = std::floor(scale * frame.size.height) - kPadding * 2;
    // Remembered as the orientation now laid out; shouldRotateToOrientation compares with it.
    orientation_ = statusBarOrientation();
    // The sides are swapped because the rotation is applied afterwards: an area of 320 by 460
    // gives 300 by 440 upright, and 440 by 300 in landscape, which fills the same area once
    // turned.
    if (isDialogLandscape(orientation_))
        setFrame(CGRectMake(kPadding, kPadding, height, width));
    else
        setFrame(CGRectMake(kPadding, kPadding, width, height));
    // The frame's origin above is only provisional; this puts the dialog in the middle.
    setCenter(center);
    if (transform) setTransform(transformForOrientation());
}

void OFTFBDialog::show() {
    // load() and dialogWillAppear() run code of subclasses, which could release the dialog while
    // this method still works on it.
    Ref<OFTFBDialog> hold(this);
    // Cleared before load(), so that an outcome of the new showing is not dropped as a leftover of
    // the previous one. The alpha is put back for the same reason: the closing fade leaves it at
    // 0.
    dismissed_ = false;
    setAlpha(1);
    load();
    // Without the rotation for now: the measurements below need the final bounds, and the bounce
    // sets the transform itself.
    sizeToFitOrientation(false);

    iconView_->sizeToFit();
    titleLabel_->sizeToFit();
    closeButton_->sizeToFit();

    const CGSize size = bounds().size;
    // Inside the border on both sides, less one point on each side for the outline around the
    // page: a dialog 300 wide leaves 278.
    const float innerWidth = size.width - (kBorderWidth + 1) * 2;
    const float h = titleLabel_->frame().size.height;
    const CGSize icon = iconView_->frame().size;
    // With a text height of 17 the bar is 25 high, and the close button becomes a square of 25 at
    // its right end.
    const float t = h + kTitleMarginY * 2;
    titleLabel_->setFrame(CGRectMake(kBorderWidth + kTitleMarginX + icon.width + kTitleMarginX, kBorderWidth,
                                     innerWidth - (h + icon.width + kTitleMarginX * 2), t));
    iconView_->setFrame(CGRectMake(kBorderWidth + kTitleMarginX, kBorderWidth + std::floor(t / 2 - icon.height / 2),
                                   icon.width, icon.height));
    closeButton_->setFrame(CGRectMake(size.width - (t + kBorderWidth), kBorderWidth, t, t));
    // The page starts right under the bar and ends one point above the lower border, which leaves
    // room for the outline. With a bar of 25 in a dialog 440 high it runs from 35 to 429.
    webView_->setFrame(CGRectMake(kBorderWidth + 1, kBorderWidth + t, innerWidth, size.height - (t + 1 + kBorderWidth * 2)));

    spinner_->sizeToFit();
    spinner_->startAnimating();
    // The spinner is a sibling of the web view, not its child, so both centres are in the dialog's
    // coordinates.
    spinner_->setCenter(webView_->center());

    UIWindow* window = UIWindow::keyWindow();
    // Falls back to the first window on screen when none is key; with no window at all the dialog
    // is added nowhere.
    if (!window) {
        const std::vector<UIWindow*> windows = UIWindow::windowsOnScreen();
        if (!windows.empty()) window = windows.front();
    }
    if (window) window->addSubview(this);
    dialogWillAppear();

    // Starts from nearly nothing rather than from 0, since a scale of 0 has no inverse. Scaling is
    // laid over the rotation, so each step of the bounce keeps the dialog turned the right way.
    setTransform(CGAffineTransformScale(transformForOrientation(), 0.001f, 0.001f));
    UIView::beginAnimations("", nullptr);
    UIView::setAnimationDuration(kTransitionDuration / 1.5);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector(sel("bounce1AnimationStopped"));
    setTransform(CGAffineTransformScale(transformForOrientation(), 1.1f, 1.1f));
    UIView::commitAnimations();

    // Comes last, so that rotation and keyboard notices find the parts already laid out.
    addObservers();
}

// Second step of the bounce, from 1.1 back to 0.9. The rotation is asked for again in each step,
// so a turn during the bounce is followed.
void OFTFBDialog::bounce1AnimationStopped() {
    UIView::beginAnimations("", nullptr);
    UIView::setAnimationDuration(kTransitionDuration / 2);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector(sel("bounce2AnimationStopped"));
    setTransform(CGAffineTransformScale(transformForOrientation(), 0.9f, 0.9f));
    UIView::commitAnimations();
}

// Last step, to full size; it sets no stop selector, so the chain ends here.
void OFTFBDialog::bounce2AnimationStopped() {
    UIView::beginAnimations("", nullptr);
    UIView::setAnimationDuration(kTransitionDuration / 2);
    setTransform(transformForOrientation());
    UIView::commitAnimations();
}

void OFTFBDialog::addObservers() {
    // Registering twice would deliver each notice twice, and a second show() without a dismissal
    // in between comes through here again.
    if (observing_) return;
    observing_ = true;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, sel("deviceOrientationDidChange:"), kOFFBDeviceOrientationDidChangeNotification, nullptr);
    center->addObserver(this, sel("keyboardWillShow:"), UIKeyboardWillShowNotification, nullptr);
    center->addObserver(this, sel("keyboardWillHide:"), UIKeyboardWillHideNotification, nullptr);
}

void OFTFBDialog::removeObservers() {
    if (!observing_) return;
    observing_ = false;
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void OFTFBDialog::cancel() { dismissWithSuccess(false, true); }

void OFTFBDialog::dismissWithSuccess(bool success, bool animated) {
    if (dismissed_) return;
    // Set before the delegate is told, so that a delegate which cancels or dismisses from its
    // callback does not start a second ending.
    dismissed_ = true;
    // The delegate may let go of the dialog in its callback, and leave() still needs it.
    Ref<OFTFBDialog> hold(this);
    if (delegate_) {
        if (success)
            delegate_->dialogDidSucceed(this);
        else
            delegate_->dialogDidCancel(this);
    }
    leave(animated);
}

// The end shared by every outcome: the page stops, then the dialog fades out
// or goes at once.
void OFTFBDialog::leave(bool animated) {
    dialogWillDisappear();
    // No later navigation can then match as the dialog's own load.
    loadingURL_.clear();
    if (animated) {
        UIView::beginAnimations("", nullptr);
        UIView::setAnimationDuration(kTransitionDuration);
        UIView::setAnimationDelegate(this);
        UIView::setAnimationDidStopSelector(sel("fadeAnimationStopped"));
        setAlpha(0);
        UIView::commitAnimations();
    } else {
        // Without animation no stop callback would come, so the cleanup is called directly.
        postDismissCleanup();
    }
}

void OFTFBDialog::dismissWithError(NSError* error, bool animated) {
    if (dismissed_) return;
    dismissed_ = true;
    Ref<OFTFBDialog> hold(this);
    // Keeps the error alive through the delegate's callback, even if its owner lets go of it
    // meanwhile; a null error is passed on as null.
    Ref<NSError> keep(error);
    if (delegate_) delegate_->dialogDidFailWithError(this, error);
    leave(animated);
}

void OFTFBDialog::fadeAnimationStopped() { postDismissCleanup(); }

void OFTFBDialog::postDismissCleanup() {
    // The superview's reference may be the last one, so the dialog is held until
    // removeFromSuperview() has returned.
    Ref<OFTFBDialog> hold(this);
    removeObservers();
    removeFromSuperview();
}

// Ignores the address; a subclass that needs it overrides this and may go on to another page
// instead of dismissing.
void OFTFBDialog::dialogDidSucceed(const std::string&) { dismissWithSuccess(true, true); }

void OFTFBDialog::loadURL(const std::string& url, const std::string& method, const Parameters& get,
                          const Parameters& post) {
    // The login pages look for it to tell that cookies work.
    const std::string domain = hostOf(OFFBSession::loginURL());
    // Without a host there is no domain to set the cookie for, and the page is loaded without it.
    if (!domain.empty()) {
        Ref<NSHTTPCookie> cookie = Ref<NSHTTPCookie>::adopt(
            NSMake<NSHTTPCookie>([&](NSHTTPCookie* c) { return c->initWithName("test_cookie", "1", domain, "/"); }));
        if (cookie) NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(cookie);
    }

    std::string address = url;
    if (!get.empty()) {
        std::string query;
        for (const auto& [name, value] : get) {
            if (!query.empty()) query += "&";
            // Only the value is escaped; names are written as given and must already be fit for a
            // query.
            query += name + "=" + OFURIPercentEscape(value);
        }
        // An address that already has a query is continued with an ampersand: "a?x=1" with
        // display=touch becomes "a?x=1&display=touch". The query is added for POST as well.
        address += (address.find('?') == std::string::npos ? "?" : "&") + query;
    }
    // Recorded before the load starts, since webViewShouldStartLoadWithRequest compares against
    // it.
    loadingURL_ = address;

    // Makes "post" and "POST" the same for the choice below; a GET request still gets the method
    // as the caller wrote it.
    std::string upper = method;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "POST") {
        // The web view takes a request's address and headers but not its method
        // or body: a form of our own, submitted at once, posts the parameters
        // as multipart form data from a document of the page's own address.
        std::string html = "<html><body><form id='f' method='post' enctype='multipart/form-data' action='" +
                           escapeHTML(address) + "'>";
        for (const auto& [name, value] : post)
            html += "<input type='hidden' name='" + escapeHTML(name) + "' value='" + escapeHTML(value) + "'>";
        html += "</form><script>document.getElementById('f').submit();</script></body></html>";
        webView_->loadHTMLString(html, address);
        return;
    }
    NSMutableURLRequest* request = NSMutableURLRequest::requestWithURL(address);
    if (!method.empty()) request->setHTTPMethod(method);
    webView_->loadRequest(request);
}

bool OFTFBDialog::webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                                    UIWebViewNavigationType type) {
    // An answer can dismiss the dialog and release it while the web view is still waiting for the
    // result.
    Ref<OFTFBDialog> hold(this);
    const std::string url = request ? request->URL() : std::string();
    // Who asks, as the view tells it: a frame of another host inside the
    // login page, or a redirect from elsewhere, gives no answer.
    const UIWebViewNavigation asked = view ? view->navigationOf(request) : UIWebViewNavigation{};
    // The last argument is true only for the main frame and without a redirect. Answers return
    // false because their address is a signal, not a page to load; a refused one leaves the dialog
    // open.
    switch (OFFBConnectAnswer::classify(url, asked.documentURL, asked.mainFrame && !asked.redirect)) {
    case OFFBConnectAnswer::Kind::Refused:
        NSLog("Refused a Connect answer that is not the login page's own");
        return false;
    case OFFBConnectAnswer::Kind::Cancel: dismissWithSuccess(false, true); return false;
    case OFFBConnectAnswer::Kind::Success: dialogDidSucceed(url); return false;
    case OFFBConnectAnswer::Kind::NotAnAnswer: break;
    }
    // The dialog's own load, redirects, scripts and form posts go on inside the dialog. Only a
    // link the player taps goes further down.
    if (url == loadingURL_ || type != UIWebViewNavigationTypeLinkClicked) return true;
    // The delegate's veto is optional: without a delegate, or with one that does not answer the
    // question, the link opens in the browser. Either way the dialog's page stays where it is.
    if (delegate_ && delegate_->respondsToShouldOpenURLInExternalBrowser() &&
        !delegate_->dialogShouldOpenURLInExternalBrowser(this, url))
        return false;
    UIApplication::sharedApplication()->openURL(url);
    return false;
}

void OFTFBDialog::webViewDidFinishLoad(UIWebView* view) {
    spinner_->stopAnimating();
    spinner_->setHidden(true);
    // Replaces the fixed title with the page's own; the label keeps the frame that show() gave it.
    const std::string pageTitle = view->stringByEvaluatingJavaScriptFromString("document.title");
    setTitle(pageTitle);
    // A newly loaded document does not carry the attribute yet.
    updateWebOrientation();
}

void OFTFBDialog::webViewDidFailLoadWithError(UIWebView*, NSError* error) {
    // This error can follow from the navigation callback above returning false, so it must not end
    // the dialog a second way.
    if (error && error->domain() == WebKitErrorDomain && error->code() == 102) return;
    // A load that a newer one replaced is not a failure of the dialog.
    if (error && error->domain() == NSURLErrorDomain && error->code() == NSURLErrorCancelled) return;
    dismissWithError(error, true);
}

// Tells the page its orientation through an attribute of its body, which upright is absent rather
// than 0.
void OFTFBDialog::updateWebOrientation() {
    if (isDialogLandscape(statusBarOrientation()))
        webView_->stringByEvaluatingJavaScriptFromString("document.body.setAttribute('orientation', 90);");
    else
        webView_->stringByEvaluatingJavaScriptFromString("document.body.removeAttribute('orientation');");
}

bool OFTFBDialog::shouldRotateToOrientation(int orientation) const {
    // The same orientation again needs no new layout, and values that are neither upright nor
    // landscape, such as unknown, are turned down.
    if (orientation == orientation_) return false;
    return orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown ||
           isDialogLandscape(orientation);
}

void OFTFBDialog::deviceOrientationDidChange(NSNotification*) {
    const int orientation = statusBarOrientation();
    // While the keyboard is up the web view has its enlarged frame, which keyboardWillHide takes
    // back by fixed amounts; a new layout in between would upset that sum.
    if (showingKeyboard_ || !shouldRotateToOrientation(orientation)) return;
    updateWebOrientation();
    UIView::beginAnimations("", nullptr);
    UIView::setAnimationDuration(kRotationDuration);
    sizeToFitOrientation(true);
    UIView::commitAnimations();
}

// In landscape on a small screen the keyboard leaves little room, so the page grows over the bar
// and the frame until it hides again.
void OFTFBDialog::keyboardWillShow(NSNotification*) {
    if (VuzoVedev::isLargeScreen() || showingKeyboard_) return;
    if (!isDialogLandscape(orientation_)) return;
    showingKeyboard_ = true;
    const float t = titleHeight();
    CGRect frame = webView_->frame();
    // Negative insets enlarge. With a bar of 25 the page gains 20 on the left and right and 45 at
    // the top and bottom, so 278 wide becomes 318.
    webView_->setFrame(CGRectInset(frame, -(kPadding + kBorderWidth), -(kPadding + t + kBorderWidth)));
}

// Takes back exactly what keyboardWillShow added. It checks the flag and not the orientation, so
// it does nothing when the page was not enlarged.
void OFTFBDialog::keyboardWillHide(NSNotification*) {
    if (VuzoVedev::isLargeScreen() || !showingKeyboard_) return;
    showingKeyboard_ = false;
    const float t = titleHeight();
    CGRect frame = webView_->frame();
    webView_->setFrame(CGRectInset(frame, kPadding + kBorderWidth, kPadding + t + kBorderWidth));
}

// Takes rect as the whole dialog and draws from back to front: the translucent frame, then the
// bar, then the outline around the page.
void OFTFBDialog::drawRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect grayRect = CGRectOffset(rect, -0.5f, -0.5f);
    fill(context, grayRect, kFrameFill, kCornerRadius);

    const CGRect headerRect = CGRectMake(std::ceil(rect.origin.x + kBorderWidth), std::ceil(rect.origin.y + kBorderWidth),
                                         rect.size.width - kBorderWidth * 2, titleHeight());
    fill(context, headerRect, kTitleFill, 0);
    outline(context, headerRect, kTitleOutline);

    // One point higher than the web view, so that the lower line falls just beneath the page and
    // is not covered by it.
    const CGRect webRect = CGRectMake(headerRect.origin.x, headerRect.origin.y + headerRect.size.height,
                                      rect.size.width - kBorderWidth * 2, webView_->frame().size.height + 1);
    outline(context, webRect, kPageOutline);
}
