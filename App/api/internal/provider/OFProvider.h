#pragma once
// The one gateway of the client's OAuth-signed requests: owns the OAuth
// client made from the game's product key and secret, a request thread, the
// queue of pending requests and the list of loaders in flight. Requests are
// dispatched one per turn of the request thread, in the order queued; their
// replies are handled on that thread and their results reach callers through
// their invocations.
//
// The queue, the list and the flags are guarded by one lock. The request
// thread turns its run loop in slices of a second, so that the loaders'
// callbacks and the invocations made for it are delivered; queueing wakes it
// and ends the turn, so the next request leaves at once. shutdown (also run
// when the provider goes) cancels everything and ends the thread within a
// time limit.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/Ref.h"

class NSArray;
class NSRunLoop;
class OFActionRequest;
class OFInvocation;
class OFNotificationData;
class OFOAuthAPI;
class OFOAuthAPIRequestLoader;
class OFProviderHost;
class OFRequestHandle;

class OFProvider : public NSObject {
    NS_CLASS(OFProvider, NSObject)

    // Autoreleased. The server is the setting "server-url" (ending in "/").
    static OFProvider* providerWithProductKey(const std::string& productKey, const std::string& productSecret);
    bool initWithProductKey(const std::string& productKey, const std::string& productSecret);
    // The same against a server given here.
    bool initWithProductKey(const std::string& productKey, const std::string& productSecret,
                            const std::string& serverUrl);

    // The provider of the running client: the last one started and not yet
    // shut down (autoreleased for the caller), or nullptr.
    static OFProvider* sharedProvider();
    // While the shared provider has requests whose replies are not yet
    // handed on: since when (see NSRunLoop::addBackgroundWork).
    static NSRunLoop::BusySince sharedBusySince();
    // Whether a request is queued, in flight, being dispatched, or has its
    // reply being handed on to its caller: false once every reply is handed on.
    bool hasWorkInHand() const;

    // The host answering approval, screens and login (not owned); nullptr
    // restores the default.
    void setHost(OFProviderHost* host);
    OFProviderHost* host() const;

    // Queues a signed request for the path (relative to the server root).
    // A request that needs the player while the player has not approved the
    // social features, or while the client is disabled, is not sent: the
    // answer is nullptr and the failure invocation runs once, later, with a
    // loader that has no response. With `callerTellsFailure` an ordinary
    // refusal or transport error shows no error of the request layer: the
    // caller tells it (see OFActionRequest::setCallerTellsFailure).
    OFRequestHandle* performAction(const std::string& path, NSArray* parameters, const std::string& httpMethod,
                                   OFInvocation* onSuccess, OFInvocation* onFailure, int requestType,
                                   OFNotificationData* notice, bool requiresAuthentication = true,
                                   bool callerTellsFailure = false);
    // The loader of such a request, not queued (autoreleased).
    OFOAuthAPIRequestLoader* getRequestForAction(const std::string& path, NSArray* parameters,
                                                 const std::string& httpMethod, OFInvocation* onSuccess,
                                                 OFInvocation* onFailure);
    void actionRequestWithLoader(OFOAuthAPIRequestLoader* loader, int requestType, OFNotificationData* notice,
                                 bool requiresAuthentication);

    // A pending request leaves the queue (the others keep their order); one
    // in flight is cancelled. Nobody is told.
    void cancelRequest(OFOAuthAPIRequestLoader* loader);
    // Cancels every pending and running request.
    void destroyAllPendingRequests();
    // Forgets the tokens and tells the host the player is gone.
    void destroyLocalCredentials();

    bool isAuthenticated() const;
    void setAccessToken(const std::string& token, const std::string& secret);
    std::string getRequestToken() const;
    std::string getAccessToken() const;
    // The token steps, queued as requests of type 2 that need no player.
    void retrieveRequestToken();
    void retrieveAccessToken();
    bool willSilentlyDiscardAction();

    void startupRequestThread();
    // Ends the request thread; answers whether it ended within the limit
    // (a thread that did not is left to finish on its own).
    bool cleanupRequestThread(double timeLimitSeconds = 2.0);
    // destroyAllPendingRequests, then cleanupRequestThread.
    void shutdown();

    // Whether the calling thread is the request thread of a provider that has
    // shut down: one that did not end within its time limit and still
    // finishes what it was doing, on its own.
    static bool onRequestThreadOfAShutDownProvider();

    // The request thread's run loop, to name it as an invocation's thread.
    NSRunLoop* requestThread() const;
    OFOAuthAPI* oauthApi() const { return mOAuthApi; }
    const std::string& serverUrl() const { return mServerUrl; }

    // Completion of every queued loader, on the request thread.
    void _loaderFinished(OFOAuthAPIRequestLoader* loader, OFInvocation* next);

    // Whether the loader is among those in flight (not cancelled since it was taken).
    bool isInFlight(OFOAuthAPIRequestLoader* loader) const;

    // For tests: the loaders of the pending requests, oldest first, and the
    // loaders in flight.
    std::vector<OFOAuthAPIRequestLoader*> pendingLoaders() const;
    std::size_t activeLoaderCount() const;

    ~OFProvider() override;

    struct State;
    // What a queued request keeps of its provider, and the provider it names
    // while that has not shut down (nullptr after).
    std::weak_ptr<State> stateHandle() const { return mState; }
    static OFProvider* runningProvider(const std::weak_ptr<State>& state);

private:
    void queue(OFActionRequest* request);
    void routeCompletionThroughProvider(OFOAuthAPIRequestLoader* loader);

    Ref<OFOAuthAPI> mOAuthApi;
    std::string mServerUrl;
    std::shared_ptr<State> mState;
};
