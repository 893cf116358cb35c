/*
 * Wraps one system reachability target and turns its flag word into a network status, yes/no
 * answers and a change notification. The factory functions go through one helper that takes over
 * the new target and gives the object a key. That key does more than name the object: it decides
 * equality, and the local Wi-Fi key selects a different reading of the flags. The status queries
 * read the flags afresh on every call, while the online flag is merely stored and changes when
 * someone sets it. Once the notifier is started, the system holds a raw pointer to this object
 * until the notifier is stopped, which the destructor does.
 */
#include "GameEngineReachability.h"

#include <arpa/inet.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(GameEngineReachability, NSObject)

const char* const kNetworkReachabilityChangedNotification = "NetworkReachabilityChangedNotification";

namespace {
constexpr const char* kLocalWiFiKey = "LocalWiFiConnection";

GameEngineReachability* wrap(SCNetworkReachability* ref, const std::string& key) {
    if (!ref) return nullptr;
    // The create call's reference is adopted rather than retained again, so the target is released
    // even when making the wrapper fails.
    Ref<SCNetworkReachability> owned = Ref<SCNetworkReachability>::adopt(ref);
    return NSMakeAutoreleased<GameEngineReachability>([&](GameEngineReachability* r) {
        if (!r->initWithReachabilityRef(owned)) return false;
        r->setKey(key);
        return true;
    });
}

// With a combined mask, one set bit is enough.
bool has(SCNetworkReachabilityFlags flags, SCNetworkReachabilityFlags bit) { return (flags & bit) != 0; }
}  // namespace

GameEngineReachability* GameEngineReachability::reachabilityWithHostName(const std::string& hostName) {
    return wrap(SCNetworkReachability::createWithName(hostName), hostName);
}

GameEngineReachability* GameEngineReachability::reachabilityWithAddress(const sockaddr_in* address) {
    if (!address) return nullptr;
    // The address itself, in dotted form, serves as the key until a caller replaces it.
    return wrap(SCNetworkReachability::createWithAddress(address), makeAddressKey(address->sin_addr.s_addr));
}

GameEngineReachability* GameEngineReachability::reachabilityForInternetConnection() {
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    GameEngineReachability* r = reachabilityWithAddress(&zero);
    if (r) r->setKey("InternetConnection");
    return r;
}

GameEngineReachability* GameEngineReachability::reachabilityForLocalWiFi() {
    sockaddr_in linkLocal{};
    linkLocal.sin_family = AF_INET;
    linkLocal.sin_addr.s_addr = htonl(0xA9FE0000u);  // 169.254.0.0
    GameEngineReachability* r = reachabilityWithAddress(&linkLocal);
    // Not just a label: currentReachabilityStatus and isReachable compare the key with this one to
    // choose the local Wi-Fi rule.
    if (r) r->setKey(kLocalWiFiKey);
    return r;
}

