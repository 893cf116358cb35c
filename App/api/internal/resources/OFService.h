#pragma once
// The base of every server feature: a process-wide singleton that knows which
// resource classes its replies may hold and issues GET, POST, PUT and DELETE
// actions through the provider. Results reach callers only through their
// invocations: success receives an OFPaginatedSeries, failure the loader.
//
// A subclass declares its singleton with OF_SERVICE(Name) in its body and
// OF_IMPLEMENT_SERVICE(Name) in its source; it overrides
// populateKnownResourceMap.
#include <atomic>
#include <functional>
#include <string>

#include "Foundation/NSObject.h"
#include "OFResource.h"

class NSArray;
class OFInvocation;
class OFNotificationData;
class OFOAuthAPIRequestLoader;
class OFProvider;
class OFPoller;
class OFRequestHandle;

class OFService : public NSObject {
    NS_CLASS(OFService, NSObject)

    // Fills the element-to-class map through populateKnownResourceMap.
    bool init() override;

    const OFResourceMap& knownResources() const { return mKnownResources; }

    // --- what a subclass answers ------------------------------------------------
    virtual void registerPolledResources(OFPoller* poller);
    // Asserts in the base: every service knows its resources.
    virtual void populateKnownResourceMap(OFResourceMap& map);
    // The list action a table screen calls first; asserts in the base.
    virtual OFRequestHandle* getIndexOnSuccessInvocation(OFInvocation* onSuccess, OFInvocation* onFailure);
    // One resource by id; asserts in the base.
    virtual void getShowWithId(const std::string& resourceId, OFInvocation* onSuccess, OFInvocation* onFailure);

    // --- actions ------------------------------------------------------------------
    // Each queues a request for the path (relative to the server root)
    // through the running client's provider; all need a signed-in player.
    // Success receives an OFPaginatedSeries of the reply's resources, on the
    // thread of the caller's invocation; failure receives the loader, also
    // when the reply could not be taken as resources. With
    // `callerTellsFailure` the caller alone tells an ordinary refusal
    // (OFProvider::performAction).
    OFRequestHandle* getAction(const std::string& path, NSArray* parameters, OFInvocation* onSuccess,
                               OFInvocation* onFailure, int requestType, OFNotificationData* notice,
                               bool callerTellsFailure = false);
    OFRequestHandle* postAction(const std::string& path, NSArray* parameters, OFInvocation* onSuccess,
                                OFInvocation* onFailure, int requestType, OFNotificationData* notice,
                                bool callerTellsFailure = false);
    OFRequestHandle* putAction(const std::string& path, NSArray* parameters, OFInvocation* onSuccess,
                               OFInvocation* onFailure, int requestType, OFNotificationData* notice,
                               bool callerTellsFailure = false);
    OFRequestHandle* deleteAction(const std::string& path, NSArray* parameters, OFInvocation* onSuccess,
                                  OFInvocation* onFailure, int requestType, OFNotificationData* notice,
                                  bool callerTellsFailure = false);
    OFRequestHandle* _performAction(const std::string& path, NSArray* parameters, const std::string& httpMethod,
                                    OFInvocation* onSuccess, OFInvocation* onFailure, int requestType,
                                    OFNotificationData* notice, bool requiresAuthentication,
                                    bool callerTellsFailure = false);
    // On the request thread.
    void _onActionSucceeded(OFOAuthAPIRequestLoader* loader, NSObject* callbacks);
    void _onActionFailed(OFOAuthAPIRequestLoader* loader, OFInvocation* next);

    // The provider the actions go through; the running client's unless set (not retained).
    static void setProviderForActions(OFProvider* provider);
    // The provider actions go through now (nullptr when none runs).
    static OFProvider* providerForActions();
    // Told of every action as it is issued (method, path, request type,
    // notice, whether the caller tells its failures): what the server cannot
    // see of a request. For tests; empty clears it.
    using ActionObserver = std::function<void(const std::string& method, const std::string& path, int requestType,
                                              OFNotificationData* notice, bool callerTellsFailure)>;
    static void setActionObserver(ActionObserver observer);

    // An entry of the map from the class's element name.
    template <class R>
    static void addKnownResource(OFResourceMap& map) {
        map[R::getResourceName()] = R::staticClass();
    }

    // --- singletons --------------------------------------------------------------
    // Makes the one instance unless there is one.
    template <class T>
    static void initializeServiceIn(std::atomic<T*>& slot) {
        if (slot.load()) return;
        T* service = NSMake<T>([](T* s) { return s->init(); });
        T* expected = nullptr;
        if (service && !slot.compare_exchange_strong(expected, service)) service->release();
    }
    // Logs when someone still holds the instance, then releases it and clears the slot.
    template <class T>
    static void shutdownServiceIn(std::atomic<T*>& slot) {
        T* service = slot.exchange(nullptr);
        if (!service) return;
        service->serviceWillShutdown();
        reportOutstandingReferences(service);
        service->release();
    }
    static void reportOutstandingReferences(const NSObject* service);
    // Called as the shared instance is let go: a service with work of its own
    // (a thread, a connection) ends it here.
    virtual void serviceWillShutdown() {}

private:
    OFResourceMap mKnownResources;
};

#define OF_SERVICE(Name)                                   \
public:                                                    \
    static void initializeService() { OFService::initializeServiceIn(instanceSlot()); } \
    static void shutdownService() { OFService::shutdownServiceIn(instanceSlot()); }     \
    static Name* sharedInstance() { return instanceSlot().load(); }                     \
                                                           \
private:                                                   \
    static std::atomic<Name*>& instanceSlot();             \
                                                           \
public:

#define OF_IMPLEMENT_SERVICE(Name)                         \
    std::atomic<Name*>& Name::instanceSlot() {             \
        static std::atomic<Name*> slot{nullptr};           \
        return slot;                                       \
    }
