/*
 * Issues the requests of every service and turns the replies into resources. The four verb methods
 * funnel into _performAction, which checks the path, tells the observer, finds a provider and
 * queues the request with this service's own two handlers. The success handler parses the body
 * against the map filled in init and passes a series to the caller; a reply it cannot read goes to
 * the caller's failure instead. The provider override and the observer are shared by all services
 * in the process.
 */
#include "OFService.h"

#include <cstdlib>
#include <mutex>

#include "Foundation/NSData.h"
#include "Foundation/Ref.h"
#include "Network/NSHTTPURLResponse.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFNotification.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFPaginatedSeries.h"
#include "OFProvider.h"
#include "OFXmlElement.h"

// Registers the two handlers under the selector strings that _performAction looks up; a string
// changed in one place must be changed in the other.
NS_IMPLEMENT_CLASS(OFService, NSObject, cls.method("_onActionSucceeded:nextInvocation:", &OFService::_onActionSucceeded);
                   cls.method("_onActionFailed:nextInvocation:", &OFService::_onActionFailed);)

// The caller's two invocations, carried to the success handler so that a
// reply that cannot be read still reaches the failure.
class OFServiceActionCallbacks : public NSObject {
    NS_CLASS(OFServiceActionCallbacks, NSObject)
public:
    // Strong references, so both invocations last as long as this object. Either may be null when
    // the caller passed none.
    Ref<OFInvocation> success, failure;
};
NS_IMPLEMENT_CLASS(OFServiceActionCallbacks, NSObject)

namespace {
// Being noreturn, it lets the base methods that promise a handle end without a return statement.
[[noreturn]] void forgot(const NSObject* self, const char* selector) {
    NSAssert(false, "Controller '%s' forgot to override '%s'", self->className().c_str(), selector);
    std::abort();  // unreachable: the assertion raises
}
}  // namespace

// Filling the map is a virtual call, which reaches the subclass because init runs on a finished
// object rather than inside a constructor. A subclass without the override asserts here, as its
// instance is made.
bool OFService::init() {
    OFResourceMap map;
    map.reserve(10);
    populateKnownResourceMap(map);
    mKnownResources = std::move(map);
    return true;
}

void OFService::registerPolledResources(OFPoller*) {}

void OFService::populateKnownResourceMap(OFResourceMap&) { forgot(this, "populateKnownResourceMap:"); }

OFRequestHandle* OFService::getIndexOnSuccessInvocation(OFInvocation*, OFInvocation*) {
    forgot(this, "getIndexOnSuccessInvocation:onFailureInvocation:");
}

void OFService::getShowWithId(const std::string&, OFInvocation*, OFInvocation*) {
    forgot(this, "getShowWithId:onSuccessInvocation:onFailureInvocation:");
}

// Has to run before the slot's own release: a count of 1 stays quiet, 2 means one outside holder.
// It only logs, so a service still held lives on after its slot is cleared.
void OFService::reportOutstandingReferences(const NSObject* service) {
    // The slot holds one reference; anything above it is someone else's.
    if (service->retainCount() >= 2)
        OFLog(kOFLogRankDiagnostic, "%s has outstanding references during shutdown!", service->className().c_str());
}

namespace {
// Not retained: whoever sets a provider keeps it alive until it is replaced. Setting nullptr
// brings back the shared one.
std::atomic<OFProvider*> gActionProvider{nullptr};
}

void OFService::setProviderForActions(OFProvider* provider) { gActionProvider = provider; }

OFProvider* OFService::providerForActions() {
    OFProvider* provider = gActionProvider.load();
    return provider ? provider : OFProvider::sharedProvider();
}

namespace {
// A path built from an id that was never known ("topics//discussions.xml",
// "users/.xml") names no resource: the server can only refuse it.
bool serviceActionPathLacksAnId(const std::string& path) {
    // The query is cut off first so that a "//" inside a parameter does not count. For
    // "users/.xml?a=1" the rest is "users/.xml", whose last slash is followed by '.', so an id is
    // missing; "topics/5/discussions.xml" passes, and so does "users.xml", which has no slash.
    const std::string bare = path.substr(0, path.find('?'));
    if (bare.find("//") != std::string::npos) return true;
    const std::size_t lastSlash = bare.rfind('/');
    return lastSlash != std::string::npos && lastSlash + 1 < bare.size() && bare[lastSlash + 1] == '.';
}

std::mutex gObserverLock;
OFService::ActionObserver gObserver;
}  // namespace

void OFService::setActionObserver(ActionObserver observer) {
    std::lock_guard<std::mutex> guard(gObserverLock);
    gObserver = std::move(observer);
}

// Like the other three verbs, passes true for requiresAuthentication; only a direct call to
// _performAction can ask for anything else.
OFRequestHandle* OFService::getAction(const std::string& path, NSArray* parameters, OFInvocation* onSuccess,
                                      OFInvocation* onFailure, int requestType, OFNotificationData* notice,
                                      bool callerTellsFailure) {
    return _performAction(path, parameters, "GET", onSuccess, onFailure, requestType, notice, true,
                          callerTellsFailure);
}