std::string GameEngineReachability::makeAddressKey(in_addr_t address) {
    const auto* b = reinterpret_cast<const unsigned char*>(&address);
    return NSFormat("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

bool GameEngineReachability::initWithReachabilityRef(SCNetworkReachability* ref) {
    reachabilityRef_ = ref;
    online_ = false;
    return true;
}

GameEngineReachability::~GameEngineReachability() {
    // Must come before the target is dropped: unscheduling needs the target, and its callback
    // holds a raw pointer to this object.
    stopNotifier();
    reachabilityRef_ = nullptr;
    key_.clear();
}

// Shared by all flag readers; `caller` only names the method in the assertion text. A false result
// means the flags could not be read, and the status and yes/no queries then give their negative
// answer.
bool GameEngineReachability::readFlags(SCNetworkReachabilityFlags* flags, const char* caller) const {
    NSAssert(reachabilityRef_ != nullptr, "%s called with NULL reachabilityRef", caller);
    *flags = 0;
    return reachabilityRef_->getFlags(flags);
}

SCNetworkReachabilityFlags GameEngineReachability::reachabilityFlags() const {
    SCNetworkReachabilityFlags flags = 0;
    return readFlags(&flags, "reachabilityFlags") ? flags : 0;
}

// The order of the tests matters. Cellular wins even when a connection is still required. A
// connection that comes up by itself, on traffic or on demand, counts as Wi-Fi unless the user
// must step in. For example, Reachable with ConnectionRequired is NotReachable; adding
// ConnectionOnDemand makes it ReachableViaWiFi; adding InterventionRequired as well makes it
// NotReachable again.
int GameEngineReachability::networkStatusForFlags(SCNetworkReachabilityFlags flags) {
    if (!has(flags, kSCNetworkReachabilityFlagsReachable)) return NotReachable;
    if (has(flags, kSCNetworkReachabilityFlagsIsWWAN)) return ReachableViaWWAN;
    if (has(flags, kSCNetworkReachabilityFlagsConnectionOnTraffic | kSCNetworkReachabilityFlagsConnectionOnDemand) &&
        !has(flags, kSCNetworkReachabilityFlagsInterventionRequired))
        return ReachableViaWiFi;
    return has(flags, kSCNetworkReachabilityFlagsConnectionRequired) ? NotReachable : ReachableViaWiFi;
}

// Both flags are needed: a target reachable only through a gateway lacks IsDirect and so does not
// count as local Wi-Fi.
int GameEngineReachability::localWiFiStatusForFlags(SCNetworkReachabilityFlags flags) {
    return has(flags, kSCNetworkReachabilityFlagsReachable) && has(flags, kSCNetworkReachabilityFlagsIsDirect)
               ? ReachableViaWiFi
               : NotReachable;
}

int GameEngineReachability::currentReachabilityStatus() const {
    SCNetworkReachabilityFlags flags = 0;
    if (!readFlags(&flags, "currentReachabilityStatus")) return NotReachable;
    return key_ == kLocalWiFiKey ? localWiFiStatusForFlags(flags) : networkStatusForFlags(flags);
}

bool GameEngineReachability::isReachable() const {
    SCNetworkReachabilityFlags flags = 0;
    if (!readFlags(&flags, "isReachable")) return false;
    return (key_ == kLocalWiFiKey ? localWiFiStatusForFlags(flags) : networkStatusForFlags(flags)) != NotReachable;
}

bool GameEngineReachability::isReachableViaWiFi() const {
    SCNetworkReachabilityFlags flags = 0;
    return readFlags(&flags, "isReachableViaWiFi") && networkStatusForFlags(flags) == ReachableViaWiFi;
}

bool GameEngineReachability::isReachableViaWWAN() const {
    SCNetworkReachabilityFlags flags = 0;
    return readFlags(&flags, "isReachableViaWWAN") && networkStatusForFlags(flags) == ReachableViaWWAN;
}

bool GameEngineReachability::connectionRequired() const {
    SCNetworkReachabilityFlags flags = 0;
    return readFlags(&flags, "connectionRequired") && has(flags, kSCNetworkReachabilityFlagsConnectionRequired);
}

bool GameEngineReachability::isInterventionRequired() const {
    SCNetworkReachabilityFlags flags = 0;
    // The intervention flag counts only while a connection is required.
    return readFlags(&flags, "isInterventionRequired") && has(flags, kSCNetworkReachabilityFlagsConnectionRequired) &&
           has(flags, kSCNetworkReachabilityFlagsInterventionRequired);
}

bool GameEngineReachability::isConnectionOnDemand() const {
    SCNetworkReachabilityFlags flags = 0;
    // Either automatic way of connecting is enough, but only while a connection is required.
    return readFlags(&flags, "isConnectionIsOnDemand") && has(flags, kSCNetworkReachabilityFlagsConnectionRequired) &&
           has(flags, kSCNetworkReachabilityFlagsConnectionOnTraffic | kSCNetworkReachabilityFlagsConnectionOnDemand);
}

// Compares keys alone, so two objects for the same host are equal whatever their flags, and setKey
// changes what an object equals. Null or another class is unequal.
bool GameEngineReachability::isEqual(const NSObject* other) const {
    const auto* o = NSCast<GameEngineReachability>(other);
    return o && o->key_ == key_;
}

std::string GameEngineReachability::flagsText(SCNetworkReachabilityFlags f) {
    auto c = [f](SCNetworkReachabilityFlags bit, char on) { return has(f, bit) ? on : '-'; };
    // Reachable with ConnectionRequired alone prints "-R c------".
    return NSFormat("Reachability Flags: %c%c %c%c%c%c%c%c%c", c(kSCNetworkReachabilityFlagsIsWWAN, 'W'),
                    c(kSCNetworkReachabilityFlagsReachable, 'R'), c(kSCNetworkReachabilityFlagsConnectionRequired, 'c'),
                    c(kSCNetworkReachabilityFlagsTransientConnection, 't'),
                    c(kSCNetworkReachabilityFlagsInterventionRequired, 'i'),
                    c(kSCNetworkReachabilityFlagsConnectionOnTraffic, 'C'),
                    c(kSCNetworkReachabilityFlagsConnectionOnDemand, 'D'),
                    c(kSCNetworkReachabilityFlagsIsLocalAddress, 'l'), c(kSCNetworkReachabilityFlagsIsDirect, 'd'));
}

std::string GameEngineReachability::description() const {
    SCNetworkReachabilityFlags flags = 0;
    readFlags(&flags, "-description");
    // Online is the stored flag, so it can differ from what the freshly read flags beside it
    // suggest.
    return NSFormat("%s\t%s\tOnline:%s", key_.c_str(), flagsText(flags).c_str(), online_ ? "Yes" : "No");
}

void GameEngineReachability::callback(SCNetworkReachability*, SCNetworkReachabilityFlags, void* info) {
    NSAssert(info != nullptr, "info was NULL in ReachabilityCallback");
    // The pointer was registered as an NSObject*, so it must be turned back into exactly that type
    // before the checked cast down.
    auto* object = static_cast<NSObject*>(info);
    auto* self = dynamic_cast<GameEngineReachability*>(object);
    NSAssert(self != nullptr, "info was the wrong class in ReachabilityCallback");
    // Drains whatever the observers autorelease when this callback returns.
    NSAutoreleasePool pool;
    NSNotificationCenter::defaultCenter()->postNotificationName(kNetworkReachabilityChangedNotification, self);
}

bool GameEngineReachability::startNotifier() {
    if (!reachabilityRef_) return false;
    if (!reachabilityRef_->setCallback(&GameEngineReachability::callback, static_cast<NSObject*>(this))) return false;
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    if (!reachabilityRef_->scheduleWithRunLoop(loop)) return false;
    // Recorded only after scheduling succeeded, so stopNotifier never unschedules from a loop that
    // was not joined.
    scheduledLoop_ = loop;
    return true;
}

// May be called repeatedly or without a start: the loop is left only if one was recorded, and the
// callback is simply cleared again.
void GameEngineReachability::stopNotifier() {
    if (!reachabilityRef_) return;
    // Unscheduled from the loop it runs on, wherever this is called from.
    if (scheduledLoop_) reachabilityRef_->unscheduleFromRunLoop(static_cast<NSRunLoop*>(scheduledLoop_));
    reachabilityRef_->setCallback(nullptr, nullptr);
    scheduledLoop_ = nullptr;
}
