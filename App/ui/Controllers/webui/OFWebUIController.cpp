/*
 * Runs a web page inside a native screen and lets that page drive native code. The root page loads
 * once the manifest service reports it ready; when it finishes, the page is booted with a JSON
 * description of device, user and game, then sent to the initial path. From then on the page
 * speaks by requesting action URLs, which are refused as loads and dispatched through a
 * name-to-selector map, while native code answers by evaluating JavaScript. The flags
 * `envIsLoaded_` and `rootLoading_` decide which phase applies, so they must be reset whenever the
 * page has to load again.
 */
#include "OFWebUIController.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <fstream>
#include <iterator>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSURL.h"
#include "Network/NSURLRequest.h"
#include "OFJavaScriptLiteral.h"
#include "OFJsonCoder.h"
#include "OFLogging.h"
#include "OFSettings.h"
#include "OFUser.h"
#include "OFWebUICrashReporter.h"
#include "OFWebUILoadingView.h"
#include "OFWebViewCacheLoader.h"
#include "OFWebViewManifestService.h"
#include "OFWebURLTrust.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "VuzoVedev.h"

// Selectors are looked up by these strings, so a name given to `mapAction` has to be registered
// here as well. The reverse does not hold: `didTapBarButton:`, `setInitialPath:` and
// `leaveToScreenBelow` are registered but not mapped in `initWithRootPage`, which keeps them out
// of the actions it offers the page.
NS_IMPLEMENT_CLASS(OFWebUIController, UIViewController,
    cls.method("actionBatch:", &OFWebUIController::actionBatch);
    cls.method("actionLog:", &OFWebUIController::actionLog);
    cls.method("actionShowLoader:", &OFWebUIController::actionShowLoader);
    cls.method("actionHideLoader:", &OFWebUIController::actionHideLoader);
    cls.method("actionStartLoading:", &OFWebUIController::actionStartLoading);
    cls.method("actionContentLoaded:", &OFWebUIController::actionContentLoaded);
    cls.method("actionBack:", &OFWebUIController::actionBack);
    cls.method("actionAddBarButton:", &OFWebUIController::actionAddBarButton);
    cls.method("actionAlert:", &OFWebUIController::actionAlert);
    cls.method("actionConfirm:", &OFWebUIController::actionConfirm);
    cls.method("actionChoose:", &OFWebUIController::actionChoose);
    cls.method("actionDismiss:", &OFWebUIController::actionDismiss);
    cls.method("actionReload:", &OFWebUIController::actionReload);
    cls.method("actionApiRequest:", &OFWebUIController::actionApiRequest);
    cls.method("actionWriteSetting:", &OFWebUIController::actionWriteSetting);
    cls.method("actionReadSetting:", &OFWebUIController::actionReadSetting);
    cls.method("didTapBarButton:", &OFWebUIController::didTapBarButton);
    cls.method("setInitialPath:", &OFWebUIController::setInitialPath);
    cls.method("leaveToScreenBelow", &OFWebUIController::leaveToScreenBelow);
)

namespace {

// Text made only of blanks gives an empty string. Otherwise the length runs from the first to the
// last non-blank: for two spaces, `{a}` and one space, start is 2 and the last non-blank is 4, so
// 4 - 2 + 1 = 3 characters remain.
std::string trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t start = text.find_first_not_of(blanks);
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

// Flattens nested values depth first into bracketed names: `{"user": {"ids": [1, 2]}}` yields
// `user[ids][]=1` and `user[ids][]=2`. An empty dictionary or array adds nothing at all, whereas a
// null value fails both casts and is written as `name=`.
void appendQuery(std::vector<std::string>& parts, const std::string& name, NSObject* value) {
    if (auto* dictionary = dynamic_cast<NSDictionary*>(value)) {
        for (const auto& [key, inner] : *dictionary) appendQuery(parts, NSFormat("%@[%@]", name, key), inner);
    } else if (auto* array = dynamic_cast<NSArray*>(value)) {
        for (NSObject* element : *array) appendQuery(parts, NSFormat("%@[]", name), element);
    } else {
        parts.push_back(NSFormat("%@=%@", name, value ? value->description() : std::string()));
    }
}

}  // namespace

