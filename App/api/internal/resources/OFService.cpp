#include "OFService.h"

#include <cstdlib>

#include "OFLogging.h"

NS_IMPLEMENT_CLASS(OFService, NSObject)

namespace {
[[noreturn]] void forgot(const NSObject* self, const char* selector) {
    NSAssert(false, "Controller '%s' forgot to override '%s'", self->className().c_str(), selector);
    std::abort();  // unreachable: the assertion raises
}
}  // namespace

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

void OFService::reportOutstandingReferences(const NSObject* service) {
    // The slot holds one reference; anything above it is someone else's.
    if (service->retainCount() >= 2)
        OFLog(kOFLogRankDiagnostic, "%s has outstanding references during shutdown!", service->className().c_str());
}
