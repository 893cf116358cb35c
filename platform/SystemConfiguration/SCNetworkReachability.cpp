/*
 * Works out reachability flags from the interface list and the routing tables, and reports changes
 * to targets scheduled on run loops. getFlags answers simulated flags when they are set. Otherwise
 * a loopback host is answered outright, a link-local target needs just a suitable interface, and
 * other hosts need a default route. A scheduled target polls by timer through check, which calls
 * deliver when the flags differ from the last ones delivered. Setting or clearing simulated flags
 * posts a similar comparison to each scheduled target's loop. gLock guards the simulated flags and
 * the target list, gSourceLock the system source.
 */
#include "SystemConfiguration/SCNetworkReachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"

NS_IMPLEMENT_CLASS(SCNetworkReachability, NSObject)

namespace {

std::mutex gLock;
// Empty means the system is asked. A stored 0 is different: it simulates an unreachable network.
std::optional<SCNetworkReachabilityFlags> gSimulated;
std::vector<SCNetworkReachability*> gScheduled;  // not retained; removed when unscheduled

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

bool kernelInterfaces(std::vector<SCNetworkReachability::Interface>& out) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    for (ifaddrs* i = list; i; i = i->ifa_next)
        out.push_back({i->ifa_name ? i->ifa_name : "", i->ifa_flags, i->ifa_addr && i->ifa_addr->sa_family == AF_INET});
    freeifaddrs(list);
    return true;
}

std::mutex gSourceLock;
// Returns a reference to the shared source, so callers must hold gSourceLock for as long as they
// use it.
SCNetworkReachability::SystemSource& source() {
    static SCNetworkReachability::SystemSource s = SCNetworkReachability::kernelSource();
    return s;
}
// Hands out a copy, so the lock is not held while the interfaces are listed and the route files
// are read.
SCNetworkReachability::SystemSource currentSource() {
    std::lock_guard<std::mutex> guard(gSourceLock);
    return source();
}

bool upAndRunning(const SCNetworkReachability::Interface& i) {
    return (i.flags & IFF_UP) && (i.flags & IFF_RUNNING) && !(i.flags & IFF_LOOPBACK);
}

// A default route (IPv4 in the first table, IPv6 in the second) over an
// interface that is up and running; nullopt when neither table can be read.
std::optional<bool> hasDefaultRoute(const SCNetworkReachability::SystemSource& src,
                                    const std::vector<std::string>& upInterfaces) {
    auto up = [&](const std::string& name) {
        return std::find(upInterfaces.begin(), upInterfaces.end(), name) != upInterfaces.end();
    };
    std::ifstream v4(src.ipv4Routes);
    std::ifstream v6(src.ipv6Routes);
    // One readable table is enough for an answer. Reading from the stream that failed to open
    // simply ends its loop at once.
    if (!v4 && !v6) return std::nullopt;
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        // A default route matches every address, so both destination and mask must be zero. A
        // route with a zero destination but a narrower mask does not count.
        if (destination == "00000000" && mask == "00000000" && up(iface)) return true;
    }
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, prefixLength, sourceAddress, sourceLength, nextHop, metric, refcnt, use, flags, iface;
        if (!(fields >> destination >> prefixLength >> sourceAddress >> sourceLength >> nextHop >> metric >> refcnt >>
              use >> flags >> iface))
            continue;
        // The prefix length is hexadecimal text and the address is 32 hex digits without colons.
        // An entry on lo leads nowhere outside the machine, so it is passed over.
        if (prefixLength == "00" && destination == std::string(32, '0') && iface != "lo" && up(iface)) return true;
    }
    return false;
}

}  // namespace

SCNetworkReachability::SystemSource SCNetworkReachability::kernelSource() {
    SystemSource s;
    s.interfaces = kernelInterfaces;
    return s;
}