// --- construction ------------------------------------------------------------------

bool OFWebUIController::initWithPath(const std::string& path) { return initWithRootPage("index.html", path); }

// Differs from `initWithPath` only in the root page; the boot sequence and the action map are the
// same.
bool OFWebUIController::initForSpecWithPath(const std::string& path) { return initWithRootPage("spec.html", path); }

// Only records what to load and which actions exist; no view or web view is made until
// `viewDidLoad`. `initialPath_` is kept until the page has booted, because `OF.push` needs the
// page's own script to be running.
bool OFWebUIController::initWithRootPage(const std::string& rootPage, const std::string& path) {
    if (!initWithNibName("", nullptr)) return false;
    rootPage_ = rootPage;
    initialPath_ = path;
    // Starting from an empty map means a repeated init cannot keep entries from an earlier one.
    // The names that follow are also what `actions()` reports to the page.
    actionMap_.clear();
    mapAction("batch", sel("actionBatch:"));
    mapAction("log", sel("actionLog:"));
    mapAction("startLoading", sel("actionStartLoading:"));
    mapAction("contentLoaded", sel("actionContentLoaded:"));
    mapAction("back", sel("actionBack:"));
    mapAction("showLoader", sel("actionShowLoader:"));
    mapAction("hideLoader", sel("actionHideLoader:"));
    mapAction("addBarButton", sel("actionAddBarButton:"));
    mapAction("alert", sel("actionAlert:"));
    mapAction("confirm", sel("actionConfirm:"));
    mapAction("choose", sel("actionChoose:"));
    mapAction("dismiss", sel("actionDismiss:"));
    mapAction("reload", sel("actionReload:"));
    mapAction("apiRequest", sel("actionApiRequest:"));
    mapAction("writeSetting", sel("actionWriteSetting:"));
    mapAction("readSetting", sel("actionReadSetting:"));
    return true;
}

OFWebUIController::~OFWebUIController() { releaseViews(); }

// Shared by the destructor and `viewDidUnload`, so it has to cope with views that were never made
// or are already gone.
void OFWebUIController::releaseViews() {
    if (webView_) {
        webView_->stopLoading();
        // The delegate is cleared before the reference is dropped: if something else still holds
        // the web view, it must not call back into a controller that may be being destroyed.
        webView_->setDelegate(nullptr);
    }
    webView_ = nullptr;
    navBar_ = nullptr;
    navBarBackground_ = nullptr;
    transitionImage_ = nullptr;
    destinationImage_ = nullptr;
    loadingView_ = nullptr;
    // The timer is invalidated before it is let go, since a run loop keeps a scheduled timer alive
    // and would still fire it.
    if (outgoingEnd_) outgoingEnd_->invalidate();
    outgoingEnd_ = nullptr;
    if (outgoing_) outgoing_->removeFromSuperview();
    outgoing_ = nullptr;
}

// Mapping a name again replaces its selector in place, so each name occurs once and keeps its
// position. Mapping `alert` twice leaves one entry with the second selector, and `dispatchAction`
// can stop at the first match.
void OFWebUIController::mapAction(const std::string& name, SEL selector) {
    for (auto& entry : actionMap_)
        if (entry.first == name) {
            entry.second = selector;
            return;
        }
    actionMap_.emplace_back(name, selector);
}

// The names go to the page in `environmentData`, in the order they were first mapped.
std::vector<std::string> OFWebUIController::actions() const {
    std::vector<std::string> names;
    for (const auto& entry : actionMap_) names.push_back(entry.first);
    return names;
}

// --- view ---------------------------------------------------------------------------

void OFWebUIController::loadView() {
    setView(NSMakeAutoreleased<UIView>(
        [](UIView* v) { return v->initWithFrame(UIScreen::mainScreen()->applicationFrame()); }));
}

