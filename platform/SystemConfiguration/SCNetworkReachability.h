#pragma once
// Reachability of a host as a flag word, and callbacks when it changes.
//
// The flags come from the kernel's interface and route state: a default route
// over an interface that is up makes a remote host reachable; a loopback host
// is reachable and local. A target scheduled on a run loop gets its first
// callback on that loop soon after scheduling and then one whenever its flags
// change (the state is looked at every `pollInterval` seconds). Tests replace
// the system's answer with flags of their own (setSimulatedFlags), which every
// scheduled target is told about at once.
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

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

    // The system's answer for a host, without simulation.
    static SCNetworkReachabilityFlags systemFlagsForHost(const std::string& hostName);
    // The system's answer for the local network, without simulation.
    static SCNetworkReachabilityFlags systemFlagsForLinkLocal();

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
