#include "OFSession.h"

#include <algorithm>

#include "OFLogging.h"

NS_IMPLEMENT_CLASS(OFSession, NSObject)

bool OFSession::initWithProductKey(const std::string& productKey, const std::string& secret) {
    productKey_ = productKey;
    secret_ = secret;
    return true;
}

void OFSession::addPriorityObserver(NSObject* observer) {
    if (observer) priorityObservers_.push_back(observer);
}

void OFSession::removePriorityObserver(NSObject* observer) {
    priorityObservers_.erase(std::remove(priorityObservers_.begin(), priorityObservers_.end(), observer),
                             priorityObservers_.end());
}

void OFSession::establishDeviceSession() {
    OFLog(kOFLogRankDiagnostic, "OFSession: no device session: the client cannot reach its server yet");
}