// Builds the subviews from back to front: bar, web view, two image views, loading view. The order
// of the calls sets what covers what, so the loading view ends up above the page.
void OFWebUIController::viewDidLoad() {
    UIViewController::viewDidLoad();
    UIView* root = view();
    const float w = root->frame().size.width, h = root->frame().size.height;
    root->setBackgroundColor(UIColor::colorWithWhite(0.8f, 1.0f));

    navBar_ = Ref<UINavigationBar>::adopt(
        NSMake<UINavigationBar>([&](UINavigationBar* b) { return b->initWithFrame(CGRectMake(0, 0, w, kBarHeight)); }));
    navBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    navBar_->setDelegate(this);
    root->addSubview(navBar_);
    if (UIImage* background = navBarBackgroundImage()) {
        auto* image = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(background); });
        image->setFrame(navBar_->bounds());
        image->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // The image must not take touches meant for the bar's buttons; sending it to the back also
        // keeps it behind the bar's items.
        image->setUserInteractionEnabled(false);
        navBar_->addSubview(image);
        navBar_->sendSubviewToBack(image);
        navBarBackground_ = image;
    }

    // The page takes what the bar leaves. If the bar were 44 high in a 320 by 460 view, the page
    // would start at y 44 and be 416 high.
    const CGRect pageFrame = CGRectMake(0, kBarHeight, w, h - kBarHeight);
    webView_ = Ref<UIWebView>::adopt(NSMake<UIWebView>([&](UIWebView* v) { return v->initWithFrame(pageFrame); }));
    // Fully transparent at first, so a blank or half-built page is not seen while it loads.
    webView_->setAlpha(0);
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    webView_->setDataDetectorTypes(0);
    webView_->setDelegate(this);
    webView_->setBackgroundColor(UIColor::clearColor());
    webView_->setOpaque(false);
    root->addSubview(webView_);

    // Both image views share the page's frame and start hidden, lying over the web view but below
    // the loading view.
    for (Ref<UIImageView>* image : {&transitionImage_, &destinationImage_}) {
        *image = Ref<UIImageView>::adopt(NSMake<UIImageView>([&](UIImageView* v) { return v->initWithFrame(pageFrame); }));
        (*image)->setHidden(true);
        root->addSubview(*image);
    }
    // Has to follow the creation of the web view, whose frame `createLoadingView` copies.
    loadingView_ = createLoadingView();
    if (loadingView_) root->addSubview(loadingView_);

    // Comes last because a report for the root page leads to `_loadEnvironment`, which does
    // nothing without a web view.
    OFWebViewManifestService::trackPath(rootPage_, this);
}

// True only when this controller sits in a navigation stack above its first screen. As the first
// controller, or outside a stack, it leaves the stack's bar alone.
bool OFWebUIController::standsInForStackBar() const {
    UINavigationController* stack = navigationController();
    return stack && !stack->viewControllers().empty() && stack->viewControllers().front() != this;
}

// Above another screen, this controller's bar takes over from the stack's: it copies style and
// tint, hides the stack's bar and offers a button back. `viewWillDisappear` undoes the hiding
// under the same condition, so the two tests have to stay alike.
void OFWebUIController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (!standsInForStackBar() || !navBar_) return;
    UINavigationController* stack = navigationController();
    UINavigationBar* theirs = stack->navigationBar();
    navBar_->setBarStyle(theirs->barStyle());
    navBar_->setTintColor(theirs->tintColor());
    // The stack's bar background (its image behind the items) when this bar has none of its own.
    if (!navBarBackground_)
        for (UIView* sub : theirs->subviews())
            if (auto* image = dynamic_cast<UIImageView*>(sub); image && image->image()) {
                // A new image view is made from the same image, since a view has one superview and
                // moving the original would strip the stack's bar. Storing it in
                // `navBarBackground_` stops later appearances from stacking up further copies.
                auto* copy = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(image->image()); });
                copy->setFrame(navBar_->bounds());
                copy->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
                copy->setUserInteractionEnabled(false);
                navBar_->addSubview(copy);
                navBar_->sendSubviewToBack(copy);
                navBarBackground_ = copy;
                break;
            }
    stack->setNavigationBarHidden(true, false);
    offerWayOut();
}

// Restores the stack's bar for the screen that comes next, which may rely on it.
void OFWebUIController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (UINavigationController* stack = navigationController(); stack && standsInForStackBar())
        stack->setNavigationBarHidden(false, false);
}

