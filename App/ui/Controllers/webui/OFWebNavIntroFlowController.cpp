/*
 * Runs the intro as a chain of web pages that steer native code through three mapped actions: two
 * record the approval and move on to another page, the third starts an account bootstrap. The
 * bootstrap reports back through one of two invocations, and success hands the page its session
 * cookie as script. A load that is let through leaves its address in loadingURL_, from which
 * webViewDidStartLoad decides whether to start a timeout; a timeout or a failed load ends in
 * showOfflinePage. Closing the flow before any choice was recorded counts as a denial. The
 * navigation bar is hidden again after a push or a pop.
 */
#include "OFWebNavIntroFlowController.h"

#include <filesystem>
#include <functional>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSURL.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "Network/NSURLRequest.h"
#include "OFContentFrameView.h"
#include "OFIntroNavigationController.h"
#include "OFInvocation.h"
#include "OFJavaScriptLiteral.h"
#include "OFLogging.h"
#include "OFSettings.h"
#include "OFURLRequestParameter.h"
#include "OFWebURLTrust.h"
#include "OFWebViewManifestService.h"
#include "UIKit/UIDevice.h"
#include "VuzoVedev.h"

// The names here must match the sel() strings used below. A trailing colon marks a method that
// takes the options dictionary; the others take no argument and are reached by an invocation or a
// delayed call.
NS_IMPLEMENT_CLASS(OFWebNavIntroFlowController, OFWebNavController,
    cls.method("actionApprove:", &OFWebNavIntroFlowController::actionApprove);
    cls.method("actionNavigateToURLWithUDID:", &OFWebNavIntroFlowController::actionNavigateToURLWithUDID);
    cls.method("actionBootstrap:", &OFWebNavIntroFlowController::actionBootstrap);
    cls.method("bootstrapSucceeded", &OFWebNavIntroFlowController::bootstrapSucceeded);
    cls.method("bootstrapFailed", &OFWebNavIntroFlowController::bootstrapFailed);
    cls.method("serverDidTimeout", &OFWebNavIntroFlowController::serverDidTimeout);
    cls.method("setNavbarVisibility", &OFWebNavIntroFlowController::setNavbarVisibility);
)

namespace {

constexpr const char* kSessionCookie = "_of_session";

// Null options, as from an action address without a query, read as "". Use hasOption where a key
// given with an empty value must differ from a missing key.
std::string option(NSDictionary* options, const std::string& key) {
    return options ? options->stringForKey(key) : std::string();
}

// A file of the "OFIntroFlow" bundle of the client's resources, or "".
std::string introFlowFile(const std::string& fileName) {
    // Either bundle may be missing, and both cases end in "". The file name carries its own
    // extension, so none is passed to pathForResource.
    NSBundle* resources = VuzoVedev::getResourceBundle();
    NSBundle* flow = resources ? NSBundle::bundleWithPath(resources->bundlePath() + "/OFIntroFlow.bundle") : nullptr;
    return flow ? flow->pathForResource(fileName, "") : std::string();
}

// An update put the page into the web-UI cache and nothing of it is on its way.
bool cacheHolds(const std::string& path) {
    // With the error_code overload a missing file or an unreadable folder gives false instead of
    // throwing. Both tests are needed: the manifest service's answer alone does not show that the
    // file is on disk.
    std::error_code error;
    return OFWebViewManifestService::isPathLoaded(path) &&
           std::filesystem::is_regular_file(OFWebViewManifestService::rootPath() + "/" + path, error);
}

bool hasOption(NSDictionary* options, const std::string& key) { return options && options->objectForKey(key); }

// On the main run loop's clock, holding the controller until then.
void afterIntroFlowDelay(OFWebNavIntroFlowController* self, double seconds,
                         std::function<void(OFWebNavIntroFlowController*)> block) {
    // The timer's block owns this reference, so a controller dismissed during the delay is still
    // alive when the block runs. The block receives the controller as its argument and need not
    // capture it.
    Ref<OFWebNavIntroFlowController> hold(self);
    NSTimer::scheduledTimerWithTimeInterval(seconds, false,
                                            [hold, block = std::move(block)](NSTimer*) { block(hold.get()); });
}

}  // namespace

OFWebNavIntroFlowController* OFWebNavIntroFlowController::controller() {
    return NSMakeAutoreleased<OFWebNavIntroFlowController>([](OFWebNavIntroFlowController* c) {
        return c->initWithTitle("OFWebNavIntroFlowController", "testing.html", true);
    });
}

bool OFWebNavIntroFlowController::initWithTitle(const std::string& title, const std::string& htmlPath,
                                                bool useContentFrame) {
    // The base sets up the stack first, as setUrl and mapAction below work on its state. The
    // address is replaced only when the cache lacks the page and the bundle has it; otherwise it
    // stays as the base left it.
    if (!OFWebNavController::initWithTitle(title, htmlPath, useContentFrame)) return false;
    // The flow runs before any update: the bundle's own page stands in for
    // one the cache does not hold.
    if (!cacheHolds(htmlPath)) {
        const std::string page = introFlowFile(htmlPath);
        if (!page.empty()) setUrl(NSURL::fileURLWithPath(page)->absoluteString());
    }
    mapAction("approve", sel("actionApprove:"));
    mapAction("navigateToURLWithUDID", sel("actionNavigateToURLWithUDID:"));
    mapAction("bootstrap", sel("actionBootstrap:"));
    return true;
}

