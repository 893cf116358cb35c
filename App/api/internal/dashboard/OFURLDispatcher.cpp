/*
 * Turns action URLs of the client's own scheme into calls on this object. The path gives the
 * action name and the query gives a parameter dictionary; the name is looked up in actionMap_ and
 * the mapped invocation receives the dictionary. The built-in actions come back to the perform
 * methods here, so init has to fill the map before a dispatch. Browser addresses are checked
 * before the invocation runs and again in the handler. A dashboard page requested before the
 * user's approval waits in launchAfterApprovalParams_ until the prompt is answered.
 */
#include "OFURLDispatcher.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"
#include "Foundation/NSURL.h"
#include "OFControllerLoaderObjC.h"
#include "OFDashboardScreens.h"
#include "OFInvocation.h"
#include "OFJsonCoder.h"
#include "OFLogging.h"
#include "OFURLDispatcherObserver.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

// These names must match the strings given to sel() in init and performDashboardPageAction
// exactly, since the invocations find their methods by name.
NS_IMPLEMENT_CLASS(OFURLDispatcher, NSObject,
    cls.method("performLoginAction:", &OFURLDispatcher::performLoginAction);
    cls.method("performDashboardPageAction:", &OFURLDispatcher::performDashboardPageAction);
    cls.method("performOpenBrowserAction:", &OFURLDispatcher::performOpenBrowserAction);
    cls.method("performOpenModalBrowserAction:", &OFURLDispatcher::performOpenModalBrowserAction);
    cls.method("performOpenGamePageAction:", &OFURLDispatcher::performOpenGamePageAction);
    cls.method("approvalAccepted", &OFURLDispatcher::approvalAccepted);
    cls.method("approvalDenied", &OFURLDispatcher::approvalDenied);)

namespace {
// Compared with the lowered scheme of a URL, so it must itself stay in lower case.
const char* const kScheme = "vuzovedev";

// Handlers receive a bare NSObject. Null or an object of another class becomes nullptr, which they
// then treat as missing parameters.
NSDictionary* asDictionary(NSObject* object) {
    return object && object->isKindOfClass(NSDictionary::staticClass()) ? static_cast<NSDictionary*>(object) : nullptr;
}

// The "url" parameter of a browser action, decoded; "" when absent or not a string.
bool decodedURLParam(NSDictionary* params, std::string& decoded) {
    // On false, decoded is left untouched, so a missing url differs from an empty one. The value
    // was already decoded once by optionsForAction: %2525 in the query becomes %25 there and %
    // here.
    if (!params || !params->stringObjectForKey("url")) return false;
    decoded = NSStr::percentDecode(params->stringForKey("url"));
    return true;
}

// Changes ASCII letters only, independent of the locale; other bytes pass through as they are.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
}  // namespace

bool OFURLDispatcher::init() {
    if (!NSObject::init()) return false;
    // The map must exist before the first mapActionToInvocation call, which uses it without a null
    // check.
    actionMap_ = NSMutableDictionary::dictionaryWithCapacity(10);
    mapActionToInvocation("login", OFInvocation::invocationForTarget(this, sel("performLoginAction:")));
    mapActionToInvocation("dashboardPage", OFInvocation::invocationForTarget(this, sel("performDashboardPageAction:")));
    mapActionToInvocation("openBrowser", OFInvocation::invocationForTarget(this, sel("performOpenBrowserAction:")));
    mapActionToInvocation("openModalBrowser",
                          OFInvocation::invocationForTarget(this, sel("performOpenModalBrowserAction:")));
    mapActionToInvocation("openGamePage", OFInvocation::invocationForTarget(this, sel("performOpenGamePageAction:")));
    return true;
}

OFURLDispatcher* OFURLDispatcher::defaultDispatcher() {
    // Kept for the life of the process; the leak checker sees it as reachable.
    static OFURLDispatcher* shared = NSRetain(NSCreate<OFURLDispatcher>());
    return shared;
}

void OFURLDispatcher::handleOwnSchemeInside(bool handle) {
    if (!handle) {
        UIApplication::setHandlerForOwnScheme(kScheme, {});
        return;
    }
    // A true answer means that the address parsed and was queued. Whether its action exists is
    // found out later, on the main run loop.
    UIApplication::setHandlerForOwnScheme(kScheme, [](const std::string& address) {
        // The lambda below copies this Ref, which keeps the URL alive until the queued work runs.
        Ref<NSURL> url = NSURL::URLWithString(address);
        if (!url) return false;
        // The dispatcher lives on the main thread.
        NSRunLoop::mainRunLoop()->perform([url] {
            // Temporary objects made during the dispatch are released when this block ends.
            NSAutoreleasePool pool;
            defaultDispatcher()->dispatchAction(url.get());
        });
        return true;
    });
}