// Hiding the stack's bar also hides its back button, so a replacement goes on the first item. A
// left button already there is kept, and with no items there is nothing to attach one to.
void OFWebUIController::offerWayOut() {
    if (!navBar_ || !standsInForStackBar()) return;
    std::vector<UINavigationItem*> items = navBar_->items();
    if (items.empty() || items.front()->leftBarButtonItem()) return;
    items.front()->setLeftBarButtonItem(
        UIBarButtonItem::titled("Back", UIBarButtonItemStyleBordered, this, sel("leaveToScreenBelow")));
}

// Checks the stack again at the time of the tap, because it may have changed since the button was
// made.
void OFWebUIController::leaveToScreenBelow() {
    if (UINavigationController* stack = navigationController(); stack && standsInForStackBar())
        stack->popViewControllerAnimated(true);
}

// Without a web view the frame falls back to zero size, so call this once the web view exists.
OFWebUILoadingView* OFWebUIController::createLoadingView() {
    const CGRect frame = webView_ ? webView_->frame() : CGRectZero;
    return NSMakeAutoreleased<OFWebUILoadingView>([&](OFWebUILoadingView* v) { return v->initWithFrame(frame); });
}

// Clearing the flags matters as much as dropping the views: with either `rootLoading_` or
// `envIsLoaded_` left set, the next `viewDidLoad` would get a new web view, but
// `webViewCacheItemReady` would refuse to load the page into it.
void OFWebUIController::viewDidUnload() {
    UIViewController::viewDidUnload();
    releaseViews();
    envIsLoaded_ = false;
    rootLoading_ = false;
    backTriggeredFromCode_ = false;
}

// The superclass handler runs only when unloading is allowed; otherwise the page and its state
// stay in place.
void OFWebUIController::didReceiveMemoryWarning() {
    if (shouldUnloadViewOnMemoryWarning()) UIViewController::didReceiveMemoryWarning();
}

// Tells the page the coming orientation, using the same mapping as `environmentData`: 1 and 2 are
// portrait, any other value is landscape.
void OFWebUIController::willRotateToInterfaceOrientation(int orientation, double) {
    executeJavascript(NSFormat("OF.setOrientation('%@')",
                               std::string(orientation == 1 || orientation == 2 ? "portrait" : "landscape")));
}

// --- boot ---------------------------------------------------------------------------

void OFWebUIController::_loadEnvironment() {
    if (!webView_) return;
    // Set before the request, so a second report of the root page during the load is ignored.
    rootLoading_ = true;
    const std::string page = OFWebViewManifestService::rootPath() + "/" + rootPage_;
    webView_->loadRequest(NSURLRequest::requestWithURL(NSURL::fileURLWithPath(page)->absoluteString()));
}

// Needed before the root page can load again, as `webViewCacheItemReady` ignores it while either
// flag is set.
void OFWebUIController::resetBoot() {
    envIsLoaded_ = false;
    rootLoading_ = false;
}

// Handles two kinds of report. The root page starts the boot; any other path is read from the
// manifest's root folder and handed to the running page as an object.
void OFWebUIController::webViewCacheItemReady(const std::string& path) {
    if (path == rootPage_) {
        // Told again while the page loads or runs: a reload would leave it blank.
        if (!isViewLoaded() || rootLoading_ || envIsLoaded_) return;
        _loadEnvironment();
        return;
    }
    std::ifstream in(OFWebViewManifestService::rootPath() + "/" + path, std::ios::binary);
    // A file that cannot be opened counts as empty text, which `jsonObjectText` rejects, so absent
    // and malformed templates end in the same alert.
    const std::string text = in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "";
    const std::string object = jsonObjectText(text);
    if (!object.empty())
        executeJavascript(NSFormat("OF.push.ready(%@)", object));
    else
        executeJavascript(NSFormat("alert(%@)", OFJavaScriptLiteral::quoted("Missing or invalid template! " + path)));
}

