/*
 * Runs a navigation stack whose HTML pages share a single web view and may be mixed with native
 * screens. The first page loads once both the view and its local file are there. After that the
 * page drives the stack through links of the app's own scheme, which
 * webViewShouldStartLoadWithRequest turns into actions or native screens; calls into the page go
 * through evaluate. A page change begins with startLoading, which freezes the old page and hides
 * the web view, and ends with domLoaded, which fades it in again.
 */
#include "OFWebNavController.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSURL.h"
#include "Network/NSURLRequest.h"
#include "OFContentFrameView.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageView.h"
#include "OFJavaScriptLiteral.h"
#include "OFLogging.h"
#include "OFSettings.h"
#include "OFURLRequestParameter.h"
#include "OFVersionUtilities.h"
#include "OFWebNavContentController.h"
#include "OFWebViewManifestService.h"
#include "OFWebURLTrust.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScrollView.h"
#include "VuzoVedev.h"

// An action that a page can call needs both a selector here and a mapAction entry in
// initWithTitle. The trailing colon marks a selector that takes the link's options; performAction
// looks at the argument count to decide whether to pass them.
NS_IMPLEMENT_CLASS(OFWebNavController, OFFramedNavigationController,
    cls.method("actionStartLoading:", &OFWebNavController::actionStartLoading);
    cls.method("actionDomLoaded:", &OFWebNavController::actionDomLoaded);
    cls.method("actionNavPop", &OFWebNavController::actionNavPop);
    cls.method("actionAlert:", &OFWebNavController::actionAlert);
    cls.method("actionAddBarButton:", &OFWebNavController::actionAddBarButton);
    cls.method("actionDismissNavController", &OFWebNavController::actionDismissNavController);
    cls.method("actionLog:", &OFWebNavController::actionLog);
    cls.method("didTapBarButton", &OFWebNavController::didTapBarButton);
    cls.method("_fixNavBar", &OFWebNavController::_fixNavBar);
)

