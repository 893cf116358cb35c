/*
 * Asks one URL for new resources and hands them out as notifications. Classes are registered
 * first; a poll sends the last seen ID of each registered type, sorts the reply's resources into
 * those types and posts one notification per type that got any. One request runs at a time:
 * inPoll_ marks it and queuedPoll_ remembers calls made meanwhile. Both callbacks must end in
 * onPollComplete(), otherwise the poller would only queue from then on. The heartbeat, when set,
 * calls pollNow at an interval.
 */
#include "OFPoller.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFPaginatedSeries.h"
#include "OFResource.h"
#include "OFTimerHeartbeat.h"
#include "OFURLRequestParameter.h"
#include "OFXmlElement.h"
#include "VuzoVedev.h"

const char* const OFPollerNotificationKeyResources = "OFPollerNotificationKeyResources";
const char* const OFPollingFailedNotification = "OFPollingFailed";

NS_IMPLEMENT_CLASS(OFPoller, NSObject,
    cls.method("pollNow", &OFPoller::pollNow);
    cls.method("_onSucceededDownloading:", &OFPoller::_onSucceededDownloading);
    cls.method("_onFailedDownloading:", &OFPoller::_onFailedDownloading);
)

bool OFPoller::initWithProvider(OFProvider* provider, const std::string& sourceUrl) {
    provider_ = provider;
    sourceUrl_ = sourceUrl;
    return true;
}

OFPoller::~OFPoller() {
    if (heartbeat_) heartbeat_->invalidate();
}

void OFPoller::registerResourceClass(NSClass* resourceClass) {
    NSAssert(resourceClass && resourceClass->isSubclassOf(OFResource::staticClass()),
             "'%s' must derive from OFResource to be work with the Polling system.",
             resourceClass ? resourceClass->name().c_str() : "nil");
    // The name and the notification come from instance methods, so a sample object is made just to
    // ask for them.
    Ref<NSObject> sample = resourceClass->createInstance();
    auto* resource = NSCast<OFResource>(sample.get());
    if (!resource) return;
    const std::string name = resource->resourceName();
    auto* type = NSMakeAutoreleased<OFPollerResourceType>([&](OFPollerResourceType* t) {
        return t->initWithName(name, resource->resourceDiscoveredNotification());
    });
    registeredResources_[name] = resourceClass;
    // Registering a class again swaps in the new type at the same place, so a class has one entry.
    for (auto& [klass, existing] : resourceTypes_)
        if (klass == resourceClass) {
            existing = type;
            return;
        }
    resourceTypes_.emplace_back(resourceClass, type);
}

NSClass* OFPoller::getRegisteredResourceClassWithName(const std::string& name) const {
    auto it = registeredResources_.find(name);
    return it == registeredResources_.end() ? nullptr : it->second;
}

std::vector<NSClass*> OFPoller::registeredClasses() const {
    std::vector<NSClass*> out;
    for (auto& [klass, type] : resourceTypes_) out.push_back(klass);
    return out;
}

OFPollerResourceType* OFPoller::resourceType(NSClass* resourceClass) const {
    for (auto& [klass, type] : resourceTypes_)
        if (klass == resourceClass) return type;
    return nullptr;
}

void OFPoller::pollNow() {
    if (!provider_ || !provider_->isAuthenticated()) return;
    // Calls during a running poll fold into one: three of them lead to a single further poll when
    // it ends.
    if (inPoll_) {
        queuedPoll_ = true;
        return;
    }
    queuedPoll_ = false;
    inPoll_ = true;
    OFLog(kOFLogRankDiagnostic, "Polling Now");
    NSMutableArray* parameters = NSMutableArray::array();
    for (auto& [klass, type] : resourceTypes_)
        parameters->addObject(
            OFURLRequestParameter::parameterWithName(type->idParameterName(), std::to_string(type->lastSeenId())));
    // Keeps the poller alive until performAction returns, even if its last owner lets go
    // meanwhile.
    Ref<OFPoller> keep(this);
    provider_->performAction(sourceUrl_, parameters, "GET",
                             OFInvocation::invocationForTarget(this, sel("_onSucceededDownloading:")),
                             OFInvocation::invocationForTarget(this, sel("_onFailedDownloading:")), 0, nullptr);
}

