#include "OFProvider.h"

#include <algorithm>
#include <chrono>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "OFActionRequest.h"
#include "OFFBSession.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFNotificationData.h"
#include "OFOAuthAPI.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFOAuthCredentialConcreteStore.h"
#include "OFPresenceService.h"
#include "OFProviderHost.h"
#include "OFRequestHandle.h"
#include "OFRequestHandlesForModule.h"
#include "OFSettings.h"

NS_IMPLEMENT_CLASS(OFProvider, NSObject, cls.method("_loaderFinished:nextInvocation:", &OFProvider::_loaderFinished);)

// What the request thread shares with the provider. The thread keeps it alive
// on its own, so a thread that outlives its time limit touches nothing freed.
struct OFProvider::State {
    std::mutex lock;
    std::condition_variable finished;  // the thread has ended
    std::deque<Ref<OFActionRequest>> pending;
    std::vector<Ref<OFOAuthAPIRequestLoader>> active;
    bool cancelled = false;
    bool ended = false;
    bool running = false;
    Ref<NSRunLoop> runLoop;
    std::thread thread;
    OFProvider* owner = nullptr;  // cleared when the provider shuts down
    OFProviderHost* host = nullptr;

    // Requests being dispatched on the thread, and finished loaders whose
    // replies are being handed on: work that is in neither list.
    int delivering = 0;
    std::chrono::steady_clock::time_point busySince;

    bool hasWork() const { return !pending.empty() || !active.empty(); }
    bool busy() const { return hasWork() || delivering > 0; }
    // Before work is added (under `lock`): when an idle provider became busy.
    void takeWorkLocked() {
        if (!busy()) busySince = std::chrono::steady_clock::now();
    }
    // Cuts the run loop's current slice short.
    void nudge() {
        if (runLoop) runLoop->perform([] {});
    }
};

namespace {
std::mutex gSharedLock;
OFProvider* gSharedProvider = nullptr;

// A loader in flight belongs to the request thread, so it is cancelled there.
// It has already left the list of loaders in flight, so whatever it still
// reports before then reaches nobody.
void cancelOnRequestThread(const std::shared_ptr<OFProvider::State>& state, Ref<OFOAuthAPIRequestLoader> loader) {
    NSRunLoop* loop = state->runLoop;
    if (!loop || loop->isClosed() || NSRunLoop::currentRunLoop() == loop) {
        loader->cancel();
        return;
    }
    loop->perform([loader] { loader->cancel(); });
}

// The state of the provider whose request thread this is (kept alive by the
// thread itself), nullptr on other threads.
thread_local OFProvider::State* t_requestThreadState = nullptr;

void threadMain(std::shared_ptr<OFProvider::State> state) {
    t_requestThreadState = state.get();
    // What this thread hands on (replies, their parsed results) and has not
    // been taken by its thread when the client shuts down reaches nobody, as
    // a cancelled request: the next client started would get it instead.
    OFInvocation::guardCallsPostedFromThisThread(
        [weak = std::weak_ptr<OFProvider::State>(state)] { return OFProvider::runningProvider(weak) != nullptr; });
    {
        std::lock_guard<std::mutex> guard(state->lock);
        // The loop this thread made is handed to the state, which outlives the thread.
        state->runLoop = Ref<NSRunLoop>::adopt(NSRunLoop::currentRunLoop());
    }
    state->finished.notify_all();
    for (;;) {
        NSAutoreleasePool pool;
        Ref<OFActionRequest> request;
        // Not retained: a provider going away waits here for this turn to end.
        OFProvider* owner = nullptr;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            if (state->cancelled) break;
            if (!state->pending.empty()) {
                request = std::move(state->pending.front());
                state->pending.pop_front();
                ++state->delivering;
                if (OFOAuthAPIRequestLoader* loader = request->loader()) state->active.emplace_back(loader);
                owner = state->owner;
            }
        }
        if (request) {
            struct Dispatched {
                OFProvider::State& state;
                ~Dispatched() {
                    std::lock_guard<std::mutex> guard(state.lock);
                    --state.delivering;
                }
            } dispatched{*state};
            request->dispatch(owner);
        }
        request = nullptr;
        // One turn: deliver the loaders' callbacks and the invocations made for
        // this thread for up to a second. Queueing and cancelling post to the
        // run loop, so an idle thread sleeps there and wakes at once for new
        // work, which also ends the turn.
        double end = NSClock::monotonic() + 1.0;
        bool stop = false;
        double wait = 0;  // the first pass only delivers what is ready
        for (;;) {
            state->runLoop->runOnce(wait);
            std::lock_guard<std::mutex> guard(state->lock);
            if (state->cancelled) {
                stop = true;
                break;
            }
            if (!state->pending.empty()) break;
            wait = end - NSClock::monotonic();
            if (wait <= 0) break;
        }
        if (stop) break;
    }
    {
        // Cancels posted by the provider, and callbacks that nobody hears any more.
        NSAutoreleasePool pool;
        for (int i = 0; i < 100 && state->runLoop->runOnce(0); ++i) {
        }
    }
    std::vector<Ref<OFOAuthAPIRequestLoader>> leftovers;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        leftovers.swap(state->active);
    }
    // A request dispatched while the provider was shutting down is cancelled
    // here, as its callbacks would come to a loop nobody turns.
    for (auto& loader : leftovers) loader->cancel();
    leftovers.clear();
    {
        NSAutoreleasePool pool;
        // Callbacks of cancelled connections may still come for this thread:
        // they are dropped from now on.
        state->runLoop->close();
    }
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->ended = true;
    }
    state->finished.notify_all();
}
}  // namespace