namespace {

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would be found at every position and the loop would
// not end.
std::string replaceAllInNavText(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Searches depth first and tests the view itself before its subviews, so an outer scroll view wins
// over one nested in it. Gives nullptr when there is none.
UIScrollView* firstScrollView(UIView* view) {
    if (!view) return nullptr;
    if (auto* scroll = dynamic_cast<UIScrollView*>(view)) return scroll;
    for (UIView* sub : view->subviews())
        if (UIScrollView* found = firstScrollView(sub)) return found;
    return nullptr;
}

// Runs the block after the delay on the main run loop (the clock tests drive).
void afterNavDelay(double seconds, std::function<void()> block) {
    // The timer fires once, and its callback owns the block, so whatever the block captures lives
    // until then.
    NSTimer::scheduledTimerWithTimeInterval(seconds, false, [block = std::move(block)](NSTimer*) { block(); });
}

}  // namespace

// --- construction -----------------------------------------------------------------

bool OFWebNavController::initWithTitle(const std::string& title, const std::string& htmlPath, bool useContentFrame) {
    // When trackPath answers false the file is used from the root path at once. Otherwise url_ is
    // left for webViewCacheItemReady to fill, and an empty url_ means "still waiting" in the rest
    // of the class.
    if (!OFFramedNavigationController::init()) return false;
    setTitle(title);
    dismissOnPopToRoot_ = false;
    htmlPath_ = htmlPath;
    if (!OFWebViewManifestService::trackPath(htmlPath, this))
        url_ = NSURL::fileURLWithPath(OFWebViewManifestService::rootPath() + "/" + htmlPath)->absoluteString();
    // The pages are framed when asked: the content frame and the insets
    // below follow the flag.
    useContentFrame_ = useContentFrame;
    mapAction("startLoading", sel("actionStartLoading:"));
    mapAction("domLoaded", sel("actionDomLoaded:"));
    mapAction("navPop", sel("actionNavPop"));
    mapAction("alert", sel("actionAlert:"));
    mapAction("addBarButton", sel("actionAddBarButton:"));
    mapAction("dismissNavController", sel("actionDismissNavController"));
    mapAction("log", sel("actionLog:"));
    return true;
}

OFWebNavController* OFWebNavController::controllerWithTitle(const std::string& title, const std::string& htmlPath,
                                                            bool useContentFrame) {
    return NSMakeAutoreleased<OFWebNavController>(
        [&](OFWebNavController* c) { return c->initWithTitle(title, htmlPath, useContentFrame); });
}

OFWebNavController::~OFWebNavController() {
    // The pages hold references to the web view too, so it may outlive this controller. It does
    // not own its delegate, and without this it could call back into a destroyed object.
    if (webView_) {
        webView_->stopLoading();
        webView_->setDelegate(nullptr);
    }
}

// The slash is added because performAction looks up the link's path as it stands: a link with the
// host "action" and the path "/navPop" finds the entry made for "navPop".
void OFWebNavController::mapAction(const std::string& name, SEL selector) { actionMap_["/" + name] = selector; }

// --- view ---------------------------------------------------------------------------

void OFWebNavController::viewDidLoad() {
    OFFramedNavigationController::viewDidLoad();
    UIView* root = view();
    root->setClipsToBounds(true);
    root->setBackgroundColor(UIColor::colorWithWhite(0.8f, 1.0f));
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Runs after the current set-up is over, so the bar's position is corrected once the layout
    // done in the meantime has had its effect.
    performSelectorAfterDelay(sel("_fixNavBar"), nullptr, kFixNavBarDelay);

    // Works out the area for the pages. A portrait root of 320 by 480 becomes 480 by 320 in
    // landscape, and a bar 44 high then leaves 480 by 276.
    CGRect rect = root->frame();
    if (VuzoVedev::isInLandscapeMode()) {
        std::swap(rect.size.width, rect.size.height);
        root->setFrame(rect);
    }
    const float barHeight = navigationBar()->frame().size.height;
    rect.size.height -= barHeight;

    if (useContentFrame_) {
        // The content frame is a subview of the root, whose bounds include the bar, so it has to
        // start below the bar and lose the same height. The page area is then inset to leave the
        // frame's border visible.
        CGRect frame = root->bounds();
        frame.origin.y += barHeight;
        frame.size.height -= barHeight;
        contentFrame_ = Ref<OFContentFrameView>::adopt(
            NSMake<OFContentFrameView>([&](OFContentFrameView* v) { return v->initWithFrame(frame); }));
        contentFrame_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        root->addSubview(contentFrame_);
        rect = CGRectInset(rect, kContentInset, kContentInset);
    }
    layoutRect_ = rect;

    transitionImage_ = Ref<UIImageView>::adopt(NSMake<UIImageView>([&](UIImageView* v) { return v->initWithFrame(rect); }));
    transitionImage_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Keeps a snapshot at its drawn size in the top left corner instead of stretching it when the
    // view is resized.
    transitionImage_->setContentMode(UIViewContentModeTopLeft);

    // If the view is set up a second time, the web view being replaced must not report its loads
    // here any more.
    if (webView_) webView_->setDelegate(nullptr);
    webView_ = Ref<UIWebView>::adopt(NSMake<UIWebView>([&](UIWebView* w) { return w->initWithFrame(rect); }));
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    webView_->setDelegate(this);
    // Stays invisible until the page reports domLoaded, so a half-built page is not seen.
    webView_->setAlpha(0);
    // Keeps the web view from turning things like phone numbers in the page into links of its own.
    webView_->setDataDetectorTypes(0);

    // The new web view has been asked for nothing yet. With the file still awaited the flag stays
    // false, which lets webViewCacheItemReady start the load later.
    initialRequested_ = false;
    if (!url_.empty()) loadInitialRequest();

    // The first page must exist even while the file is awaited, since it carries the web view and
    // the Close button.
    OFWebNavContentController* first =
        OFWebNavContentController::controllerWithWebView(webView_, transitionImage_, useContentFrame_);
    pushViewController(first, false);
    // Because this item is already there, actionDomLoaded skips a bar button the first page names
    // in its domLoaded options. The addBarButton action still replaces it.
    first->navigationItem()->setRightBarButtonItem(UIBarButtonItem::titled(
        "Close", UIBarButtonItemStyleBordered, this, sel("actionDismissNavController")));
}

void OFWebNavController::viewWillAppear(bool animated) {
    OFFramedNavigationController::viewWillAppear(animated);
    // Nothing is loading yet while the file is awaited, so the indicator has to be started here;
    // otherwise loadInitialRequest does it.
    if (url_.empty()) showLoadingIndicator();
}

void OFWebNavController::_fixNavBar() {
    UINavigationBar* bar = navigationBar();
    CGRect frame = bar->frame();
    // Only the origin is reset; the bar keeps its size.
    frame.origin = CGPointMake(0, 0);
    bar->setFrame(frame);
}

bool OFWebNavController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == VuzoVedev::getDashboardOrientation();
}

