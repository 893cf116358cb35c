#pragma once
// Whether the API server (the host of the setting "server-url") can be
// reached: 0 not reachable, 1 reachable, 2 reachable over the cellular
// network, 3 not known yet. Observers hear every update, on the main thread.
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "SystemConfiguration/SCNetworkReachability.h"

enum OFReachabilityStatus {
    OFReachabilityNotReachable = 0,
    OFReachabilityReachable = 1,
    OFReachabilityReachableViaCellular = 2,
    OFReachabilityUnknown = 3,
};

class OFReachabilityObserver {
public:
    virtual ~OFReachabilityObserver() = default;
    virtual void reachabilityChangedFrom(int oldStatus, int newStatus) = 0;
};

class OFReachability : public NSObject {
    NS_CLASS(OFReachability, NSObject)

    static void initializeReachability();
    static void shutdownReachability();
    static OFReachability* instance();
    // The current status (0 when there is no instance).
    static int reachability();
    static bool isConnectedToInternet();
    // Not retained; added twice, told twice.
    static void addObserver(OFReachabilityObserver* observer);
    // The first entry for it; nothing when absent.
    static void removeObserver(OFReachabilityObserver* observer);

    bool init() override;
    ~OFReachability() override;
    void _setReachabilityFromFlags(SCNetworkReachabilityFlags flags);

    int status() const { return status_; }
    SCNetworkReachability* target() const { return reachability_; }

private:
    static void callback(SCNetworkReachability* target, SCNetworkReachabilityFlags flags, void* info);

    Ref<SCNetworkReachability> reachability_;
    int status_ = OFReachabilityUnknown;
    std::vector<OFReachabilityObserver*> observers_;
    bool iteratingObservers_ = false;
};