// Accepts a dotted name such as `OF.api.done1` and rejects `done(1)`, `1done`, `.done`, `done.`
// and the empty string. The characters are read as unsigned because `std::isalnum` is undefined
// for negative values other than EOF.
bool OFWebUIController::isCallbackName(const std::string& name) {
    if (name.empty() || name.front() == '.' || name.back() == '.') return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '$' && c != '.') return false;
    return !std::isdigit(static_cast<unsigned char>(name.front()));
}

// Returns the JSON object in the text, or an empty string for anything else: `[1]` fails the brace
// test, and braces around invalid JSON fail the decoding. The result is the encoder's output and
// not the original text, because the caller places it in a script unquoted.
std::string OFWebUIController::jsonObjectText(const std::string& text) {
    const std::string trimmed = trim(text);
    if (trimmed.empty() || trimmed.front() != '{' || trimmed.back() != '}') return "";
    NSObject* decoded = OFJsonCoder::decodeJson(trimmed);
    if (!dynamic_cast<NSDictionary*>(decoded)) return "";
    std::string encoded = OFJsonCoder::encodeObject(decoded);
    // Only what reads back as an object goes to the page.
    if (encoded.empty() || encoded.front() != '{' || !dynamic_cast<NSDictionary*>(OFJsonCoder::decodeJson(encoded)))
        return "";
    return encoded;
}

// Boots the page once per load of the environment; later finish calls, such as those from frames,
// return at the first test.
void OFWebUIController::webViewDidFinishLoad(UIWebView*) {
    if (envIsLoaded_) return;
    // Set before any script runs, so that requests made by the page from `clientBoot` onwards are
    // treated as actions and not as ordinary loads.
    envIsLoaded_ = true;
    rootLoading_ = false;
    const std::string environment = OFJsonCoder::encodeObject(environmentData());
    const std::string answer = executeJavascript(NSFormat("OF.init.clientBoot(%@);", environment));
    // Script results arrive as text, hence the comparison with a string. An empty answer, as from
    // a script error, also counts as a failed boot.
    if (answer == "true") {
        executeJavascript(NSFormat("OF.push(%@);", OFJavaScriptLiteral::quoted(initialPath_)));
        return;
    }
    OFLog(kOFLogRankDeveloperWarning, "The web UI did not boot (answered \"%@\")", answer);
    // `envIsLoaded_` stays true while the reporter works, so a new report of the root page does
    // not restart the load early. `crashReporterFinished` clears it.
    crashReporter_ = Ref<OFWebUICrashReporter>::adopt(
        NSMake<OFWebUICrashReporter>([&](OFWebUICrashReporter* r) { return r->initWithDelegate(this); }));
}

// Retries the boot after a failed one. The reset has to come first, or the call that follows would
// see `envIsLoaded_` still set and return without loading.
void OFWebUIController::crashReporterFinished() {
    resetBoot();
    webViewCacheItemReady(rootPage_);
    // The reporter is still on its way out of the call that told us.
    if (crashReporter_) crashReporter_->retain()->autorelease();
    crashReporter_ = nullptr;
}

void OFWebUIController::webViewDidFailLoadWithError(UIWebView*, NSError* error) {
    // These cases raise no alert: a null error, code -999 in any domain, and code 102 in WebKit's
    // domain. Code 102 from another domain is still shown.
    if (!error || error->code() == -999 || (error->domain() == WebKitErrorDomain && error->code() == 102)) return;
    UIAlertView::alertWithTitle("Failed to load",
                                "Sorry, but we had a problem displaying this screen.  Please try again soon.", nullptr,
                                "OK", {})
        ->show();
    OFLog(kOFLogRankDiagnostic, "OFWebUIController load error: %@", error->description());
}

// --- environment ---------------------------------------------------------------------