OFFramedNavigationControllerVisibilityFlags OFWebNavController::_visibilityFlagsForController(
    UIViewController* controller) {
    OFFramedNavigationControllerVisibilityFlags flags =
        OFFramedNavigationController::_visibilityFlagsForController(controller);
    // The bar is forced on for native screens as well, whatever the base class decides for them.
    flags.showNavBar = true;
    return flags;
}

OFWebNavContentController* OFWebNavController::topPage() const {
    // The const_cast is there only to call viewControllers() from a const method. The result is
    // nullptr for an empty stack and also when a native screen is on top, so callers have to check
    // it.
    const auto stack = const_cast<OFWebNavController*>(this)->viewControllers();
    return stack.empty() ? nullptr : dynamic_cast<OFWebNavContentController*>(stack.back());
}

// --- the first request and the cache ------------------------------------------------------

std::string OFWebNavController::initialRequestURL() const {
    // Tells the page its surroundings through the query. The landscape and orientation values are
    // sent as plain numbers, and server_url is left out when the setting is empty.
    std::vector<std::string> parts;
    parts.push_back(OFURLRequestParameter::parameterWithName(
                        "landscape", NSFormat("%u", static_cast<unsigned>(VuzoVedev::isInLandscapeMode())))
                        ->URLEncodedParameterString());
    parts.push_back(OFURLRequestParameter::parameterWithName(
                        "orientation", NSFormat("%u", static_cast<unsigned>(VuzoVedev::getDashboardOrientation())))
                        ->URLEncodedParameterString());
    const std::string server = OFSettings::instance()->getSetting("server-url");
    if (!server.empty())
        parts.push_back(OFURLRequestParameter::parameterWithName("server_url", server)->URLEncodedParameterString());
    std::string query;
    for (const std::string& part : parts) query += (query.empty() ? "" : "&") + part;
    // The "?" is added unconditionally, which relies on url_ being a bare file address without a
    // query.
    return url_ + "?" + query;
}

void OFWebNavController::loadInitialRequest() {
    // Needs both the address and the web view. viewDidLoad and webViewCacheItemReady each call
    // this, and whichever comes second starts the load.
    if (url_.empty() || !webView_) return;
    initialRequested_ = true;
    webView_->loadRequest(NSURLRequest::requestWithURL(initialRequestURL()));
    showLoadingIndicator();
}

void OFWebNavController::webViewCacheItemReady(const std::string& path) {
    // Reports about other files are ignored; only the path given to initWithTitle counts.
    if (path != htmlPath_) return;
    url_ = NSURL::fileURLWithPath(OFWebViewManifestService::rootPath() + "/" + path)->absoluteString();
    // The view's set-up loads it when it comes later; a page already asked for stays.
    if (webView_ && !initialRequested_) loadInitialRequest();
}

// --- the bridge ------------------------------------------------------------------------

