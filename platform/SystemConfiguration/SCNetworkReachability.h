#pragma once
// Reachability of a host as a flag word, and callbacks when it changes.
//
// The flags come from the kernel's interface and route state: a default route
// over an interface that is up makes a remote host reachable; a loopback host
// is reachable and local. A target scheduled on a run loop gets its first
// callback on that loop soon after scheduling and then one whenever its flags
// change (the state is looked at every `pollInterval` seconds). When the
// interfaces or the route tables cannot be read, nothing is reachable. Tests
// replace the system's answer with flags of their own (setSimulatedFlags),
// which every scheduled target whose flags change is told about at once, or
// point the monitor at interfaces and route tables of their own
// (setSystemSource).
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSRunLoop;
class NSTimer;

using SCNetworkReachabilityFlags = uint32_t;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsTransientConnection = 1u << 0;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsReachable = 1u << 1;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionOnTraffic = 1u << 3;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsInterventionRequired = 1u << 4;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionOnDemand = 1u << 5;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsIsLocalAddress = 1u << 16;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsIsDirect = 1u << 17;
constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsIsWWAN = 1u << 18;

class SCNetworkReachability;
using SCNetworkReachabilityCallBack = void (*)(SCNetworkReachability* target, SCNetworkReachabilityFlags flags,
                                               void* info);

class SCNetworkReachability : public NSObject {
    NS_CLASS(SCNetworkReachability, NSObject)

    // Owned (+1); nullptr for an empty host name.
    static SCNetworkReachability* createWithName(const std::string& hostName);
    // Owned (+1); nullptr for a null address or one not of family AF_INET.
    // The zero address stands for the internet at large (a default route);
    // a link-local one (169.254/16) for the local network, reachable and
    // direct while a network interface with an IPv4 address is up.
    static SCNetworkReachability* createWithAddress(const sockaddr_in* address);
    ~SCNetworkReachability() override;

    const std::string& hostName() const { return host_; }
    // The flags now; false when they cannot be determined.
    bool getFlags(SCNetworkReachabilityFlags* flags) const;

    // A null callback removes it.
    bool setCallback(SCNetworkReachabilityCallBack callback, void* info);
    // One run loop at a time; false when already scheduled elsewhere.
    bool scheduleWithRunLoop(NSRunLoop* runLoop);
    bool unscheduleFromRunLoop(NSRunLoop* runLoop);

    // Thread-safe. Every target answers these flags instead of the system's
    // until clearSimulatedFlags; scheduled targets are told on their loops.
    static void setSimulatedFlags(SCNetworkReachabilityFlags flags);
    static void clearSimulatedFlags();
    // How often scheduled targets look at the system's state (seconds).
    static constexpr double pollInterval = 2.0;

    // The system's answer for a host, without simulation; 0 when the
    // interfaces or the route tables cannot be read (then `known` is false).
    static SCNetworkReachabilityFlags systemFlagsForHost(const std::string& hostName, bool* known = nullptr);
    // The system's answer for the local network, without simulation; 0 when
    // the interfaces cannot be read.
    static SCNetworkReachabilityFlags systemFlagsForLinkLocal(bool* known = nullptr);

    // Where the system's answer comes from. Thread-safe.
    struct Interface {
        std::string name;
        unsigned flags = 0;  // IFF_UP, IFF_RUNNING, IFF_LOOPBACK
        bool ipv4 = false;   // has an IPv4 address
    };
    struct SystemSource {
        // Lists the interfaces (one entry per address, as getifaddrs does);
        // false when they cannot be read.
        std::function<bool(std::vector<Interface>&)> interfaces;
        std::string ipv4Routes = "/proc/net/route";
        std::string ipv6Routes = "/proc/net/ipv6_route";
    };
    // The kernel's: getifaddrs and procfs.
    static SystemSource kernelSource();
    // Tests. Answers the previous source.
    static SystemSource setSystemSource(SystemSource source);

private:
    void check();
    void deliver(SCNetworkReachabilityFlags flags);

    std::string host_;
    bool linkLocal_ = false;
    SCNetworkReachabilityCallBack callback_ = nullptr;
    void* info_ = nullptr;
    NSRunLoop* runLoop_ = nullptr;
    Ref<NSTimer> timer_;
    std::optional<SCNetworkReachabilityFlags> lastDelivered_;
};
