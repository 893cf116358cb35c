#pragma once
// One network-reachability target (a host name or an IPv4 address): its flag
// word, what the word means (0 not reachable, 1 through the cellular network,
// 2 through Wi-Fi) and a "NetworkReachabilityChangedNotification" with this
// object whenever its flags change, on the run loop that started the notifier.
#include <netinet/in.h>

#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "SystemConfiguration/SCNetworkReachability.h"

extern const char* const kNetworkReachabilityChangedNotification;

enum NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

class GameEngineReachability : public NSObject {
    NS_CLASS(GameEngineReachability, NSObject)

    // Autoreleased, or nullptr when the platform cannot make the target.
    static GameEngineReachability* reachabilityWithHostName(const std::string& hostName);
    static GameEngineReachability* reachabilityWithAddress(const sockaddr_in* address);
    // Key "InternetConnection": the zero address.
    static GameEngineReachability* reachabilityForInternetConnection();
    // Key "LocalWiFiConnection": the link-local network 169.254.0.0.
    static GameEngineReachability* reachabilityForLocalWiFi();
    // "a.b.c.d" of an address in network byte order.
    static std::string makeAddressKey(in_addr_t address);

    // Keeps the target (nullptr is allowed; every reading then asserts).
    bool initWithReachabilityRef(SCNetworkReachability* ref);
    static bool accessInstanceVariablesDirectly() { return false; }

    // The flags now; 0 when they cannot be read.
    SCNetworkReachabilityFlags reachabilityFlags() const;
    static int networkStatusForFlags(SCNetworkReachabilityFlags flags);
    static int localWiFiStatusForFlags(SCNetworkReachabilityFlags flags);
    int currentReachabilityStatus() const;
    bool isReachable() const;
    bool isReachableViaWiFi() const;
    bool isReachableViaWWAN() const;
    bool connectionRequired() const;
    bool isConnectionRequired() const { return connectionRequired(); }
    bool isInterventionRequired() const;
    bool isConnectionOnDemand() const;
    bool isEqual(const NSObject* other) const override;
    std::string description() const override;
    // "Reachability Flags: WR ctiCDld" with '-' for each clear flag.
    static std::string flagsText(SCNetworkReachabilityFlags flags);

    // Callbacks on the current run loop; answers NO when it cannot register.
    bool startNotifier();
    void stopNotifier();

    const std::string& key() const { return key_; }
    void setKey(const std::string& key) { key_ = key; }
    SCNetworkReachability* reachabilityRef() const { return reachabilityRef_.get(); }
    bool online() const { return online_; }
    void setOnline(bool online) { online_ = online; }

    ~GameEngineReachability() override;

private:
    static void callback(SCNetworkReachability* target, SCNetworkReachabilityFlags flags, void* info);
    bool readFlags(SCNetworkReachabilityFlags* flags, const char* caller) const;

    std::string key_;
    Ref<SCNetworkReachability> reachabilityRef_;
    bool online_ = false;
    NSObject* scheduledLoop_ = nullptr;  // the run loop the notifier runs on, not retained
};
