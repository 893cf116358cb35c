/*
 * Shows pages of the game server in a web view and turns their links into native actions. The
 * first viewWillAppear calls loadWebContent, which joins the orientation with the subclass's path
 * and parameters, and loadSignedPage gives the web view the finished request. After that the web
 * view calls back as its delegate: a link is loaded, run through the dispatch dictionary, passed
 * to the system or refused. Failed loads and HTTP error statuses meet in
 * webViewDidFailLoadWithError, which puts a message in place of the page. Subclasses must override
 * getAction and getTitle.
 */
#include "OFWebViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSURL.h"
#include "Network/NSURLConnection.h"
#include "Network/NSURLRequest.h"
#include "OFApplicationDescriptionController.h"
#include "OFControllerLoaderObjC.h"
#include "OFLogging.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFProvider.h"
#include "OFSettings.h"
#include "OFURLRequestParameter.h"
#include "OFWebLinkAction.h"
#include "OFWebURLTrust.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "VuzoVedev.h"

// Links and delayed calls reach these methods by selector name. A subclass that adds an entry to
// the dispatch dictionary must register its method in the same way, or respondsToSelector fails
// and the link runs nothing.
NS_IMPLEMENT_CLASS(OFWebViewController, OFViewController,
    cls.method("_webActionPopController:", &OFWebViewController::_webActionPopController);
    cls.method("_webActionPushController:", &OFWebViewController::_webActionPushController);
    cls.method("_webActionPushIPurchase:", &OFWebViewController::_webActionPushIPurchase);
    cls.method("_followRedirect:", &OFWebViewController::_followRedirect);
)

namespace {

// Null without a provider; sameOrigin then answers false, so no address counts as the server's.
NSURL* serverURL() {
    OFProvider* provider = VuzoVedev::provider();
    return provider ? NSURL::URLWithString(provider->serverUrl()) : nullptr;
}

// The message in the middle of whatever size the view has: a page of fixed
// portrait size would put it below the fold of a landscape screen.
const char kErrorPage[] =
    "<html>\t<head>\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\t\t<meta "
    "name=\"viewport\" content=\"width=device-width, user-scalable=no\" />\t</head>\t<body bgcolor=\"#000000\" "
    "style=\"width:100%;height:100%;margin:0px;padding:0px; color: white; font-family: Helvetica\">\t\t<table "
    "style=\"width:100%;height:100%\">\t\t\t<tr valign=\"middle\">\t\t\t\t<td align=\"center\">%@</td>\t\t\t</tr>\t\t</"
    "table>\t</body></html>";

}  // namespace

OFWebViewController::~OFWebViewController() { releaseWebView(); }

// The delegate is cleared before the reference is dropped because the superview may still hold the
// web view, which would otherwise call back into a destroyed screen.
void OFWebViewController::releaseWebView() {
    if (!mWebView) return;
    mWebView->stopLoading();
    mWebView->setDelegate(nullptr);
    mWebView = nullptr;
}

std::string OFWebViewController::getAction() {
    NSAssert(false, "Controller '%s' forgot to override '%s'", className().c_str(), "getAction");
    return "";
}

std::string OFWebViewController::getTitle() {
    NSAssert(false, "Controller '%s' forgot to override '%s'", className().c_str(), "getTitle");
    return "";
}

// Maps the action word of a link to a selector name. Subclasses extend it by copying this
// dictionary and adding their own words, as the approval screen does with "approve" and "decline".
NSDictionary* OFWebViewController::getDispatchDictionary() {
    NSMutableDictionary* dispatch = NSMutableDictionary::dictionaryWithCapacity(3);
    dispatch->setObject(NSString::stringWithString("_webActionPopController:"), "pop");
    dispatch->setObject(NSString::stringWithString("_webActionPushController:"), "push");
    dispatch->setObject(NSString::stringWithString("_webActionPushIPurchase:"), "ipurchase");
    return dispatch;
}

// Asking for the view makes loadView run when it has not yet, and that creates the web view.
UIWebView* OFWebViewController::webView() {
    if (!mWebView) view();
    return mWebView;
}

