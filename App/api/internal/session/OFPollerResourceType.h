#pragma once
// What the poller keeps about one registered resource class: its name, the
// parameter that tells the server the highest id seen, the notification
// that announces new resources, and the resources of the current reply.
#include <cstdint>
#include <string>

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFResource;

class OFPollerResourceType : public NSObject {
    NS_CLASS(OFPollerResourceType, NSObject)

    bool initWithName(const std::string& name, const std::string& discoveryNotification);

    const std::string& name() const { return name_; }
    // "last_seen_<name>_id"
    const std::string& idParameterName() const { return idParameterName_; }
    const std::string& discoveryNotification() const { return discoveryNotification_; }
    int64_t lastSeenId() const { return lastSeenId_; }
    NSMutableArray* newResources() const { return newResources_; }

    // Keeps the resource; a higher numeric id becomes the last seen.
    void addResource(OFResource* resource);
    void markNewResourcesOld();
    void clearLastSeenId() { lastSeenId_ = 0; }
    void forceLastSeenId(int64_t id) { lastSeenId_ = id; }

private:
    std::string name_, idParameterName_, discoveryNotification_;
    int64_t lastSeenId_ = 0;
    Ref<NSMutableArray> newResources_;
};