// A query already under way keeps the copy it took and finishes with the previous source; later
// queries see the replacement.
SCNetworkReachability::SystemSource SCNetworkReachability::setSystemSource(SystemSource replacement) {
    std::lock_guard<std::mutex> guard(gSourceLock);
    SystemSource previous = source();
    source() = std::move(replacement);
    return previous;
}

// The name is not resolved: every host that is not loopback gets the same answer from the route
// state. Loopback is decided before the source is consulted, so it stays reachable (0x30002) even
// when the interfaces cannot be listed.
SCNetworkReachabilityFlags SCNetworkReachability::systemFlagsForHost(const std::string& hostName, bool* known) {
    if (known) *known = true;
    if (isLoopbackHost(hostName))
        return kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsLocalAddress |
               kSCNetworkReachabilityFlagsIsDirect;
    const SystemSource src = currentSource();
    std::vector<Interface> interfaces;
    if (!src.interfaces || !src.interfaces(interfaces)) {
        if (known) *known = false;
        return 0;
    }
    std::vector<std::string> up;
    for (const Interface& i : interfaces)
        if (upAndRunning(i)) up.push_back(i.name);
    const std::optional<bool> route = hasDefaultRoute(src, up);
    if (!route && known) *known = false;
    return route.value_or(false) ? kSCNetworkReachabilityFlagsReachable : 0;
}

SCNetworkReachabilityFlags SCNetworkReachability::systemFlagsForLinkLocal(bool* known) {
    if (known) *known = true;
    const SystemSource src = currentSource();
    std::vector<Interface> interfaces;
    if (!src.interfaces || !src.interfaces(interfaces)) {
        if (known) *known = false;
        return 0;
    }
    // No route is needed here, since link-local peers are on the same link. One suitable interface
    // gives 0x20002.
    for (const Interface& i : interfaces)
        if (i.ipv4 && upAndRunning(i))
            return kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsDirect;
    return 0;
}

SCNetworkReachability* SCNetworkReachability::createWithAddress(const sockaddr_in* address) {
    if (!address || address->sin_family != AF_INET) return nullptr;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    auto* target = new SCNetworkReachability();
    target->host_ = text;
    target->linkLocal_ = (ntohl(address->sin_addr.s_addr) >> 16) == 0xA9FE;
    return target;
}

SCNetworkReachability* SCNetworkReachability::createWithName(const std::string& hostName) {
    if (hostName.empty()) return nullptr;
    auto* target = new SCNetworkReachability();
    target->host_ = hostName;
    return target;
}

SCNetworkReachability::~SCNetworkReachability() {
    // The timer's block holds a bare pointer to this object, so the timer must be stopped before
    // the members go away.
    if (timer_) timer_->invalidate();
    std::lock_guard<std::mutex> guard(gLock);
    gScheduled.erase(std::remove(gScheduled.begin(), gScheduled.end(), this), gScheduled.end());
}

// `flags` must not be null. The inner block releases gLock before the slower system query, and on
// a false return the flags written are 0.
bool SCNetworkReachability::getFlags(SCNetworkReachabilityFlags* flags) const {
    {
        std::lock_guard<std::mutex> guard(gLock);
        if (gSimulated) {
            *flags = *gSimulated;
            return true;
        }
    }
    bool known = false;
    *flags = linkLocal_ ? systemFlagsForLinkLocal(&known) : systemFlagsForHost(host_, &known);
    return known;
}

bool SCNetworkReachability::setCallback(SCNetworkReachabilityCallBack callback, void* info) {
    callback_ = callback;
    // Without a callback, deliver still records the flags, so a callback set after the first check
    // hears nothing until the next change.
    info_ = callback ? info : nullptr;
    return true;
}