bool OFWebNavController::isTrustedDocument(const std::string& address) {
    // Decides which documents may use the bridge. A file must lie under the manifest service's
    // root or in the bundle, and anything else must share the origin of the server-url setting. A
    // file address is settled by its path alone and does not reach the origin check.
    NSURL* document = NSURL::URLWithString(address);
    if (!document) return false;
    if (document->isFileURL())
        return OFWebURLTrust::fileUnder(document->path(), OFWebViewManifestService::rootPath()) ||
               OFWebURLTrust::fileUnder(document->path(), NSBundle::mainBundle()->resourcePath());
    NSURL* server = NSURL::URLWithString(OFSettings::instance()->getSetting("server-url"));
    return OFWebURLTrust::sameOrigin(document, server);
}

bool OFWebNavController::webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                                           UIWebViewNavigationType) {
    // Answers true to let the web view load the address and false to stop it. An address that does
    // not parse is left to the web view.
    const std::string text = request ? request->URL() : std::string();
    NSURL* url = NSURL::URLWithString(text);
    if (!url) return true;
    // Links of this scheme are commands, not pages, so every path through this block answers
    // false. Scheme and host are compared in lower case because both are case-insensitive in a
    // URL.
    if (OFWebURLTrust::lowercase(url->scheme()) == OFWebURLTrust::kOwnScheme) {
        const std::string host = OFWebURLTrust::lowercase(url->host());
        // Only these two hosts have a meaning; a link with another one is dropped without a log
        // entry.
        if (host != "action" && host != "controller") return false;
        if (!isTrustedDocument(OFWebURLTrust::mainDocumentAsking(view, request))) {
            NSLog("Refused a bridge call that is not the main page's own, of the client or the server: %@", text);
            return false;
        }
        // The action may pop this controller off its stack.
        Ref<OFWebNavController> hold(this);
        if (host == "action")
            performAction(url);
        else
            pushControllerURL(url);
        return false;
    }
    OFSettings* settings = OFSettings::instance();
    // Links to the store and affiliate hosts leave the app through the system's opener, and the
    // page stays where it is.
    if (OFWebURLTrust::matchesHostSetting(url, settings->getSetting("store-link-host")) ||
        OFWebURLTrust::matchesHostSetting(url, settings->getSetting("affiliate-link-host"))) {
        UIApplication::sharedApplication()->openURL(text);
        return false;
    }
    return true;
}

NSDictionary* OFWebNavController::optionsForAction(NSURL* url) {
    // Turns the query into a dictionary of strings. "title=My%20Page&edit" gives title "My Page"
    // and edit "". Without a query the result is nullptr, not an empty dictionary, which is why
    // the actions test their options first.
    if (!url || url->query().empty()) return nullptr;
    const std::string query = replaceAllInNavText(url->query(), "%20", " ");
    NSMutableDictionary* options = NSMutableDictionary::dictionary();
    std::size_t start = 0;
    // The bound includes size() so that a query ending in "&" gets one more pass with an empty
    // part, which is skipped. After the last part start is size() + 1 and the loop ends.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        // Fields split at "=": the first is the key, the second its value.
        const std::size_t eq = part.find('=');
        // Without "=", eq is npos and the whole part becomes the key.
        const std::string key = part.substr(0, eq);
        // A part without a key names nothing.
        if (key.empty()) continue;
        std::string value;
        if (eq != std::string::npos) {
            const std::size_t next = part.find('=', eq + 1);
            // The value stops at a second "=": in "a=b=c" eq is 1 and next is 3, so one character
            // is taken from index 2, giving "b".
            value = part.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
        }
        // When a key appears twice, the later value replaces the earlier one.
        options->setObject(NSString::stringWithString(value), key);
    }
    return options;
}

void OFWebNavController::performAction(NSURL* url) {
    const std::string& path = url->path();
    // The log action is left out because actionLog writes its own entry, and each message would
    // otherwise show up twice.
    if (path != "/log") OFLog(kOFLogRankDiagnostic, "ACTION: %@", url->absoluteString());
    auto found = actionMap_.find(path);
    if (found == actionMap_.end()) {
        NSLog("Unhandled ACTION: %@", url->absoluteString());
        return;
    }
    SEL action = found->second;
    // The options may be nullptr here, when the link had no query.
    if (action->argumentCount() >= 1)
        performSelector(action, NSArg(static_cast<NSObject*>(optionsForAction(url))));
    else
        performSelector(action);
}

