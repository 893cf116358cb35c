#pragma once
// Asks one server path, on a timer or on demand, for resources newer than
// those already seen of every registered class ("last_seen_<name>_id"), and
// announces each class's new ones in one notification
// (user info "OFPollerNotificationKeyResources"). Calls to poll while a poll
// runs collapse into one more poll after it. "OFPollingFailed" (object: the
// path) is posted when a poll fails. Main thread.
#include <map>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "OFPollerResourceType.h"
#include "OFProvider.h"

class NSClass;

extern const char* const OFPollerNotificationKeyResources;
extern const char* const OFPollingFailedNotification;

class OFPoller : public NSObject {
    NS_CLASS(OFPoller, NSObject)

    bool initWithProvider(OFProvider* provider, const std::string& sourceUrl);
    ~OFPoller() override;

    // The class must derive from OFResource (an assertion otherwise).
    void registerResourceClass(NSClass* resourceClass);
    NSClass* getRegisteredResourceClassWithName(const std::string& name) const;
    std::vector<NSClass*> registeredClasses() const;
    OFPollerResourceType* resourceType(NSClass* resourceClass) const;

    void pollNow();
    // Seconds between polls; 0 stops.
    void changePollingFrequency(double seconds);
    void stopPolling();
    void resetToDefaultPollingFrequency();
    double getPollingFrequency() const;
    void clearCacheForResourceClass(NSClass* resourceClass);
    void clearCacheAndForceLastSeenId(int64_t lastSeenId, NSClass* resourceClass);

    bool isPolling() const { return inPoll_; }
    const std::string& sourceUrl() const { return sourceUrl_; }
    OFProvider* provider() const { return provider_; }

    // The provider's answers.
    void _onSucceededDownloading(NSObject* loader);
    void _onFailedDownloading(NSObject* loader);

private:
    void onPollComplete();

    Ref<OFProvider> provider_;
    std::string sourceUrl_;
    std::map<std::string, NSClass*> registeredResources_;
    std::vector<std::pair<NSClass*, Ref<OFPollerResourceType>>> resourceTypes_;
    Ref<NSTimer> heartbeat_;
    bool inPoll_ = false;
    bool queuedPoll_ = false;
};
