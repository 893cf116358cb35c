/*
 * Watches the server's host through one process-wide instance and turns network flags into a
 * status. initializeReachability has to run before observers are added, because addObserver drops
 * them while there is no instance, and replacing or shutting down the instance forgets its
 * observers. Updates arrive in callback through the main run loop and go on to
 * _setReachabilityFromFlags, which stores the status and then tells the observers.
 */
#include "OFReachability.h"

#include <algorithm>

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "OFSettings.h"

NS_IMPLEMENT_CLASS(OFReachability, NSObject)

namespace {
OFReachability* gReachability = nullptr;
}

void OFReachability::initializeReachability() {
    NSRelease(gReachability);
    gReachability = NSMake<OFReachability>([](OFReachability* r) { return r->init(); });
}

void OFReachability::shutdownReachability() {
    NSRelease(gReachability);
    gReachability = nullptr;
}

OFReachability* OFReachability::instance() { return gReachability; }

int OFReachability::reachability() { return gReachability ? gReachability->status_ : OFReachabilityNotReachable; }

// OFReachabilityUnknown counts as not connected, so this answers false until the first update has
// come in.
bool OFReachability::isConnectedToInternet() {
    int s = reachability();
    return s == OFReachabilityReachable || s == OFReachabilityReachableViaCellular;
}

void OFReachability::addObserver(OFReachabilityObserver* observer) {
    if (gReachability && observer) gReachability->observers_.push_back(observer);
}

void OFReachability::removeObserver(OFReachabilityObserver* observer) {
    if (!gReachability) return;
    auto& o = gReachability->observers_;
    auto it = std::find(o.begin(), o.end(), observer);
    if (it != o.end()) o.erase(it);
}

bool OFReachability::init() {
    observers_.reserve(1);
    NSURL* url = NSURL::URLWithString(OFSettings::instance()->getSetting("server-url"));
    std::string host = url ? url->host() : "";
    reachability_ = Ref<SCNetworkReachability>::adopt(SCNetworkReachability::createWithName(host));
    if (reachability_) {
        reachability_->setCallback(&OFReachability::callback, nullptr);
        reachability_->scheduleWithRunLoop(NSRunLoop::mainRunLoop());
    }
    // Without a server there is nothing to reach.
    status_ = reachability_ ? OFReachabilityUnknown : OFReachabilityNotReachable;
    return true;
}

OFReachability::~OFReachability() {
    observers_.clear();
    if (reachability_) {
        // The system object may outlive this one, so the callback is cleared and the run loop let
        // go before the reference is dropped.
        reachability_->setCallback(nullptr, nullptr);
        reachability_->unscheduleFromRunLoop(NSRunLoop::mainRunLoop());
    }
}

void OFReachability::callback(SCNetworkReachability*, SCNetworkReachabilityFlags flags, void*) {
    // No info pointer is registered, so the instance is found through the global; an update that
    // finds none is dropped.
    if (gReachability) gReachability->_setReachabilityFromFlags(flags);
}

void OFReachability::_setReachabilityFromFlags(SCNetworkReachabilityFlags flags) {
    int old = status_;
    int now = OFReachabilityReachable;
    bool cellular = (flags & kSCNetworkReachabilityFlagsIsWWAN) != 0;
    if (cellular) now = OFReachabilityReachableViaCellular;
    // A connection that must first be set up counts as reachable only over cellular. Reachable
    // with ConnectionRequired gives 0, the same two with IsWWAN give 2, and IsWWAN without
    // Reachable gives 0.
    if (!(flags & kSCNetworkReachabilityFlagsReachable) ||
        ((flags & kSCNetworkReachabilityFlagsConnectionRequired) && !cellular))
        now = OFReachabilityNotReachable;
    // Stored before the round, so an observer that asks reachability() gets the new status.
    status_ = now;
    // Told in the order added, every time; an observer removed by an earlier
    // one in the same round is skipped rather than called after it left.
    iteratingObservers_ = true;
    // The copy lets observers add or remove entries while being told, which would otherwise
    // disturb the loop. One added during the round first hears the next update.
    std::vector<OFReachabilityObserver*> round = observers_;
    for (std::size_t i = 0; i < round.size(); ++i) {
        if (std::find(observers_.begin(), observers_.end(), round[i]) == observers_.end()) continue;
        round[i]->reachabilityChangedFrom(old, now);
    }
    iteratingObservers_ = false;
}