OFProvider* OFProvider::providerWithProductKey(const std::string& productKey, const std::string& productSecret) {
    return NSMakeAutoreleased<OFProvider>(
        [&](OFProvider* p) { return p->initWithProductKey(productKey, productSecret); });
}

bool OFProvider::initWithProductKey(const std::string& productKey, const std::string& productSecret) {
    return initWithProductKey(productKey, productSecret, OFSettings::instance()->getSetting("server-url"));
}

bool OFProvider::initWithProductKey(const std::string& productKey, const std::string& productSecret,
                                    const std::string& serverUrl) {
    mServerUrl = serverUrl;
    NSDictionary* credentials = NSDictionary::dictionaryWithEntries(
        {{kOFOAuthCredentialConsumerKey, NSString::stringWithString(productKey)},
         {kOFOAuthCredentialConsumerSecret, NSString::stringWithString(productSecret)}});
    NSURL* base = NSURL::URLWithString(serverUrl);
    mOAuthApi = Ref<OFOAuthAPI>::adopt(
        NSMake<OFOAuthAPI>([&](OFOAuthAPI* api) { return api->initWithCredentials(credentials, base); }));
    if (!mOAuthApi) return false;
    mOAuthApi->setOauthRequestTokenURL(NSURL::URLWithString(serverUrl + "oauth/request_token"));
    mOAuthApi->setOauthAuthorizeTokenURL(NSURL::URLWithString(serverUrl + "oauth/authorize"));
    mOAuthApi->setOauthGetAccessTokenURL(NSURL::URLWithString(serverUrl + "oauth/access_token"));
    mState = std::make_shared<State>();
    mState->owner = this;
    startupRequestThread();
    return true;
}

OFProvider::~OFProvider() {
    shutdown();
    std::lock_guard<std::mutex> guard(gSharedLock);
    if (gSharedProvider == this) gSharedProvider = nullptr;
}

bool OFProvider::onRequestThreadOfAShutDownProvider() {
    State* state = t_requestThreadState;
    if (!state) return false;
    std::lock_guard<std::mutex> guard(state->lock);
    return state->owner == nullptr;
}

OFProvider* OFProvider::runningProvider(const std::weak_ptr<State>& state) {
    std::shared_ptr<State> s = state.lock();
    if (!s) return nullptr;
    std::lock_guard<std::mutex> guard(s->lock);
    return s->owner;
}

OFProvider* OFProvider::sharedProvider() {
    std::lock_guard<std::mutex> guard(gSharedLock);
    return NSAutorelease(NSRetain(gSharedProvider));
}

void OFProvider::setHost(OFProviderHost* host) {
    std::lock_guard<std::mutex> guard(mState->lock);
    mState->host = host;
}

OFProviderHost* OFProvider::host() const {
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->host ? mState->host : OFProviderHost::defaultHost();
}

NSRunLoop* OFProvider::requestThread() const {
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->runLoop;
}

void OFProvider::startupRequestThread() {
    std::unique_lock<std::mutex> guard(mState->lock);
    if (mState->running) return;
    mState->running = true;
    mState->thread = std::thread(threadMain, mState);
    // Invocations for the request thread name its run loop, so it must exist first.
    mState->finished.wait(guard, [&] { return mState->runLoop != nullptr; });
    guard.unlock();
    std::lock_guard<std::mutex> shared(gSharedLock);
    gSharedProvider = this;
    // A fixed-step run's frames wait for the shared provider's requests (see NSRunLoop).
    static std::once_flag waitAdded;
    std::call_once(waitAdded, [] { NSRunLoop::addBackgroundWork(&OFProvider::sharedBusySince); });
}

NSRunLoop::BusySince OFProvider::sharedBusySince() {
    std::shared_ptr<State> state;
    {
        std::lock_guard<std::mutex> shared(gSharedLock);
        if (gSharedProvider) state = gSharedProvider->mState;
    }
    if (!state) return std::nullopt;
    std::lock_guard<std::mutex> guard(state->lock);
    if (!state->busy() || state->ended) return std::nullopt;
    return state->busySince;
}