void OFWebViewController::loadView() {
    UIView* root = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectZero); });
    root->setBackgroundColor(UIColor::clearColor());
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->setAutoresizesSubviews(true);
    setView(root);
    mContentView = root;

    // loadView can run again after a view was dropped, so the earlier web view is stopped and
    // detached before a new one takes its place.
    releaseWebView();
    mWebView = Ref<UIWebView>::adopt(NSMake<UIWebView>([](UIWebView* w) { return w->initWithFrame(CGRectZero); }));
    mWebView->setDelegate(this);
    mWebView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    mWebView->setAutoresizesSubviews(true);
    mWebView->setBackgroundColor(UIColor::clearColor());
    // The clear background lets what lies behind show through only when the web view is also not
    // opaque.
    mWebView->setOpaque(false);
    mWebView->setScalesPageToFit(true);
    mWebView->setDataDetectorTypes(0);
    root->addSubview(mWebView);

    mLoadingView = Ref<UIActivityIndicatorView>::adopt(NSMake<UIActivityIndicatorView>(
        [](UIActivityIndicatorView* v) { return v->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleWhiteLarge); }));
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    if (VuzoVedev::isInLandscapeMode()) std::swap(screen.width, screen.height);
    // Half of the 40-point size is taken off the centre: a 320 by 480 screen gives the origin 140,
    // 220. layOutContent centres it again once the real bounds are known.
    mLoadingView->setFrame(CGRectMake(screen.width / 2 - 20, screen.height / 2 - 20, 40, 40));
    mLoadingView->setHidesWhenStopped(true);
    mLoadingView->stopAnimating();
    root->addSubview(mLoadingView);
}

void OFWebViewController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    setTitle(getTitle());
    // Makes sure loadView has run, since the content view, web view and indicator used below are
    // created there.
    view();
    // The view may be wrapped by a framed stack since it was made: the page
    // stays in the screen's own view.
    UIView* root = mContentView;
    root->sizeToFit();
    // Adding the web view again puts it above its siblings, the indicator included, which is why
    // the indicator is brought to the front afterwards.
    mWebView->removeFromSuperview();
    root->addSubview(mWebView);
    layOutContent();
    mWebView->setAlpha(1.0f);
    // The request tells the server the orientation only at load time; a page kept from an earlier
    // appearance learns the present one through this call.
    if (!VuzoVedev::isLargeScreen())
        mWebView->stringByEvaluatingJavaScriptFromString(
            NSFormat("setOrientation('%@')", std::string(VuzoVedev::isInLandscapeMode() ? "landscape" : "portrait")));
    root->bringSubviewToFront(mLoadingView);
    // Coming back to the screen keeps the page it had. loadWebContent sets the flag itself, so
    // content loaded before the first appearance is not asked for twice.
    if (!didFirstLoad_) loadWebContent();
}

void OFWebViewController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    // Some containers give the view its size only after it has appeared.
    layOutContent();
}

// Needs the views made by loadView. The rounding keeps the indicator on whole points: bounds of
// 320 by 367 put its centre at 160, 184 rather than 183.5.
void OFWebViewController::layOutContent() {
    const CGRect bounds = mContentView->bounds();
    mWebView->setFrame(bounds);
    mWebView->setNeedsLayout();
    mLoadingView->setCenter(CGPointMake(std::round(bounds.size.width / 2), std::round(bounds.size.height / 2)));
}

void OFWebViewController::loadWebContent() {
    view();
    didFirstLoad_ = true;
    NSMutableArray* parameters = NSMutableArray::array();
    // Sent as "1" or "0". On a large screen the orientation below is "ipad" whichever way the
    // device is held, so this parameter alone tells the two apart there.
    parameters->addObject(OFURLRequestParameter::parameterWithName(
        "landscape", NSFormat("%u", static_cast<unsigned>(VuzoVedev::isInLandscapeMode()))));
    parameters->addObject(OFURLRequestParameter::parameterWithName(
        "orientation", VuzoVedev::isLargeScreen() ? "ipad" : VuzoVedev::isInLandscapeMode() ? "landscape" : "Portrait"));
    // A subclass with nothing to add may return null.
    if (NSArray* more = getParameters())
        for (NSObject* p : *more) parameters->addObject(p);
    loadSignedPage(getAction(), parameters, notificationString());
}