NSDictionary* OFWebUIController::environmentData() {
    NSMutableDictionary* env = NSMutableDictionary::dictionary();
    const int orientation = VuzoVedev::getDashboardOrientation();
    env->setObject(NSString::stringWithString(orientation == 1 || orientation == 2 ? "portrait" : "landscape"),
                   "orientation");
    env->setObject(NSString::stringWithString(OFWebViewCacheLoader::dpiName()), "dpi");
    // Without a server the page can reach nothing: it is told no more.
    const std::string server = OFSettings::instance()->getSetting("server-url");
    if (server.empty()) return env;
    env->setObject(NSString::stringWithString(server), "serverUrl");
    env->setObject(NSString::stringWithString("ios"), "platform");
    env->setObject(NSNumber::numberWithBool(false), "hasNativeInterface");
    const std::string locale = NSLocale::currentLocale()->localeIdentifier();
    if (!locale.empty()) env->setObject(NSString::stringWithString(locale), "locale");
    NSMutableArray* names = NSMutableArray::array();
    for (const std::string& name : actions()) names->addObject(NSString::stringWithString(name));
    env->setObject(names, "actions");
    env->setObject(currentDeviceData(), "device");
    // A value that is missing leaves out its own key only.
    if (NSDictionary* user = currentUserData()) env->setObject(user, "user");
    env->setObject(currentGameData(), "game");
    NSMutableDictionary* supports = NSMutableDictionary::dictionary();
    supports->setObject(NSNumber::numberWithBool(true), "actionJSON");
    env->setObject(supports, "supports");
    return env;
}

NSDictionary* OFWebUIController::currentDeviceData() {
    UIDevice* device = UIDevice::currentDevice();
    NSMutableDictionary* data = NSMutableDictionary::dictionary();
    data->setObject(NSString::stringWithString(device->uniqueIdentifier()), "identifier");
    data->setObject(NSString::stringWithString(device->model()), "hardware");
    data->setObject(NSString::stringWithString(NSFormat("%@ %@", device->systemName(), device->systemVersion())), "os");
    return data;
}

// Returns null when nobody is logged in, and the caller then leaves out the `user` key instead of
// sending an empty user.
NSDictionary* OFWebUIController::currentUserData() {
    OFUser* user = VuzoVedev::localUser();
    // The client stands for "no player" by its invalid user, id "0".
    if (!user || user->resourceId().empty() || user->resourceId() == "0") return nullptr;
    NSMutableDictionary* data = NSMutableDictionary::dictionary();
    data->setObject(NSString::stringWithString(user->name()), "name");
    data->setObject(NSString::stringWithString(user->resourceId()), "id");
    NSMutableDictionary* networks = NSMutableDictionary::dictionary();
    networks->setObject(NSNumber::numberWithBool(VuzoVedev::loggedInUserHasFbconnectCredential()), "facebook");
    networks->setObject(NSNumber::numberWithBool(VuzoVedev::loggedInUserHasTwitterCredential()), "twitter");
    data->setObject(networks, "socialNetworks");
    data->setObject(NSNumber::numberWithBool(VuzoVedev::loggedInUserHasHttpBasicCredential()), "unsecured");
    return data;
}

NSDictionary* OFWebUIController::currentGameData() {
    NSMutableDictionary* data = NSMutableDictionary::dictionary();
    data->setObject(NSString::stringWithString(VuzoVedev::applicationDisplayName()), "name");
    data->setObject(NSString::stringWithString(VuzoVedev::clientApplicationId()), "id");
    data->setObject(NSString::stringWithString(OFSettings::instance()->clientBundleVersion()), "version");
    return data;
}

// --- link policy and dispatch ------------------------------------------------------------

bool OFWebUIController::isTrustedDocument(const std::string& address) {
    NSURL* document = NSURL::URLWithString(address);
    if (!document) return false;
    if (document->isFileURL())
        return OFWebURLTrust::fileUnder(document->path(), OFWebViewManifestService::rootPath()) ||
               OFWebURLTrust::fileUnder(document->path(), NSBundle::mainBundle()->resourcePath());
    return isServerAddress(document);
}

// Reads the server setting on each call, so a changed setting takes effect at once.
bool OFWebUIController::isServerAddress(NSURL* url) {
    return OFWebURLTrust::sameOrigin(url, NSURL::URLWithString(OFSettings::instance()->getSetting("server-url")));
}

