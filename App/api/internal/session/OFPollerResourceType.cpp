/*
 * Gathers the new resources of one class and raises the highest id seen as they are added.
 * Emptying the list leaves that id alone, so the next poll can continue from it.
 */
#include "OFPollerResourceType.h"

#include <cerrno>
#include <cstdlib>

#include "OFResource.h"

NS_IMPLEMENT_CLASS(OFPollerResourceType, NSObject)

bool OFPollerResourceType::initWithName(const std::string& name, const std::string& discoveryNotification) {
    name_ = name;
    idParameterName_ = "last_seen_" + name + "_id";
    discoveryNotification_ = discoveryNotification;
    newResources_ = NSMutableArray::array();
    return true;
}

void OFPollerResourceType::addResource(OFResource* resource) {
    if (!resource) return;
    const std::string& id = resource->resourceId();
    char* end = nullptr;
    // strtoll reports overflow through errno, which it does not reset on success. With 9 last
    // seen, "12" gives 12 while "12a" changes nothing.
    errno = 0;
    long long value = std::strtoll(id.c_str(), &end, 10);
    // An id that is not a whole number leaves the last seen as it was.
    if (!id.empty() && end && *end == '\0' && errno == 0 && value > lastSeenId_) lastSeenId_ = value;
    newResources_->addObject(resource);
}

void OFPollerResourceType::markNewResourcesOld() { newResources_->removeAllObjects(); }