OFRequestHandle* OFService::postAction(const std::string& path, NSArray* parameters, OFInvocation* onSuccess,
                                       OFInvocation* onFailure, int requestType, OFNotificationData* notice,
                                       bool callerTellsFailure) {
    return _performAction(path, parameters, "POST", onSuccess, onFailure, requestType, notice, true,
                          callerTellsFailure);
}

OFRequestHandle* OFService::putAction(const std::string& path, NSArray* parameters, OFInvocation* onSuccess,
                                      OFInvocation* onFailure, int requestType, OFNotificationData* notice,
                                      bool callerTellsFailure) {
    return _performAction(path, parameters, "PUT", onSuccess, onFailure, requestType, notice, true,
                          callerTellsFailure);
}

OFRequestHandle* OFService::deleteAction(const std::string& path, NSArray* parameters, OFInvocation* onSuccess,
                                         OFInvocation* onFailure, int requestType, OFNotificationData* notice,
                                         bool callerTellsFailure) {
    return _performAction(path, parameters, "DELETE", onSuccess, onFailure, requestType, notice, true,
                          callerTellsFailure);
}

// On both early exits the failure is told through invoke(), with no loader given, and the result
// is nullptr.
OFRequestHandle* OFService::_performAction(const std::string& path, NSArray* parameters,
                                           const std::string& httpMethod, OFInvocation* onSuccess,
                                           OFInvocation* onFailure, int requestType, OFNotificationData* notice,
                                           bool requiresAuthentication, bool callerTellsFailure) {
    if (serviceActionPathLacksAnId(path)) {
        OFLog(kOFLogRankDeveloperWarning, "%s: '%s' lacks an id; not sent", className().c_str(), path.c_str());
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    {
        // The observer runs with the lock held, so it must not issue an action or replace itself:
        // std::mutex is not recursive. Paths refused above never reach it.
        std::lock_guard<std::mutex> guard(gObserverLock);
        if (gObserver) gObserver(httpMethod, path, requestType, notice, callerTellsFailure);
    }
    // Holds a reference for the rest of the call, so the provider cannot go away between the check
    // and the request.
    Ref<OFProvider> provider = providerForActions();
    if (!provider) {
        OFLog(kOFLogRankDiagnostic, "%s: no provider for '%s'", className().c_str(), path.c_str());
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    NSRunLoop* thread = provider->requestThread();
    auto* callbacks = NSCreate<OFServiceActionCallbacks>();
    callbacks->success = onSuccess;
    callbacks->failure = onFailure;
    // Both handlers are aimed at the provider's request thread, so parsing happens there. Success
    // carries the pair of callbacks because it may still end in failure; the failed handler needs
    // only the one.
    OFInvocation* succeeded =
        OFInvocation::invocationForTargetWithUserParam(this, sel("_onActionSucceeded:nextInvocation:"), callbacks, thread);
    OFInvocation* failed = OFInvocation::invocationForTarget(this, sel("_onActionFailed:nextInvocation:"), onFailure, thread);
    return provider->performAction(path, parameters, httpMethod, succeeded, failed, requestType, notice,
                                   requiresAuthentication, callerTellsFailure);
}

void OFService::_onActionSucceeded(OFOAuthAPIRequestLoader* loader, NSObject* userParam) {
    auto* callbacks = dynamic_cast<OFServiceActionCallbacks*>(userParam);
    if (!loader || !callbacks) return;
    NSData* data = loader->data();
    // A view into the loader's data, not a copy; the explicit length means the body needs no
    // terminating zero.
    std::string_view body = data ? std::string_view(static_cast<const char*>(data->bytes()), data->length())
                                 : std::string_view();
    OFPaginatedSeries* series = nullptr;
    // Also true for an empty view, so a missing body and one of only "\r\n" both succeed with an
    // empty series instead of failing as bad XML.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        // A reply without a body (a delete, a mark-as-read) holds no resources.
        series = OFPaginatedSeries::paginatedSeries();
    } else if (OFXmlElement* root = OFXmlElement::wellFormedElementFromData(body.data(), body.size())) {
        series = OFResource::resourcesFromXml(root, mKnownResources);
    }
    // Reached with null both when the text is not well-formed and when the reader refuses the
    // document, so the two end alike, with the loader passed to the failure.
    if (!series) {
        // Nothing of a reply that cannot be read is handed on.
        if (callbacks->failure) callbacks->failure->invokeWith(loader);
        return;
    }
    // The status is stored before the caller is told, so the success invocation can read it from
    // the series. Without a response the series keeps the value it had.
    NSHTTPURLResponse* response = loader->oauthResponse() ? loader->oauthResponse()->urlResponse() : nullptr;
    if (response) series->setHttpResponseStatusCode(static_cast<int>(response->statusCode()));
    OFNotification::sharedInstance()->showDefaultNotice();
    if (callbacks->success) callbacks->success->invokeWith(series);
}

void OFService::_onActionFailed(OFOAuthAPIRequestLoader* loader, OFInvocation* next) {
    if (next) next->invokeWith(loader);
}
