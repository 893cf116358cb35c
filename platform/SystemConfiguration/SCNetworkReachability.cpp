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
std::optional<SCNetworkReachabilityFlags> gSimulated;
std::vector<SCNetworkReachability*> gScheduled;  // not retained; removed when unscheduled

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

// A default route (IPv4 in /proc/net/route, IPv6 in /proc/net/ipv6_route) over
// an interface that is up and running.
bool hasDefaultRoute(const std::vector<std::string>& upInterfaces) {
    auto up = [&](const std::string& name) {
        return std::find(upInterfaces.begin(), upInterfaces.end(), name) != upInterfaces.end();
    };
    std::ifstream v4("/proc/net/route");
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        if (destination == "00000000" && mask == "00000000" && up(iface)) return true;
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, prefixLength, source, sourceLength, nextHop, metric, refcnt, use, flags, iface;
        if (!(fields >> destination >> prefixLength >> source >> sourceLength >> nextHop >> metric >> refcnt >> use >>
              flags >> iface))
            continue;
        if (prefixLength == "00" && destination == std::string(32, '0') && iface != "lo" && up(iface)) return true;
    }
    return false;
}

}  // namespace

SCNetworkReachabilityFlags SCNetworkReachability::systemFlagsForHost(const std::string& hostName) {
    if (isLoopbackHost(hostName))
        return kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsLocalAddress |
               kSCNetworkReachabilityFlagsIsDirect;
    std::vector<std::string> up;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if ((i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK))
                up.emplace_back(i->ifa_name);
        }
        freeifaddrs(list);
    }
    return hasDefaultRoute(up) ? kSCNetworkReachabilityFlagsReachable : 0;
}

SCNetworkReachabilityFlags SCNetworkReachability::systemFlagsForLinkLocal() {
    bool up = false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    for (ifaddrs* i = list; i; i = i->ifa_next)
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP) &&
            (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK))
            up = true;
    freeifaddrs(list);
    return up ? kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsDirect : 0;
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
    if (timer_) timer_->invalidate();
    std::lock_guard<std::mutex> guard(gLock);
    gScheduled.erase(std::remove(gScheduled.begin(), gScheduled.end(), this), gScheduled.end());
}

bool SCNetworkReachability::getFlags(SCNetworkReachabilityFlags* flags) const {
    {
        std::lock_guard<std::mutex> guard(gLock);
        if (gSimulated) {
            *flags = *gSimulated;
            return true;
        }
    }
    *flags = linkLocal_ ? systemFlagsForLinkLocal() : systemFlagsForHost(host_);
    return true;
}

bool SCNetworkReachability::setCallback(SCNetworkReachabilityCallBack callback, void* info) {
    callback_ = callback;
    info_ = callback ? info : nullptr;
    return true;
}

bool SCNetworkReachability::scheduleWithRunLoop(NSRunLoop* runLoop) {
    if (!runLoop || runLoop_) return runLoop_ == runLoop && runLoop;
    runLoop_ = runLoop;
    lastDelivered_.reset();
    {
        std::lock_guard<std::mutex> guard(gLock);
        gScheduled.push_back(this);
    }
    // The weak link is safe: the timer and the first check run on this loop,
    // and unscheduling (or the destructor) invalidates the timer there.
    SCNetworkReachability* self = this;
    timer_ = NSTimer::timerWithTimeInterval(pollInterval, true, [self](NSTimer*) { self->check(); });
    runLoop->addTimer(timer_);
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
    runLoop_ = nullptr;
    std::lock_guard<std::mutex> guard(gLock);
    gScheduled.erase(std::remove(gScheduled.begin(), gScheduled.end(), this), gScheduled.end());
    return true;
}

void SCNetworkReachability::check() {
    SCNetworkReachabilityFlags flags = 0;
    getFlags(&flags);
    if (lastDelivered_ && *lastDelivered_ == flags) return;
    deliver(flags);
}

void SCNetworkReachability::deliver(SCNetworkReachabilityFlags flags) {
    lastDelivered_ = flags;
    if (callback_) callback_(this, flags, info_);
}

void SCNetworkReachability::setSimulatedFlags(SCNetworkReachabilityFlags flags) {
    std::vector<std::pair<Ref<SCNetworkReachability>, NSRunLoop*>> targets;
    {
        std::lock_guard<std::mutex> guard(gLock);
        gSimulated = flags;
        for (auto* t : gScheduled) targets.emplace_back(t, t->runLoop_);
    }
    for (auto& [target, loop] : targets) {
        Ref<SCNetworkReachability> keep = target;
        loop->perform([keep, flags] {
            if (keep->runLoop_) keep->deliver(flags);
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
            if (keep->runLoop_) keep->check();
        });
    }
}