void OFWebNavIntroFlowController::setOnApprovedInvocation(OFInvocation* invocation) { onApproved_ = invocation; }
void OFWebNavIntroFlowController::setOnDeniedInvocation(OFInvocation* invocation) { onDenied_ = invocation; }

// --- actions -------------------------------------------------------------------------

void OFWebNavIntroFlowController::actionApprove(NSDictionary* options) {
    // The approval is recorded before the branch, so it stands whether or not a page follows and a
    // later dismissal is not taken for a denial.
    VuzoVedev::setUserApprovedRivor();
    // Presence of the key decides here, not its text: "approve?url=" still goes to pushURLString
    // with "", while "approve" alone shows the offline confirmation.
    if (!hasOption(options, "url")) {
        showOfflinePage("confirm");
        return;
    }
    const std::string url = option(options, "url");
    afterIntroFlowDelay(this, kNavigateDelay, [url](OFWebNavIntroFlowController* self) { self->pushURLString(url); });
}

std::string OFWebNavIntroFlowController::addressWithDeviceIdentifier(const std::string& url) {
    NSURL* address = NSURL::URLWithString(url);
    NSURL* server = NSURL::URLWithString(OFSettings::instance()->getSetting("server-url"));
    // The device's identifier goes to the client's own server only.
    if (!address || !OFWebURLTrust::sameOrigin(address, server)) return url;
    // The parameter goes into the query, so it has to stand before any fragment. For "/p?a=1#top"
    // the head is "/p?a=1", the tail "#top" and the joint "&", giving "/p?a=1&", the parameter,
    // then "#top".
    const std::string udid =
        OFURLRequestParameter::parameterWithName("udid", UIDevice::currentDevice()->uniqueIdentifier())
            ->URLEncodedParameterString();
    const std::size_t fragment = url.find('#');
    const std::string head = url.substr(0, fragment);
    const std::string tail = fragment == std::string::npos ? std::string() : url.substr(fragment);
    // A head without "?" gets "?", one that already ends in "?" or "&" gets nothing, and any other
    // gets "&". The back() call is reached only after a "?" was found, so the head is not empty
    // there.
    const char joint = head.find('?') == std::string::npos ? '?' : (head.back() == '?' || head.back() == '&') ? '\0' : '&';
    return head + (joint ? std::string(1, joint) : std::string()) + udid + tail;
}

void OFWebNavIntroFlowController::actionNavigateToURLWithUDID(NSDictionary* options) {
    VuzoVedev::setUserApprovedRivor();
    const std::string url = option(options, "url");
    if (url.empty()) return;
    // The address is completed now and captured by value, so the delayed block does not depend on
    // the options dictionary.
    const std::string address = addressWithDeviceIdentifier(url);
    afterIntroFlowDelay(this, kNavigateDelay,
                        [address](OFWebNavIntroFlowController* self) { self->pushURLString(address); });
}

void OFWebNavIntroFlowController::actionBootstrap(NSDictionary* options) {
    const std::string userId = option(options, "user_id");
    // A missing and an empty "user_id" both mean a new account. The flag is set before the request
    // starts because bootstrapSucceeded reports it to the page.
    createdNewAccount_ = userId.empty();
    showLoadingIndicator();
    OFInvocation* success = OFInvocation::invocationForTarget(this, sel("bootstrapSucceeded"));
    OFInvocation* failure = OFInvocation::invocationForTarget(this, sel("bootstrapFailed"));
    if (createdNewAccount_)
        VuzoVedev::doBootstrapAsNewUser(success, failure);
    else
        VuzoVedev::doBootstrapAsUserId(userId, success, failure);
}

void OFWebNavIntroFlowController::bootstrapSucceeded() {
    OFLog(kOFLogRankDiagnostic, "Bootstrap Success!");
    hideLoadingIndicator();
    NSURLRequest* shown = webView() ? webView()->request() : nullptr;
    NSURL* page = shown ? NSURL::URLWithString(shown->URL()) : nullptr;
    // The last session cookie for the page, as its request would carry it;
    // "" when the store holds none.
    std::string header;
    if (page)
        for (NSObject* object : *NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(page))
            if (auto* cookie = dynamic_cast<NSHTTPCookie*>(object); cookie && cookie->name() == kSessionCookie)
                header = cookie->name() + "=" + cookie->value();
    // The page receives for example onBootstrap({ newAccount:true, cookies:"_of_session=abc" }).
    // The cookie goes through the literal quoting because its value could hold quotes or
    // backslashes that would end the string early.
    evaluate(NSFormat("onBootstrap({ newAccount:%@, cookies:%@ })", std::string(createdNewAccount_ ? "true" : "false"),
                      OFJavaScriptLiteral::quoted(header, '"')));
}