// The order of the tests matters. Blank pages and the server's analytics load at any time, and
// before boot everything loads, including the root page itself. After boot no other request
// navigates: an action is dispatched and still answered with false, since its URL is a message and
// not a page, while any other address is simply refused.
bool OFWebUIController::webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                                          UIWebViewNavigationType) {
    const std::string text = request ? request->URL() : std::string();
    if (text == "about:blank") return true;
    NSURL* url = NSURL::URLWithString(text);
    // The page's analytics come from the server alone: any other host can
    // put "webui/analytics" in a path of its own.
    if (url && url->path().find("webui/analytics") != std::string::npos && isServerAddress(url)) return true;
    if (!envIsLoaded_) return true;
    url = actionURL(text);
    if (!url) return false;
    // Asks about the document making the request, not the requested URL, because a frame with
    // foreign content could also build a well-formed action URL.
    if (!isTrustedDocument(OFWebURLTrust::mainDocumentAsking(view, request))) {
        NSLog("Refused a web UI action that is not the main page's own, of the client or the server: %@", text);
        return false;
    }
    dispatchAction(url);
    return false;
}

// Runs the requested action, then empties the page's own queue by pulling one URL at a time until
// the answer is empty. If an action unloads the view, `executeJavascript` returns an empty string
// and the loop ends there as well.
void OFWebUIController::dispatchAction(NSURL* url) {
    // An action may dismiss this controller.
    Ref<OFWebUIController> hold(this);
    dispatchAction(actionName(url), optionsForAction(url));
    for (int pulled = 0;; ++pulled) {
        const std::string next = executeJavascript("OF.action.sendController.pull()");
        if (next.empty()) return;
        // Bounds the loop against a page that keeps queueing. With a limit of 2, two pulled
        // entries are handled, and a third is pulled, then dropped. Entries that are no action
        // count too, since `continue` still advances `pulled`.
        if (pulled >= kMaxQueuedActions) {
            NSLog("The web UI queued more than %d actions at once; the rest are dropped", kMaxQueuedActions);
            return;
        }
        OFLog(kOFLogRankDiagnostic, "Post Dispatch requests: %@", next);
        NSURL* queued = actionURL(next);
        if (!queued) {
            NSLog("Ignored a queued web UI request that is no action: %@", next);
            continue;
        }
        dispatchAction(actionName(queued), optionsForAction(queued));
    }
}

// Returns the parsed URL only for the client's own scheme with the host `action`, else null. Both
// are compared in lower case, as schemes and hosts ignore case.
NSURL* OFWebUIController::actionURL(const std::string& text) {
    NSURL* url = NSURL::URLWithString(text);
    if (!url || OFWebURLTrust::lowercase(url->scheme()) != OFWebURLTrust::kOwnScheme ||
        OFWebURLTrust::lowercase(url->host()) != "action")
        return nullptr;
    return url;
}

// Drops the leading slash: the path `/showLoader` becomes `showLoader`. An empty path gives an
// empty name.
std::string OFWebUIController::actionName(NSURL* url) {
    const std::string path = url ? url->path() : std::string();
    return path.empty() ? std::string() : path.substr(1);
}

// Both single and batched actions end here. An unknown name is logged and otherwise ignored, so a
// page asking for an action this client lacks does no harm to the rest of a batch.
void OFWebUIController::dispatchAction(const std::string& name, NSObject* options) {
    // `actionLog` writes its own line, so announcing it here would log each message twice.
    if (name != "log")
        OFLog(kOFLogRankDiagnostic, "ACTION: %@ %@", name, options ? options->description() : std::string("(null)"));
    for (const auto& [mapped, action] : actionMap_) {
        if (mapped != name) continue;
        // Options are passed only to selectors that take an argument, so a subclass may map a
        // method without parameters.
        if (action->argumentCount() >= 1)
            performSelector(action, NSArg(options));
        else
            performSelector(action);
        return;
    }
    OFLog(kOFLogRankDiagnostic, "UNHANDLED ACTION: %@ %@", name, options ? options->description() : std::string("(null)"));
}

// The whole query is one percent-encoded JSON value, not name and value pairs: `%7B%22a%22%3A1%7D`
// becomes `{"a":1}`. Without a query the action receives null, which handlers have to accept.
NSObject* OFWebUIController::optionsForAction(NSURL* url) {
    if (!url || url->query().empty()) return nullptr;
    return OFJsonCoder::decodeJson(unescapeUrlEncoding(url->query()));
}