// Mapping a name again replaces its invocation, built-in ones included. A null invocation is
// ignored and does not remove an existing mapping.
void OFURLDispatcher::mapActionToInvocation(const std::string& action, OFInvocation* invocation) {
    if (!invocation) return;
    actionMap_->setObject(invocation, action);
}

// Needs both a web scheme, in either letter case, and a host. A file: address fails on the scheme,
// and an http address without a host fails on the second test.
bool OFURLDispatcher::isOpenableWebAddress(const std::string& text) {
    NSURL* url = NSURL::URLWithString(text);
    if (!url) return false;
    const std::string scheme = lowered(url->scheme());
    return (scheme == "http" || scheme == "https") && !url->host().empty();
}

void OFURLDispatcher::dispatchAction(NSURL* actionURL, OFURLDispatcherObserver* observer) {
    if (actionURL && lowered(actionURL->scheme()) == kScheme && actionURL->path().size() >= 2) {
        // A handler may dispatch another URL before it returns. Restoring the previous one keeps
        // the outer dispatch's URL right for a later refusal.
        Ref<NSURL> previous = currentURL_;
        currentURL_ = actionURL;
        dispatchAction(actionURL->path().substr(1), optionsForAction(actionURL), observer);
        currentURL_ = previous;
        return;
    }
    if (actionURL && lowered(actionURL->scheme()) != kScheme)
        OFLog(kOFLogRankDiagnostic, "Unknown scheme launching URL %@", actionURL);
    // Reached for a null URL, a foreign scheme and a URL of our own scheme without an action; the
    // last is reported here but not logged.
    if (observer) observer->dispatcherWontDispatchAction(this, actionURL);
}

NSDictionary* OFURLDispatcher::optionsForAction(NSURL* actionURL) {
    if (!actionURL) return nullptr;
    const std::string query = actionURL->query();
    if (query.empty()) return nullptr;
    // An encoded opening brace at the very start selects JSON, and the whole query is decoded
    // before parsing. The pairs below are split first and decoded afterwards, so an encoded & or =
    // inside a value does not split it.
    if (query.rfind("%7B", 0) == 0) return asDictionary(OFJsonCoder::decodeJson(NSStr::percentDecode(query)));
    NSMutableDictionary* options = NSMutableDictionary::dictionary();
    std::size_t start = 0;
    // For "a=1&b" the pieces end at 3 and 5, and start then becomes 6, past the size, which ends
    // the loop. After a trailing & one empty piece is read and ignored.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string_view piece(query.data() + start, end - start);
        const std::size_t equals = piece.find('=');
        // A pair needs exactly one equals sign: "a=" stores an empty text, while "a" and "a=1=2"
        // are skipped. Keys are stored undecoded, and a repeated key keeps its last value.
        if (equals != std::string_view::npos && piece.find('=', equals + 1) == std::string_view::npos) {
            const std::string key(piece.substr(0, equals));
            options->setObject(NSString::stringWithString(NSStr::percentDecode(piece.substr(equals + 1))), key);
        }
        start = end + 1;
    }
    return options;
}

void OFURLDispatcher::dispatchAction(const std::string& action, NSDictionary* params,
                                     OFURLDispatcherObserver* observer) {
    // Browser actions are checked here, where the observer is still known: an
    // address the system opener should not see is refused before anything runs.
    if (action == "openBrowser" || action == "openModalBrowser") {
        std::string decoded;
        // A missing url is not refused here; it goes on to the handler, which logs it.
        if (decodedURLParam(params, decoded) && !isOpenableWebAddress(decoded)) {
            OFLog(kOFLogRankDiagnostic, "Refused to open a page that is not a web address: %@", decoded);
            if (observer) {
                // Prefers the full action URL. In a dispatch by name there may be none, so the
                // refused address is reported instead, or nullptr if it does not parse.
                NSURL* refused = currentURL_ ? currentURL_.get() : NSURL::URLWithString(decoded);
                observer->dispatcherWontDispatchAction(this, refused);
            }
            return;
        }
    }
    // The observer is told before the lookup, so it also hears of names that turn out to have no
    // mapping.
    if (observer) observer->dispatcherWillDispatchActionWithParams(this, action, params);
    NSObject* mapped = actionMap_->objectForKey(action);
    if (mapped) {
        // The cast relies on mapActionToInvocation being the one place that stores into the map.
        static_cast<OFInvocation*>(mapped)->invokeWith(params);
        return;
    }
    OFLog(kOFLogRankDiagnostic, "UNHANDLED ACTION: %@ %@", action, params);
    VuzoVedev::launchDashboard();
}

void OFURLDispatcher::launchDashboardPageWithParams(NSDictionary* params) {
    if (!params || !params->stringObjectForKey("page")) {
        OFLog(kOFLogRankDiagnostic, "Can't get property \"page\"\n%@", params);
        return;
    }
    OFControllerLoaderObjC::loader()->loadAndLaunch(params->stringForKey("page"), params);
}