// The loader only builds the configured request; the web view does the loading, so the results
// arrive at the delegate methods below. The parameters may be null, as they are for a followed
// redirect.
void OFWebViewController::loadSignedPage(const std::string& path, NSArray* parameters, const std::string& notice) {
    OFProvider* provider = VuzoVedev::provider();
    if (!provider) {
        OFLog(kOFLogRankDiagnostic, "No server to ask for the page %@", path);
        return;
    }
    OFOAuthAPIRequestLoader* loader = provider->getRequestForAction(path, parameters, "GET", nullptr, nullptr);
    mRequestNotice = notice;
    webView()->loadRequest(loader->getConfiguredRequest());
}

// Reads the member rather than webView(), so asking for the address does not create the view.
NSURL* OFWebViewController::documentURL() const {
    NSURLRequest* shown = mWebView ? mWebView->request() : nullptr;
    return shown ? NSURL::URLWithString(shown->URL()) : nullptr;
}

bool OFWebViewController::showingServerPage() const { return OFWebURLTrust::sameOrigin(documentURL(), serverURL()); }

// Decides whether a document may run link actions or sign-in redirects. The empty address that
// mainDocumentAsking gives for a frame or a redirected request is neither a file nor of the
// server's origin, so it ends in false.
bool OFWebViewController::isTrustedDocument(const std::string& address) const {
    NSURL* document = NSURL::URLWithString(address);
    if (!document) return false;
    if (document->isFileURL()) {
        // A page of the bundle, and no way out of it.
        return OFWebURLTrust::fileUnder(document->path(), NSBundle::mainBundle()->resourcePath());
    }
    return OFWebURLTrust::sameOrigin(document, serverURL());
}

// The result is the answer to the web view: false once an action has run, true when the link names
// no action or none that this class can perform.
bool OFWebViewController::dispatchOwnSchemeLink(const std::string& url) {
    const OFWebLinkAction link = OFWebLinkAction::fromResourceSpecifier(OFWebLinkAction::resourceSpecifier(url));
    if (!link.namesAction()) return true;
    // Built at the first link and kept, so getDispatchDictionary must not depend on state that
    // changes later.
    if (!mDispatch) mDispatch = getDispatchDictionary();
    const std::string selectorName = mDispatch ? mDispatch->stringForKey(link.action()) : std::string();
    SEL action = selectorName.empty() ? nullptr : sel(selectorName);
    if (!action || !respondsToSelector(action)) return true;
    // Stays null for a link without arguments; the two push actions test for that.
    NSMutableArray* arguments = nullptr;
    if (link.hasArguments()) {
        arguments = NSMutableArray::array();
        for (const std::string& argument : link.arguments()) arguments->addObject(NSString::stringWithString(argument));
    }
    // The web screen may go while its action runs (a pop): keep it for the call.
    Ref<OFWebViewController> hold(this);
    // The action's own bool result is dropped; the link counts as handled either way.
    performSelector(action, NSArg(static_cast<NSObject*>(arguments)));
    return false;
}