// Runs the listed actions in order through `dispatchAction`. Options without an `actions` array do
// nothing.
void OFWebUIController::actionBatch(NSObject* options) {
    auto* dictionary = dynamic_cast<NSDictionary*>(options);
    auto* list = dictionary ? dynamic_cast<NSArray*>(dictionary->objectForKey("actions")) : nullptr;
    if (!list) return;
    OFLog(kOFLogRankDiagnostic, "========================================\nACTION BATCH: %d actions",
          static_cast<int>(list->count()));
    for (const auto& [name, actionOptions] : batchActions(options)) dispatchAction(name, actionOptions);
}

// Turns the list into name and options pairs, keeping its order. Elements that are not
// dictionaries are skipped, so the result can be shorter than the count logged by `actionBatch`.
std::vector<std::pair<std::string, NSObject*>> OFWebUIController::batchActions(NSObject* options) {
    std::vector<std::pair<std::string, NSObject*>> found;
    auto* dictionary = dynamic_cast<NSDictionary*>(options);
    auto* list = dictionary ? dynamic_cast<NSArray*>(dictionary->objectForKey("actions")) : nullptr;
    if (!list) return found;
    for (NSObject* element : *list)
        if (auto* action = dynamic_cast<NSDictionary*>(element))
            found.emplace_back(action->stringForKey("name"), action->objectForKey("options"));
    return found;
}

void OFWebUIController::actionLog(NSObject* options) {
    auto* dictionary = dynamic_cast<NSDictionary*>(options);
    OFLog(kOFLogRankDiagnostic, "WEBLOG: %@", dictionary ? dictionary->stringForKey("message") : std::string());
}

// Returns the script's result as text. Without a web view it returns an empty string, which
// callers cannot tell apart from a script that returned nothing.
std::string OFWebUIController::executeJavascript(const std::string& script) {
    if (!webView_) return "";
    // The web view waits in real time, whatever the screens' clock says.
    const auto started = std::chrono::steady_clock::now();
    std::string answer = webView_->stringByEvaluatingJavaScriptFromString(script);
    // Many scripts rightly return nothing, so an empty answer alone is no sign of trouble. It is
    // logged only if the full wait has passed: with a wait of 10 seconds, an empty answer after
    // 0.1 stays silent.
    if (answer.empty() &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= UIWebView::scriptAnswerWait())
        NSLog("The web UI did not answer in time: %@", script);
    return answer;
}

// Clears the bar's items along with the pages, so no title or button of the old flow remains. The
// path is quoted as a JavaScript literal because it becomes part of a script.
void OFWebUIController::replaceFlow(const std::string& path) {
    if (navBar_) navBar_->setItems({}, false);
    executeJavascript(NSFormat("OF.pages.replace(%@);", OFJavaScriptLiteral::quoted(path)));
}

// --- query strings and escapes -----------------------------------------------------------

std::string OFWebUIController::queryStringForOptions(NSDictionary* options) {
    std::vector<std::string> parts;
    if (options)
        for (const auto& [key, value] : *options) appendQuery(parts, key, value);
    std::string query;
    for (const std::string& part : parts) query += (query.empty() ? "" : "&") + part;
    return query;
}

// Works byte by byte, keeping letters, digits and `-_.~`. A space (0x20) becomes `%20`, and a
// two-byte UTF-8 character becomes two escapes.
std::string OFWebUIController::escapeUrlEncoding(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Must be unsigned: a negative char would make `c >> 4` a negative index into the digit table.
    // For 0xC3 the indexes are 12 and 3, giving `%C3`.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Reverses `escapeUrlEncoding` and accepts hex digits of either case. A plus sign is left as it
// is, not turned into a space.
std::string OFWebUIController::unescapeUrlEncoding(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two valid hex digits after the percent sign; otherwise the sign is
        // copied literally, so `100%` and `%zz` come through unchanged. The length test comes
        // first to keep the lookahead inside the string.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            // For `%4A` this gives 4 * 16 + 10 = 74, the letter J. The index then skips the two
            // digits, and the loop's own step passes the percent sign.
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