std::string OFWebNavController::evaluate(const std::string& script) {
    // Gives "" without a web view, for a script with no result and for a page that did not answer,
    // so callers cannot tell these apart from the return value.
    if (!webView_) return "";
    // The web view waits in real time, whatever the screens' clock says.
    const auto started = std::chrono::steady_clock::now();
    std::string answer = webView_->stringByEvaluatingJavaScriptFromString(script);
    // An empty answer is normal for many scripts. Only one that took at least the web view's full
    // waiting time is logged as a missing answer.
    if (answer.empty() &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= UIWebView::scriptAnswerWait())
        NSLog("The page did not answer in time: %@", script);
    return answer;
}

// --- pages and screens ----------------------------------------------------------------

void OFWebNavController::pushURLString(const std::string& text) {
    // A relative address is resolved against the page now shown: "b.html" from a page in folder
    // "a" means "a/b.html". With no request yet, the text has to be a full address.
    NSURLRequest* shown = webView_ ? webView_->request() : nullptr;
    NSURL* base = shown ? NSURL::URLWithString(shown->URL()) : nullptr;
    NSURL* target = NSURL::URLWithString(text, base);
    if (!target) return;
    // The page does the navigation itself. The address goes in as a quoted literal, so a quote
    // character in it cannot end the string early.
    evaluate(NSFormat("OF.navigateToUrl(%@, {})", OFJavaScriptLiteral::quoted(target->absoluteString())));
}

std::string OFWebNavController::controllerName(NSURL* url) {
    // Removes every slash, not just the leading one: "/Some/Name" becomes "SomeName".
    return url ? replaceAllInNavText(url->path(), "/", "") : "";
}

void OFWebNavController::pushControllerURL(NSURL* url) { pushControllerName(controllerName(url), optionsForAction(url)); }

void OFWebNavController::pushControllerName(const std::string& name, NSDictionary* options) {
    UIViewController* screen = OFControllerLoaderObjC::loader()->load(name, options, nullptr);
    // The loader has logged why; there is nothing to push.
    if (!screen) return;
    // When the page has set this flag, the current right bar button is carried over to the new
    // screen, unless the screen brings its own. It must be read before the push, while
    // topViewController() is still the old screen.
    const std::string global = evaluate("OF.flags.globalBarButton");
    UIViewController* top = topViewController();
    if (!screen->navigationItem()->rightBarButtonItem() && !global.empty() && top)
        screen->navigationItem()->setRightBarButtonItem(top->navigationItem()->rightBarButtonItem());
    pushViewController(screen, true);
}

void OFWebNavController::pushViewController(UIViewController* controller, bool) {
    if (!controller) return;
    // The page flag separates web pages, which are already laid out inside the content frame, from
    // native screens, whose first scroll view gets an inset to clear the frame's border.
    const bool page = dynamic_cast<OFWebNavContentController*>(controller) != nullptr;
    if (useContentFrame_ && !page)
        if (UIScrollView* scroll = firstScrollView(controller->view()))
            scroll->setContentInset(UIEdgeInsetsMake(kContentInset, kContentInset, kContentInset, kContentInset));
    // The first page comes in with the stack; every later screen slides.
    OFFramedNavigationController::pushViewController(controller, !viewControllers().empty());
}

UIViewController* OFWebNavController::popViewControllerAnimated(bool animated) {
    // What has to move depends on the top two screens. Page over page swaps the web view and sends
    // the script back; a native screen over a page only returns the web view to that page; a page
    // over a native screen is only frozen.
    const auto stack = viewControllers();
    // The page may ask for a pop with nothing under it: the root stays.
    if (stack.size() < 2) return nullptr;
    auto* top = dynamic_cast<OFWebNavContentController*>(stack.back());
    auto* below = dynamic_cast<OFWebNavContentController*>(stack[stack.size() - 2]);
    // Must come before thaw: the picture is drawn from the web view while it still shows this page
    // at this page's place.
    if (top) top->freeze();
    if (below) {
        below->thaw();
        if (top) {
            // The web view still holds the page being left, so it is hidden while the script goes
            // back. actionDomLoaded is what makes it visible again.
            webView_->setAlpha(0);
            evaluate("OF.goBack()");
        }
    }
    return OFFramedNavigationController::popViewControllerAnimated(animated);
}