// Answers whether the web view may load the request itself; the first rule that matches decides.
// The own scheme comes first, then the two host settings, and last the check for other hosts,
// which would otherwise catch the store and sign-in addresses while a server page is shown.
bool OFWebViewController::webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                                            UIWebViewNavigationType type) {
    const std::string& text = request ? request->URL() : std::string();
    NSURL* url = NSURL::URLWithString(text);
    if (!url) return true;
    // Taken from the web view's record of the navigation, not from the link's text, so a page
    // cannot name another document as the asker.
    const std::string asker = OFWebURLTrust::mainDocumentAsking(view, request);
    if (OFWebURLTrust::lowercase(url->scheme()) == OFWebURLTrust::kOwnScheme) {
        if (!isTrustedDocument(asker)) {
            NSLog("Refused a link action that is not the server page's own: %@", text);
            return false;
        }
        return dispatchOwnSchemeLink(text);
    }
    OFSettings* settings = OFSettings::instance();
    if (OFWebURLTrust::matchesHostSetting(url, settings->getSetting("store-link-host"))) {
        UIApplication::sharedApplication()->openURL(text);
        return false;
    }
    if (OFWebURLTrust::matchesHostSetting(url, settings->getSetting("oauth-redirect-host"))) {
        if (!isTrustedDocument(asker)) {
            NSLog("Refused a sign-in redirect that is not the server page's own: %@", text);
            return false;
        }
        // After the refusal is answered: refusing the link would also stop a
        // load started from inside the question.
        performSelectorAfterDelay(sel("_followRedirect:"), NSString::stringWithString(url->path()), 0);
        return false;
    }
    // A signed page's address must not leave the server as a Referer: a
    // reader's tap on a link of the page leaves for the system's browser;
    // anything else of another host (a frame inside the page, a link of such
    // a frame) is refused and opens nothing.
    if (OFWebURLTrust::isWeb(url) && !OFWebURLTrust::sameOrigin(url, serverURL()) && showingServerPage()) {
        // Both conditions are needed: a tap inside an embedded frame is also a clicked link, but
        // not one of the main frame.
        const UIWebViewNavigation asked = view ? view->navigationOf(request) : UIWebViewNavigation{};
        if (type == UIWebViewNavigationTypeLinkClicked && asked.mainFrame)
            UIApplication::sharedApplication()->openURL(text);
        else
            NSLog("Refused an address of another host that no tap on the server page asked for: %@", text);
        return false;
    }
    return true;
}

// Runs on a later turn of the run loop, by which time the refused navigation is over and a new
// load can start.
void OFWebViewController::_followRedirect(NSObject* path) {
    if (auto* text = dynamic_cast<NSString*>(path)) loadSignedPage(text->string(), nullptr, "Downloaded");
}

void OFWebViewController::webViewDidStartLoad(UIWebView*) {
    if (mLoadingView) mLoadingView->startAnimating();
}

// A page with an error status still finishes loading as far as the web view is concerned, so the
// status is checked here and sent down the failure path. That call is virtual: a subclass with its
// own failure handling receives these errors too.
void OFWebViewController::webViewDidFinishLoad(UIWebView* view) {
    if (mLoadingView) mLoadingView->stopAnimating();
    // The server's own "not found" text is not for the player.
    NSError* error = view ? errorForHTTPStatus(view->httpStatusCode()) : nullptr;
    if (!error) return;
    // The path alone: the address carries the request's signature.
    NSLog("The page %@ came with status %d", documentURL() ? documentURL()->path() : std::string(), view->httpStatusCode());
    webViewDidFailLoadWithError(view, error);
}

// Statuses below 400 are no error. The status becomes the error code, so 404 and 410 give the "no
// such page" text and 503 the "try again" one; being 400 or more, none can be mistaken for the
// codes errorPageForError passes over.
NSError* OFWebViewController::errorForHTTPStatus(int status) {
    if (status < 400) return nullptr;
    const char* text = status == 404 || status == 410 ? "The server has no such page."
                                                      : "The server could not send this page. Try again in a few moments.";
    return NSError::errorWithDomain(
        "HTTP", status, NSDictionary::dictionaryWithObject(NSString::stringWithString(text), NSLocalizedDescriptionKey));
}

