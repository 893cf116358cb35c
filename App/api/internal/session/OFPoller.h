#pragma once
// The activity poller: asks the server at an interval for new resources of
// the registered classes. Polling comes with the poller feature; until then
// it keeps its interval and registrations and every request to poll only
// logs (level 100).
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class NSClass;
class OFProvider;

class OFPoller : public NSObject {
    NS_CLASS(OFPoller, NSObject)

    // The provider is not retained (the client owns both).
    bool initWithProvider(OFProvider* provider, const std::string& sourceUrl);

    void registerResourceClass(NSClass* resourceClass);
    const std::vector<NSClass*>& registeredClasses() const { return classes_; }

    // Seconds between polls; 0 while stopped.
    double getPollingFrequency() const { return frequency_; }
    void changePollingFrequency(double seconds);
    // The stored default interval ("VuzoVedevSettingPollingFrequencyDefault").
    void resetToDefaultPollingFrequency();
    void stopPolling();
    void pollNow();
    void clearCacheForResourceClass(NSClass* resourceClass);

    const std::string& sourceUrl() const { return sourceUrl_; }
    OFProvider* provider() const { return provider_; }

private:
    OFProvider* provider_ = nullptr;
    std::string sourceUrl_;
    std::vector<NSClass*> classes_;
    double frequency_ = 0;
};