NSArray* OFWebNavController::popToRootViewControllerAnimated(bool) {
    // In this mode going back to the root closes the whole stack, and no list of popped screens is
    // returned. Otherwise the pop is animated, whatever the caller passed.
    if (dismissOnPopToRoot_) {
        actionDismissNavController();
        return nullptr;
    }
    return OFFramedNavigationController::popToRootViewControllerAnimated(true);
}

// --- actions --------------------------------------------------------------------------

void OFWebNavController::actionStartLoading(NSDictionary* options) {
    // The picture has to be taken before the web view is hidden and before the next page is
    // created, since creating that page moves the web view into it. With a native screen on top
    // there is no page to freeze.
    if (OFWebNavContentController* page = topPage()) {
        showLoadingIndicator();
        page->freeze();
        webView_->setAlpha(0);
    }
    OFWebNavContentController* next =
        OFWebNavContentController::controllerWithWebView(webView_, transitionImage_, useContentFrame_);
    // An empty title is allowed here; actionDomLoaded fills it in when the page then names one.
    next->setTitle(options ? options->stringForKey("title") : std::string());
    pushViewController(next, true);
}

void OFWebNavController::actionDomLoaded(NSDictionary* options) {
    hideLoadingIndicator();
    // Set outside the animation block, so the fade starts from zero even if the web view was
    // already visible.
    webView_->setAlpha(0);
    UIView::beginAnimations("fadeIn", nullptr);
    webView_->setAlpha(1.0f);
    UIView::commitAnimations();

    UIViewController* top = topViewController();
    if (!top) return;
    // The button, the title and the title image from the page only fill gaps. What the screen
    // already has is kept, so a repeated domLoaded does not overwrite it.
    if (options && !top->navigationItem()->rightBarButtonItem() &&
        (options->objectForKey("barButton") || options->objectForKey("barButtonImage")))
        actionAddBarButton(options);
    const std::string title = options ? options->stringForKey("title") : std::string();
    if (top->title().empty() && !title.empty()) top->setTitle(title);
    const std::string titleImage = options ? options->stringForKey("titleImage") : std::string();
    // The text "null" counts as no image.
    if (!top->navigationItem()->titleView() && options && options->objectForKey("titleImage") && titleImage != "null") {
        NSURLRequest* shown = webView_->request();
        // The image address may be relative to the shown page.
        NSURL* resolved = NSURL::URLWithString(titleImage, shown ? NSURL::URLWithString(shown->URL()) : nullptr);
        if (resolved) {
            const CGSize bar = navigationBar()->frame().size;
            // The title image gets half the bar's width and its full height: 160 by 44 in a bar of
            // 320 by 44.
            auto* image = NSMakeAutoreleased<OFImageView>(
                [&](OFImageView* v) { return v->initWithFrame(CGRectMake(0, 0, bar.width / 2, bar.height)); });
            image->setOpaque(false);
            image->setUseSharpCorners(true);
            image->setImageUrl(resolved->absoluteString(), true);
            top->navigationItem()->setTitleView(image);
        }
    }
    if (OFIsSystemVersion2())
        if (OFWebNavContentController* page = topPage()) {
            // On this system the page is drawn once into the picture and the web view is then
            // added again, which puts it back in front of that picture.
            page->freeze();
            page->thaw();
        }
}

void OFWebNavController::actionNavPop() { popViewControllerAnimated(true); }

void OFWebNavController::actionAlert(NSDictionary* options) {
    UIAlertView::alertWithTitle(options ? options->stringForKey("title") : std::string(),
                                options ? options->stringForKey("message") : std::string(), nullptr, "OK", {})
        ->show();
}