// A reply that is missing or not well-formed yields no series and so no notifications, but the
// poll still completes.
void OFPoller::_onSucceededDownloading(NSObject* object) {
    Ref<OFPoller> keep(this);
    auto* loader = NSCast<OFOAuthAPIRequestLoader>(object);
    NSData* data = loader ? loader->data() : nullptr;
    OFXmlElement* root = data ? OFXmlElement::wellFormedElementFromData(data->bytes(), data->length()) : nullptr;
    OFResourceMap map(registeredResources_.begin(), registeredResources_.end());
    OFPaginatedSeries* series = root ? OFResource::resourcesFromXml(root, map) : nullptr;
    std::vector<OFPollerResourceType*> noted;
    for (unsigned i = 0; series && i < series->count(); ++i) {
        auto* resource = NSCast<OFResource>(series->objectAtIndex(i));
        // Looked up by exact class: a resource whose own class isn't registered is skipped, even
        // if a parent class is.
        OFPollerResourceType* type = resource ? resourceType(resource->getClass()) : nullptr;
        if (!type) continue;
        type->addResource(resource);
        if (std::find(noted.begin(), noted.end(), type) == noted.end()) noted.push_back(type);
    }
    for (OFPollerResourceType* type : noted) {
        // A listener may register the class again, which takes this type out of the list; the hold
        // keeps it for the call below.
        Ref<OFPollerResourceType> hold(type);
        NSDictionary* info = NSDictionary::dictionaryWithEntries(
            {{OFPollerNotificationKeyResources, NSMutableArray::arrayWithArray(type->newResources())}});
        NSNotificationCenter::defaultCenter()->postNotificationName(type->discoveryNotification(), nullptr, info);
        type->markNewResourcesOld();
    }
    onPollComplete();
}

void OFPoller::_onFailedDownloading(NSObject*) {
    Ref<OFPoller> keep(this);
    // The poll still counts as running here, so a listener that calls pollNow queues it and
    // onPollComplete() starts it.
    NSNotificationCenter::defaultCenter()->postNotificationName(OFPollingFailedNotification,
                                                                NSString::stringWithString(sourceUrl_));
    onPollComplete();
}

void OFPoller::onPollComplete() {
    // Cleared before pollNow(), which would otherwise just queue itself again.
    inPoll_ = false;
    if (queuedPoll_) {
        queuedPoll_ = false;
        pollNow();
    }
}

// Replaces the running heartbeat instead of adding a second one; 0 or less leaves timed polling
// off.
void OFPoller::changePollingFrequency(double seconds) {
    if (heartbeat_) {
        heartbeat_->invalidate();
        heartbeat_ = nullptr;
    }
    if (seconds > 0) {
        heartbeat_ = OFTimerHeartbeat::scheduledTimerWithInterval(seconds, this, sel("pollNow"));
        OFLog(kOFLogRankDiagnostic, "Polling every %f seconds", seconds);
    }
}

// Stops the timer alone: a request under way still completes, and a queued poll still follows it.
void OFPoller::stopPolling() {
    if (heartbeat_) heartbeat_->invalidate();
    heartbeat_ = nullptr;
    OFLog(kOFLogRankDiagnostic, "Stopped polling");
}

void OFPoller::resetToDefaultPollingFrequency() {
    changePollingFrequency(static_cast<double>(VuzoVedev::getPollingFrequencyDefault()));
}

double OFPoller::getPollingFrequency() const { return heartbeat_ ? heartbeat_->timeInterval() : 0; }

void OFPoller::clearCacheForResourceClass(NSClass* resourceClass) { clearCacheAndForceLastSeenId(0, resourceClass); }

void OFPoller::clearCacheAndForceLastSeenId(int64_t lastSeenId, NSClass* resourceClass) {
    if (OFPollerResourceType* type = resourceType(resourceClass)) {
        // The forced ID is set last, so it stands whatever the marking did before. For an
        // unregistered class nothing changes.
        type->markNewResourcesOld();
        type->forceLastSeenId(lastSeenId);
    }
}