bool OFProvider::cleanupRequestThread(double timeLimitSeconds) {
    if (!mState) return true;
    std::unique_lock<std::mutex> guard(mState->lock);
    if (!mState->running) return true;
    mState->running = false;
    mState->cancelled = true;
    mState->owner = nullptr;
    mState->nudge();
    bool ended = mState->finished.wait_for(guard, std::chrono::duration<double>(timeLimitSeconds),
                                           [&] { return mState->ended; });
    std::thread thread = std::move(mState->thread);
    guard.unlock();
    if (ended) {
        thread.join();
    } else {
        OFLog(kOFLogRankDeveloperWarning, "The request thread did not end within %.1f s; left to finish on its own",
              timeLimitSeconds);
        thread.detach();
    }
    std::lock_guard<std::mutex> shared(gSharedLock);
    if (gSharedProvider == this) gSharedProvider = nullptr;
    return ended;
}

void OFProvider::shutdown() {
    destroyAllPendingRequests();
    cleanupRequestThread();
}

bool OFProvider::willSilentlyDiscardAction() {
    OFProviderHost* h = host();
    return !h->hasUserApprovedRivor() || h->isDisabled();
}

OFOAuthAPIRequestLoader* OFProvider::getRequestForAction(const std::string& path, NSArray* parameters,
                                                         const std::string& httpMethod, OFInvocation* onSuccess,
                                                         OFInvocation* onFailure) {
    NSRunLoop* thread = requestThread();
    SEL finished = sel("_loaderFinished:nextInvocation:");
    return mOAuthApi->createLoaderForMethod(path, NSURL::URLWithString(mServerUrl), parameters, httpMethod,
                                            OFInvocation::invocationForTarget(this, finished, onSuccess, thread),
                                            OFInvocation::invocationForTarget(this, finished, onFailure, thread));
}

OFRequestHandle* OFProvider::performAction(const std::string& path, NSArray* parameters,
                                           const std::string& httpMethod, OFInvocation* onSuccess,
                                           OFInvocation* onFailure, int requestType, OFNotificationData* notice,
                                           bool requiresAuthentication, bool callerTellsFailure) {
    // Without a server nothing is sent anywhere.
    if ((requiresAuthentication && willSilentlyDiscardAction()) || mServerUrl.empty()) {
        // Not sent; the caller still hears of it once, with a loader that has no response.
        OFOAuthAPIRequestLoader* unsent = mOAuthApi->createLoaderForMethod(
            path, NSURL::URLWithString(mServerUrl), parameters, httpMethod, nullptr, nullptr);
        if (onFailure) onFailure->invokeWith(unsent);
        return nullptr;
    }
    OFOAuthAPIRequestLoader* loader = getRequestForAction(path, parameters, httpMethod, onSuccess, onFailure);
    if (!loader) return nullptr;
    OFRequestHandle* handle = OFRequestHandle::requestHandle(loader);
    OFActionRequest* request =
        OFActionRequest::actionRequestWithLoader(loader, requestType, notice, requiresAuthentication);
    if (!request) return handle;
    if (callerTellsFailure) request->setCallerTellsFailure();
    queue(request);
    return handle;
}

void OFProvider::actionRequestWithLoader(OFOAuthAPIRequestLoader* loader, int requestType, OFNotificationData* notice,
                                         bool requiresAuthentication) {
    OFActionRequest* request =
        OFActionRequest::actionRequestWithLoader(loader, requestType, notice, requiresAuthentication);
    if (request) queue(request);
}

void OFProvider::queue(OFActionRequest* request) {
    request->setProvider(this);
    std::lock_guard<std::mutex> guard(mState->lock);
    if (!mState->running || mServerUrl.empty()) {
        // No thread to run it: dropped as a cancel would.
        request->discard();
        return;
    }
    mState->takeWorkLocked();
    mState->pending.emplace_back(request);
    mState->nudge();
}

void OFProvider::_loaderFinished(OFOAuthAPIRequestLoader* loader, OFInvocation* next) {
    Ref<OFOAuthAPIRequestLoader> keep(loader);
    bool inFlight = false;
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        auto& active = mState->active;
        auto it = std::find_if(active.begin(), active.end(), [&](const auto& l) { return l.get() == loader; });
        if (it != active.end()) {
            active.erase(it);
            inFlight = true;
            ++mState->delivering;
        }
    }
    // Settled once the reply is handed on (a fixed-step frame waits for that).
    struct HandedOn {
        State* state;
        ~HandedOn() {
            if (!state) return;
            std::lock_guard<std::mutex> guard(state->lock);
            --state->delivering;
        }
    } handedOn{inFlight ? mState.get() : nullptr};
    OFRequestHandlesForModule::completeRequest(loader);
    // A loader cancelled while its reply was on the way reports to nobody.
    if (inFlight && next) next->invokeWith(loader);
}