// Works on one input character at a time, so the ampersands it writes are not escaped again. Bytes
// outside the five cases pass unchanged, which keeps UTF-8 text whole.
std::string OFWebViewController::escapeHTML(const std::string& text) {
    std::string out;
    out.reserve(text.size());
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

// An empty result means there is nothing to show: no error, or a load that was cancelled (-999) or
// interrupted (102), as happens when a link is refused or another load takes over. The message is
// HTML, so the button title and the error's description are escaped before they go in.
std::string OFWebViewController::errorPageForError(const NSError* error, const std::string& leaveButton) {
    if (!error || error->code() == -999 || error->code() == 102) return "";
    std::string message;
    if (error->code() == -1009 && error->domain() == NSURLErrorDomain)
        message = "You must be connected to the Internet.<br /><br /><i style=\"color: gray\">Try again once you're "
                  "online.</i>";
    else
        // The way out named is one the player can see on this screen.
        message = NSFormat("Oops! An Error Occurred.%@<br /><br /><i style=\"color: gray\">%@</i>",
                           leaveButton.empty() ? std::string()
                                               : " Press the " + escapeHTML(leaveButton) +
                                                     " button to return to the previous screen.",
                           escapeHTML(error->localizedDescription()));
    return NSFormat(kErrorPage, message);
}

// Finds the title of the back button so that the error page can name it. Empty when there is none
// to name: no navigation stack, a left button of the screen's own, a hidden back button, or a
// screen at the root.
std::string OFWebViewController::leaveButtonTitle() {
    UINavigationController* navigation = navigationController();
    UINavigationItem* mine = navigationItem();
    if (!navigation || mine->leftBarButtonItem() || mine->hidesBackButton()) return "";
    // The back button as the bar shows it, when this page is on top...
    UINavigationBar* bar = navigation->navigationBar();
    if (bar && bar->topItem() == mine && bar->backButton()) return bar->backButton()->currentTitle();
    // ...else as the bar will title it: the screen below's back title or title.
    const std::vector<UIViewController*> stack = navigation->viewControllers();
    // In a stack of A, B and this screen the search stops at the third place and B is the one
    // below. The test after it comes before the step back, which would leave the range at the
    // first place.
    const auto at = std::find(stack.begin(), stack.end(), this);
    if (at == stack.end() || at == stack.begin()) return "";
    UINavigationItem* below = (*(at - 1))->navigationItem();
    const std::string title = below->backBarButtonItem() ? below->backBarButtonItem()->title() : below->title();
    return title.empty() ? "Back" : title;
}

// An error without a page returns before the indicator is touched, since the load that replaced
// the cancelled one may still be running.
void OFWebViewController::webViewDidFailLoadWithError(UIWebView* view, NSError* error) {
    const std::string page = errorPageForError(error, leaveButtonTitle());
    if (page.empty()) return;
    if (mLoadingView) mLoadingView->stopAnimating();
    view->loadHTMLString(page, "");
}

// Popping can release this screen, so dispatchOwnSchemeLink holds a reference during the call.
// Without a navigation controller nothing happens.
bool OFWebViewController::_webActionPopController(NSArray*) {
    if (UINavigationController* navigation = navigationController()) navigation->popViewControllerAnimated(true);
    return true;
}

// Takes exactly one argument, the name of a screen for the controller loader. A wrong count, a
// name that loads nothing or a missing navigation controller leaves the stack as it was.
bool OFWebViewController::_webActionPushController(NSArray* arguments) {
    if (!arguments || arguments->count() != 1) return false;
    auto* name = dynamic_cast<NSString*>(arguments->objectAtIndex(0));
    UIViewController* screen = name ? OFControllerLoaderObjC::loader()->load(name->string()) : nullptr;
    UINavigationController* navigation = navigationController();
    if (!screen || !navigation) return false;
    navigation->pushViewController(screen, true);
    return true;
}

// Follows the same rules as the push action, but the one argument is an application id and the
// screen comes from the application description controller.
bool OFWebViewController::_webActionPushIPurchase(NSArray* arguments) {
    if (!arguments || arguments->count() != 1) return false;
    auto* id = dynamic_cast<NSString*>(arguments->objectAtIndex(0));
    UIViewController* screen =
        id ? OFApplicationDescriptionController::applicationDescriptionForId(id->string(), "dedicatedClient") : nullptr;
    UINavigationController* navigation = navigationController();
    if (!screen || !navigation) return false;
    navigation->pushViewController(screen, true);
    return true;
}
