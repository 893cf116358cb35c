#pragma once
// The bootstrap: the one OAuth request ("bootstrap.xml") that turns this
// device (and a known user id) into a logged-in client. It sends the device
// identity, the offline synchronisation dates and the usage statistics, and
// distributes the reply: the access token pair to the provider, the user
// options and counts, the presence fields, the offline data.
//
// One bootstrap runs at a time. A caller who asks while one runs is told the
// running one's outcome (its own invocations run with it), so every caller
// hears exactly once. A service singleton: initializeService at start-up,
// shutdownService at shutdown.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/Ref.h"
#include "OFInvocation.h"
#include "OFService.h"

class OFBootstrap;
class OFInvocation;
class OFQueryStringWriter;
class OFResource;

class OFBootstrapService : public OFService {
    NS_CLASS(OFBootstrapService, OFService)
    OF_SERVICE(OFBootstrapService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // Starts a bootstrap; the failure invocation runs at once (with nil) when
    // the player has not approved the client or it is disabled.
    static void doBootstrapWithNewAccount(bool newAccount, const std::string& userId, OFInvocation* onSuccess,
                                          OFInvocation* onFailure);
    static bool bootstrapInProgress();

    // The bootstrap of a reply that logs someone in: one with a token pair and
    // a user, who is the one asked for when one was; nullptr otherwise.
    static OFBootstrap* acceptableReply(NSObject* series, const std::string& askedUserId);

    // --- steps ------------------------------------------------------------------------
    // On the provider's request thread: stores the reply, then finishes on the main thread.
    void bootstrapSucceededOnBootstrapThread(NSObject* series);
    void bootstrapSucceeded(NSObject* series);
    void bootstrapFailed(NSObject* reason);

    // --- what the offline store and presence add -------------------------------------
    // Until those parts are in the client, the start-up installs what they do
    // here; each hook may be empty.
    struct Hooks {
        // Adds "achievements_sync_date" and "leaderboards_sync_date" for the user.
        std::function<void(OFQueryStringWriter*, const std::string& userId)> offlineParams;
        // Element 1 of the reply (the offline data) and the bootstrap.
        std::function<void(OFResource* offline, OFBootstrap* bootstrap)> syncOffline;
        // The offline reply's classes.
        std::function<void(OFResourceMap&)> offlineResources;
        // Queue, HTTP piping, and whether to connect now.
        std::function<void(const std::string& queue, bool pipeHttp, bool connect)> presence;
    };
    static void setHooks(Hooks hooks);
    static Hooks hooks();

    void serviceWillShutdown() override;

private:
    void finish(bool success, NSObject* argument);

    struct Waiter {
        Ref<OFInvocation> success, failure;
    };
    std::mutex lock_;
    std::vector<Waiter> waiters_;  // the first is the bootstrap's own caller
    // This instance's: a bootstrap still on its way when the client shut down
    // must not hold back every bootstrap of a client started again.
    std::atomic<bool> inProgress_{false};
    bool bootstrapIsForNewUser_ = false;
    std::string requestedUserId_;  // "" when none was sent
};