void OFProvider::cancelRequest(OFOAuthAPIRequestLoader* loader) {
    if (!loader) return;
    Ref<OFOAuthAPIRequestLoader> cancelled;
    Ref<OFActionRequest> dropped;
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        auto& active = mState->active;
        auto it = std::find_if(active.begin(), active.end(), [&](const auto& l) { return l.get() == loader; });
        if (it != active.end()) {
            cancelled = std::move(*it);
            active.erase(it);
        } else {
            auto& pending = mState->pending;
            auto p = std::find_if(pending.begin(), pending.end(), [&](const auto& r) { return r->loader() == loader; });
            if (p != pending.end()) {
                dropped = std::move(*p);
                pending.erase(p);
            }
        }
    }
    // Outside the lock: cancelling reaches the handle registry.
    if (cancelled) {
        OFRequestHandlesForModule::completeRequest(cancelled);
        cancelOnRequestThread(mState, std::move(cancelled));
    }
    if (dropped) dropped->discard();
}

void OFProvider::destroyAllPendingRequests() {
    if (!mState) return;
    std::vector<Ref<OFOAuthAPIRequestLoader>> active;
    std::deque<Ref<OFActionRequest>> pending;
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        active.swap(mState->active);
        pending.swap(mState->pending);
    }
    for (auto& loader : active) {
        OFRequestHandlesForModule::completeRequest(loader);
        cancelOnRequestThread(mState, std::move(loader));
    }
    for (auto& request : pending) request->discard();
}

void OFProvider::destroyLocalCredentials() {
    OFLog(kOFLogRankDiagnostic, "destroy local credentials");
    mOAuthApi->removeAllCredentials();
    // The Facebook session belongs to the player who leaves: its keys and
    // the login host's cookies must not pass to the next one on the device.
    OFFBSession::logoutGlobalSession();
    // Presence carries the player's token: it ends with the credentials.
    if (OFPresenceService* presence = OFPresenceService::sharedInstance()) presence->disconnect();
    host()->userLoggedOut();
}

bool OFProvider::isAuthenticated() const { return mOAuthApi->isAuthenticated(); }

void OFProvider::setAccessToken(const std::string& token, const std::string& secret) {
    mOAuthApi->setAccessTokenAndSecret(token, secret);
}

std::string OFProvider::getRequestToken() const { return mOAuthApi->getRequestToken(); }
std::string OFProvider::getAccessToken() const { return mOAuthApi->getAccessToken(); }

void OFProvider::routeCompletionThroughProvider(OFOAuthAPIRequestLoader* loader) {
    // The token loaders come with their own invocations; they pass through
    // the provider's completion so that they leave the list of loaders in flight.
    NSRunLoop* thread = requestThread();
    SEL finished = sel("_loaderFinished:nextInvocation:");
    loader->setSuccessInvocation(OFInvocation::invocationForTarget(this, finished, loader->successInvocation(), thread));
    loader->setFailureInvocation(OFInvocation::invocationForTarget(this, finished, loader->failureInvocation(), thread));
}

void OFProvider::retrieveRequestToken() {
    OFOAuthAPIRequestLoader* loader = mOAuthApi->createLoaderForRequestToken();
    if (!loader) return;
    routeCompletionThroughProvider(loader);
    actionRequestWithLoader(loader, OFActionRequestBackground,
                            OFNotificationData::dataWithText("Starting Authentication", 2), false);
}

void OFProvider::retrieveAccessToken() {
    OFOAuthAPIRequestLoader* loader = mOAuthApi->createLoaderForAccessToken();
    if (!loader) return;
    routeCompletionThroughProvider(loader);
    actionRequestWithLoader(loader, OFActionRequestBackground,
                            OFNotificationData::dataWithText("Finalizing Authentication", 2), false);
}

std::vector<OFOAuthAPIRequestLoader*> OFProvider::pendingLoaders() const {
    std::lock_guard<std::mutex> guard(mState->lock);
    std::vector<OFOAuthAPIRequestLoader*> loaders;
    for (const auto& request : mState->pending) loaders.push_back(request->loader());
    return loaders;
}

bool OFProvider::isInFlight(OFOAuthAPIRequestLoader* loader) const {
    std::lock_guard<std::mutex> guard(mState->lock);
    return std::any_of(mState->active.begin(), mState->active.end(), [&](const auto& l) { return l.get() == loader; });
}

bool OFProvider::hasWorkInHand() const {
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->busy();
}

std::size_t OFProvider::activeLoaderCount() const {
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->active.size();
}
