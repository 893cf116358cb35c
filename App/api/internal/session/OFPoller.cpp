#include "OFPoller.h"

#include "Foundation/NSClass.h"
#include "OFLogging.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFPoller, NSObject)

bool OFPoller::initWithProvider(OFProvider* provider, const std::string& sourceUrl) {
    provider_ = provider;
    sourceUrl_ = sourceUrl;
    return true;
}

void OFPoller::registerResourceClass(NSClass* resourceClass) {
    if (resourceClass) classes_.push_back(resourceClass);
}

void OFPoller::changePollingFrequency(double seconds) {
    frequency_ = seconds < 0 ? 0 : seconds;
    OFLog(kOFLogRankDiagnostic, "OFPoller: interval %.1f s kept; no polling yet", frequency_);
}

void OFPoller::resetToDefaultPollingFrequency() {
    changePollingFrequency(static_cast<double>(VuzoVedev::getPollingFrequencyDefault()));
}

void OFPoller::stopPolling() { frequency_ = 0; }

void OFPoller::pollNow() { OFLog(kOFLogRankDiagnostic, "OFPoller: no poll of %s: no server yet", sourceUrl_); }

void OFPoller::clearCacheForResourceClass(NSClass* resourceClass) {
    OFLog(kOFLogRankDiagnostic, "OFPoller: no cache of %s to clear", resourceClass ? resourceClass->name() : "nil");
}