// No invocations are passed to the prompt, so unlike a dashboard page, nothing is resumed here
// after the answer.
void OFURLDispatcher::performLoginAction(NSObject*) {
    if (VuzoVedev::hasUserApprovedRivor()) VuzoVedev::launchDashboard();
    else VuzoVedev::presentUserRivorApprovalModalInvocation(nullptr, nullptr);
}

void OFURLDispatcher::performDashboardPageAction(NSObject* object) {
    NSDictionary* params = asDictionary(object);
    if (VuzoVedev::hasUserApprovedRivor()) {
        launchDashboardPageWithParams(params);
        return;
    }
    // A later waiting action replaces this one's parameters.
    launchAfterApprovalParams_ = params;
    VuzoVedev::presentUserRivorApprovalModalInvocation(OFInvocation::invocationForTarget(this, sel("approvalAccepted")),
                                                       OFInvocation::invocationForTarget(this, sel("approvalDenied")));
}

void OFURLDispatcher::approvalAccepted() {
    // Taken out of the member before the launch: a second acceptance finds nothing to open, and
    // parameters stored during the launch are not wiped afterwards. The local Ref keeps the
    // dictionary alive meanwhile.
    Ref<NSDictionary> params = launchAfterApprovalParams_;
    launchAfterApprovalParams_ = nullptr;
    if (params) launchDashboardPageWithParams(params.get());
}

// Forgets the waiting page, so a later acceptance cannot open it.
void OFURLDispatcher::approvalDenied() { launchAfterApprovalParams_ = nullptr; }

void OFURLDispatcher::performOpenBrowserAction(NSObject* object) {
    NSDictionary* params = asDictionary(object);
    std::string decoded;
    if (!decodedURLParam(params, decoded)) {
        OFLog(kOFLogRankDiagnostic, "openBrowser action needs a \"url\" property: %@", params);
        return;
    }
    // isOpenableWebAddress would reject this text too; the separate test gives unparsable text its
    // own log message.
    if (!NSURL::URLWithString(decoded)) {
        OFLog(kOFLogRankDiagnostic, "Unable to make url from string: %@", decoded);
        return;
    }
    // Reached also through a remapped or direct invocation: check again.
    if (!isOpenableWebAddress(decoded)) {
        OFLog(kOFLogRankDiagnostic, "Refused to open a page that is not a web address: %@", decoded);
        return;
    }
    // The opener gets the very text that was checked. Decoding it once more after the check could
    // turn it into a different address.
    if (!UIApplication::sharedApplication()->openURL(decoded))
        OFLog(kOFLogRankDiagnostic, "Failed to launch URL %@", decoded);
}

void OFURLDispatcher::performOpenModalBrowserAction(NSObject* object) {
    NSDictionary* params = asDictionary(object);
    std::string decoded;
    if (!decodedURLParam(params, decoded)) {
        OFLog(kOFLogRankDiagnostic, "openModalBrowser action needs a \"url\" property: %@", params);
        return;
    }
    if (!isOpenableWebAddress(decoded)) {
        OFLog(kOFLogRankDiagnostic, "Refused to open a page that is not a web address: %@", decoded);
        return;
    }
    UIViewController* web = OFControllerLoaderObjC::loader()->load("CommonWebView");
    if (!web) {
        OFLog(kOFLogRankDiagnostic, "No page called \"%@\"", std::string("CommonWebView"));
        return;
    }
    NSString* address = NSString::stringWithString(decoded);
    // The page is known here only as a UIViewController, so its own methods are reached by name.
    // One it does not answer is skipped without a log.
    if (web->respondsToSelector(sel("loadUrl:"))) web->performSelector(sel("loadUrl:"), NSArg(address));
    if (web->respondsToSelector(sel("setIsDashbaordModal:"))) web->performSelector(sel("setIsDashbaordModal:"), NSArg(true));
    UINavigationController* navigation = NSMakeAutoreleased<UINavigationController>(
        [web](UINavigationController* o) { return o->initWithRootViewController(web); });
    VuzoVedev::presentRootControllerWithModal(navigation);
}

void OFURLDispatcher::performOpenGamePageAction(NSObject* object) {
    NSDictionary* params = asDictionary(object);
    if (!params || !params->stringObjectForKey("appid")) {
        OFLog(kOFLogRankDiagnostic, "OpenGamePage action needs a \"appid\" property: %@", params);
        return;
    }
    // The screens may be absent from a build, so a null result is an expected case that ends in a
    // warning.
    OFDashboardScreens* screens = OFDashboardScreens::installed();
    if (!screens) {
        OFLog(kOFLogRankDeveloperWarning, "The dashboard's screens are not linked in; no game page shown.");
        return;
    }
    screens->showGameProfile(params->stringForKey("appid"));
}