bool SCNetworkReachability::scheduleWithRunLoop(NSRunLoop* runLoop) {
    // Scheduling again on the same loop answers true without adding a second timer; a null loop or
    // a different one answers false.
    if (!runLoop || runLoop_) return runLoop_ == runLoop && runLoop;
    runLoop_ = runLoop;
    // Forgetting the last report makes the first check deliver even when the flags are 0 or match
    // those of an earlier scheduling.
    lastDelivered_.reset();
    {
        std::lock_guard<std::mutex> guard(gLock);
        gScheduled.push_back(this);
    }
    // The weak link is safe: the timer and the first check run on this loop,
    // and unscheduling (or the destructor) invalidates the timer there.
    SCNetworkReachability* self = this;
    // A counted reference here would form a cycle: the target owns the timer, and the timer its
    // block.
    timer_ = NSTimer::timerWithTimeInterval(pollInterval, true, [self](NSTimer*) { self->check(); });
    runLoop->addTimer(timer_);
    // This one-off block does hold a reference, because the caller may release the target before
    // the loop runs it. Its runLoop_ test covers unscheduling in the meantime.
    Ref<SCNetworkReachability> keep(this);
    runLoop->perform([keep] {
        if (keep->runLoop_) keep->check();
    });
    return true;
}

bool SCNetworkReachability::unscheduleFromRunLoop(NSRunLoop* runLoop) {
    if (!runLoop_ || runLoop_ != runLoop) return false;
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    // Blocks already queued on the loop test this pointer, so clearing it turns them into no-ops.
    runLoop_ = nullptr;
    std::lock_guard<std::mutex> guard(gLock);
    gScheduled.erase(std::remove(gScheduled.begin(), gScheduled.end(), this), gScheduled.end());
    return true;
}

// The result of getFlags is not looked at, so an unreadable state counts as flags 0. Polls that
// give 2, 2, 0 cause two callbacks, with 2 and then 0.
void SCNetworkReachability::check() {
    SCNetworkReachabilityFlags flags = 0;
    getFlags(&flags);
    if (lastDelivered_ && *lastDelivered_ == flags) return;
    deliver(flags);
}

void SCNetworkReachability::deliver(SCNetworkReachabilityFlags flags) {
    // Recorded before the callback runs: if the callback unschedules and reschedules the target,
    // the reset made there must not be overwritten afterwards.
    lastDelivered_ = flags;
    if (callback_) callback_(this, flags, info_);
}

void SCNetworkReachability::setSimulatedFlags(SCNetworkReachabilityFlags flags) {
    // References are gathered under gLock but the blocks are posted after it is released, since
    // the callbacks they lead to may call getFlags, which takes the same lock.
    std::vector<std::pair<Ref<SCNetworkReachability>, NSRunLoop*>> targets;
    {
        std::lock_guard<std::mutex> guard(gLock);
        gSimulated = flags;
        for (auto* t : gScheduled) targets.emplace_back(t, t->runLoop_);
    }
    for (auto& [target, loop] : targets) {
        // A named copy is needed because a C++17 lambda cannot capture a structured binding.
        Ref<SCNetworkReachability> keep = target;
        // Only a change is told, as with the system's own answers.
        loop->perform([keep, flags] {
            // An empty lastDelivered_ compares unequal to any flags, so a target that has had no
            // report yet gets one here, and its first check then stays silent if nothing changed.
            if (keep->runLoop_ && keep->lastDelivered_ != flags) keep->deliver(flags);
        });
    }
}

void SCNetworkReachability::clearSimulatedFlags() {
    std::vector<std::pair<Ref<SCNetworkReachability>, NSRunLoop*>> targets;
    {
        std::lock_guard<std::mutex> guard(gLock);
        gSimulated.reset();
        for (auto* t : gScheduled) targets.emplace_back(t, t->runLoop_);
    }
    for (auto& [target, loop] : targets) {
        Ref<SCNetworkReachability> keep = target;
        loop->perform([keep] {
            // With the simulation gone, check asks the system: after simulated 0, a system answer
            // of 2 is delivered, while an answer of 0 causes no callback.
            if (keep->runLoop_) keep->check();
        });
    }
}