void OFWebNavController::actionAddBarButton(NSDictionary* options) {
    // An image takes precedence over a title, and the title is not used as a fallback when the
    // image is refused or cannot be read. The button then stays null, as it does when neither is
    // given, and the call below removes the current right button.
    UIBarButtonItem* button = nullptr;
    const std::string image = options ? options->stringForKey("barButtonImage") : std::string();
    const std::string title = options ? options->stringForKey("barButton") : std::string();
    if (!image.empty()) {
        // Read at once, so only from this device: a file of the cache or the bundle.
        NSURL* address = NSURL::URLWithString(image);
        const bool local = address && address->isFileURL() &&
                           (OFWebURLTrust::fileUnder(address->path(), OFWebViewManifestService::rootPath()) ||
                            OFWebURLTrust::fileUnder(address->path(), NSBundle::mainBundle()->resourcePath()));
        if (UIImage* picture = local ? UIImage::imageWithContentsOfFile(address->path()) : nullptr)
            button = NSMakeAutoreleased<UIBarButtonItem>([&](UIBarButtonItem* b) {
                return b->initWithImage(picture, UIBarButtonItemStylePlain, this, sel("didTapBarButton"));
            });
    } else if (!title.empty()) {
        button = UIBarButtonItem::titled(title, UIBarButtonItemStyleBordered, this, sel("didTapBarButton"));
    }
    setDelayedRightBarButton(button);
}

void OFWebNavController::setDelayedRightBarButton(NSObject* item) {
    UIViewController* top = topViewController();
    if (!top) return;
    // The item is taken now, so the button goes to the screen that was on top at the time of the
    // call, even if another has been pushed when the timer fires. Both references are held by the
    // block, which keeps them alive over the delay.
    Ref<UINavigationItem> navItem(top->navigationItem());
    Ref<UIBarButtonItem> button(dynamic_cast<UIBarButtonItem*>(item));
    afterNavDelay(kBarButtonDelay, [navItem, button] { navItem->setRightBarButtonItem(button.get()); });
}

void OFWebNavController::didTapBarButton() {
    // The page is told first, and the button is looked up afterwards, so the toggle applies to
    // whatever screen and button are there once the script has run.
    evaluate("OF.tappedBarButton()");
    UIViewController* top = topViewController();
    UIBarButtonItem* button = top ? top->navigationItem()->rightBarButtonItem() : nullptr;
    if (!button) return;
    // Edit and Done switch into each other on each tap; a button with another title, or with an
    // image, stays as it is.
    if (button->title() == "Edit") {
        button->setTitle("Done");
        button->setStyle(UIBarButtonItemStyleDone);
    } else if (button->title() == "Done") {
        button->setTitle("Edit");
        button->setStyle(UIBarButtonItemStyleBordered);
    }
}

void OFWebNavController::actionDismissNavController() {
    // The dismissal is asked of the root controller, which closes the modal screen it presents.
    // Without a root controller nothing happens.
    if (UIViewController* root = VuzoVedev::getRootController())
        root->dismissModalViewControllerAnimated(true);
}

void OFWebNavController::actionLog(NSDictionary* options) {
    const std::string message = options ? options->stringForKey("message") : std::string();
    // A missing or empty message writes nothing.
    if (!message.empty()) OFLog(kOFLogRankDiagnostic, "WEBLOG: %@", message);
}

// --- failures ---------------------------------------------------------------------------

void OFWebNavController::webViewDidFailLoadWithError(UIWebView*, NSError* error) {
    // A load that a newer one replaced, or one the link policy stopped, is no failure.
    if (!error || error->code() == -999 || (error->domain() == WebKitErrorDomain && error->code() == 102)) return;
    // The player gets a general text, while the error's own description goes to the log.
    UIAlertView::alertWithTitle("Failed to load",
                                "Sorry, but we had a problem displaying this screen.  Please try again soon.", nullptr,
                                "OK", {})
        ->show();
    NSLog("OFWebNavController load error: %@", error->description());
    hideLoadingIndicator();
    // If the first page fails there is nothing to go back to, so the stack closes itself when it
    // is set to dismiss at its root. With two or more screens the player can still go back.
    if (viewControllers().size() < 2 && dismissOnPopToRoot_) actionDismissNavController();
}
