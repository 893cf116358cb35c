#pragma once
// The client's device and user sessions on the signed path. The start-up
// makes one with the product key and secret and asks it for a device
// session; the signed requests come with the sessions feature, so until then
// establishDeviceSession only logs (level 100) and there is no device.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class OFDevice;

class OFSession : public NSObject {
    NS_CLASS(OFSession, NSObject)

    bool initWithProductKey(const std::string& productKey, const std::string& secret);

    // Observers told before the ordinary ones; not retained.
    void addPriorityObserver(NSObject* observer);
    void removePriorityObserver(NSObject* observer);
    const std::vector<NSObject*>& priorityObservers() const { return priorityObservers_; }

    void establishDeviceSession();

    const std::string& productKey() const { return productKey_; }
    // The device record of the session; nullptr when there is none.
    OFDevice* currentDevice() const { return nullptr; }
    // The parental controls of the current device (off without a device).
    bool parentalControlsEnabled() const { return false; }

private:
    std::string productKey_;
    std::string secret_;  // never logged
    std::vector<NSObject*> priorityObservers_;
};