void OFWebNavIntroFlowController::bootstrapFailed() {
    OFLog(kOFLogRankDiagnostic, "Bootstrap Failure!");
    hideLoadingIndicator();
}

void OFWebNavIntroFlowController::actionDismissNavController() {
    // The denial invocation and the dismissal can drop the last outside reference to this
    // controller; the local one keeps it valid to the end of the method.
    Ref<OFWebNavIntroFlowController> hold(this);
    // Only an open question turns into a denial. After an approval this block is skipped and the
    // flow just closes.
    if (!VuzoVedev::hasUserSetRivorAccess()) {
        VuzoVedev::setUserDeniedRivor();
        if (onDenied_) onDenied_->invoke();
    }
    VuzoVedev::allowErrorScreens(true);
    VuzoVedev::dismissRootControllerOrItsModal();
}

void OFWebNavIntroFlowController::webViewCacheItemReady(const std::string& path) {
    // The bundle's page stays when the cache has none of its own.
    if (cacheHolds(path)) OFWebNavController::webViewCacheItemReady(path);
}

// --- pages ----------------------------------------------------------------------------

void OFWebNavIntroFlowController::showOfflinePage(const std::string& name) {
    // The request goes straight to the web view and not through pushURLString, which asks the
    // shown page to navigate: after a failed load there may be no page able to answer.
    if (!webView()) return;
    const std::string page = introFlowFile(name + ".html");
    if (page.empty()) {
        NSLog("The intro flow has no offline page \"%@\"", name);
        return;
    }
    webView()->loadRequest(NSURLRequest::requestWithURL(NSURL::fileURLWithPath(page)->absoluteString()));
}

void OFWebNavIntroFlowController::serverDidTimeout() {
    // Nothing cancels the timer when a page arrives, so the state is tested when it fires: a
    // finished load or a local page is left alone.
    NSURL* address = NSURL::URLWithString(loadingURL_);
    if (webView() && webView()->isLoading() && address && !address->isFileURL()) showOfflinePage("index");
}

void OFWebNavIntroFlowController::setNavbarVisibility() { setNavigationBarHidden(true, true); }

bool OFWebNavIntroFlowController::webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                                                    UIWebViewNavigationType type) {
    const bool load = OFWebNavController::webViewShouldStartLoadWithRequest(view, request, type);
    // Only a permitted request is noted. A refused one, such as a bridge call, starts no load and
    // must not replace the address that the timeout looks at.
    if (load && request) loadingURL_ = request->URL();
    return load;
}

void OFWebNavIntroFlowController::webViewDidStartLoad(UIWebView* view) {
    OFWebNavController::webViewDidStartLoad(view);
    NSURL* address = NSURL::URLWithString(loadingURL_);
    // Pages from disk get no timeout, so an offline page is not itself replaced by another.
    if (address && !address->isFileURL()) performSelectorAfterDelay(sel("serverDidTimeout"), nullptr, kServerTimeout);
}

void OFWebNavIntroFlowController::webViewDidFailLoadWithError(UIWebView*, NSError* error) {
    // A superseded load, or one the link policy stopped (a bridge call), is no failure.
    if (!error || error->code() == -999 || (error->domain() == WebKitErrorDomain && error->code() == 102)) return;
    OFLog(kOFLogRankDiagnostic, "ERROR LOADING PAGE: %@", error->description());
    // The cover is removed before the offline page is requested, so an indicator shown by an
    // earlier action does not stay over it.
    hideLoadingIndicator();
    showOfflinePage("index");
}

void OFWebNavIntroFlowController::viewDidLoad() {
    OFWebNavController::viewDidLoad();
    // The bar stays hidden: the frame takes its place as well.
    if (OFContentFrameView* frame = contentFrameView()) frame->setFrame(view()->bounds());
}

void OFWebNavIntroFlowController::viewWillAppear(bool animated) {
    OFWebNavController::viewWillAppear(animated);
    // The pages carry their own buttons: the container's frame takes the
    // whole height, or on the large screen the page runs past its bottom edge.
    if (auto* intro = dynamic_cast<OFIntroNavigationController*>(parentViewController()))
        intro->setFullscreenFrame(true, false);
}

// --- the stack ---------------------------------------------------------------------------

void OFWebNavIntroFlowController::pushViewController(UIViewController* controller, bool animated) {
    OFWebNavController::pushViewController(controller, animated);
    // Hiding comes after the base's push, so it has the last word over whatever the push did to
    // the bar.
    setNavbarVisibility();
}

UIViewController* OFWebNavIntroFlowController::popViewControllerAnimated(bool animated) {
    UIViewController* popped = OFWebNavController::popViewControllerAnimated(animated);
    setNavbarVisibility();
    return popped;
}

OFFramedNavigationControllerVisibilityFlags OFWebNavIntroFlowController::_visibilityFlagsForController(
    UIViewController* controller) {
    OFFramedNavigationControllerVisibilityFlags flags = OFWebNavController::_visibilityFlagsForController(controller);
    // Only the bar's flag is overridden; the others stay as the base class chose them for this
    // controller.
    flags.showNavBar = false;
    return flags;
}
