/*
 * Carries one API request from the provider's queue to its outcome. The request puts its own
 * failure step in front of the loader's, and queueing then ties it to a provider. On its turn it
 * goes to the login flow or its loader is started, with or without a notice. The loader is the
 * state the threads share: whichever path takes it out under the lock settles the request, so
 * later attempts find nothing. A failure comes back here to be turned into a message by the host,
 * then travels on to the invocation that was there before.
 */
#include "OFActionRequest.h"

#include "Foundation/NSError.h"
#include "Foundation/NSStringFormat.h"
#include "Network/NSHTTPURLResponse.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFProvider.h"
#include "OFProviderHost.h"

NS_IMPLEMENT_CLASS(OFActionRequest, NSObject, cls.method("_onFailure:nextCall:", &OFActionRequest::_onFailure);)

OFActionRequest::~OFActionRequest() = default;

OFActionRequest* OFActionRequest::actionRequestWithLoader(OFOAuthAPIRequestLoader* loader, int requestType,
                                                          OFNotificationData* notice, bool requiresAuthentication) {
    return NSMakeAutoreleased<OFActionRequest>([&](OFActionRequest* r) {
        return r->initWithLoader(loader, requestType, notice, requiresAuthentication);
    });
}

bool OFActionRequest::initWithLoader(OFOAuthAPIRequestLoader* loader, int requestType, OFNotificationData* notice,
                                     bool requiresAuthentication) {
    if (!loader) return false;
    mLoader = loader;
    // The failure invocation already set, such as the provider's completion, is read first and
    // becomes `next`, so error texts are decided before the provider and the caller hear of the
    // failure.
    loader->setFailureInvocation(
        OFInvocation::invocationForTarget(this, sel("_onFailure:nextCall:"), loader->failureInvocation()));
    mRequestType = requestType;
    mNoticeData = notice;
    mRequiresAuthentication = requiresAuthentication;
    return true;
}

OFOAuthAPIRequestLoader* OFActionRequest::loader() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mLoader;
}

Ref<OFOAuthAPIRequestLoader> OFActionRequest::takeLoader() {
    std::lock_guard<std::mutex> guard(mLock);
    // Leaves mLoader empty, so a second taker gets null and does nothing. From then on loader() is
    // null too, and a cancel finds the loader through the provider's in-flight list instead.
    Ref<OFOAuthAPIRequestLoader> loader = std::move(mLoader);
    return loader;
}

void OFActionRequest::setProvider(OFProvider* provider) {
    std::lock_guard<std::mutex> guard(mLock);
    mProviderState = provider ? provider->stateHandle() : std::weak_ptr<OFProvider::State>();
    // Tells a request that was never queued from one whose provider has gone; both would otherwise
    // just give a null provider.
    mQueued = provider != nullptr;
}

OFProvider* OFActionRequest::runningProvider(bool& queued) const {
    std::weak_ptr<OFProvider::State> state;
    {
        // The lock covers only the copy. The provider's cancelRequest calls loader() while holding
        // the state's lock, so taking that lock under mLock would reverse the order and could
        // deadlock.
        std::lock_guard<std::mutex> guard(mLock);
        queued = mQueued;
        state = mProviderState;
    }
    return queued ? OFProvider::runningProvider(state) : nullptr;
}

void OFActionRequest::dispatch(OFProvider* provider) {
    if (!provider) {
        // The provider is shutting down.
        discard();
        return;
    }
    OFProviderHost* host = provider->host();
    // The loader is not taken yet, so the login flow receives a request that still holds it.
    // Offline, login is skipped and the load itself is left to fail.
    if (mRequiresAuthentication && !provider->isAuthenticated() && host->isConnectedToInternet()) {
        host->launchLoginFlowForRequest(this);
        return;
    }
    // Asked before the loader is taken, so that a cancel while the host answers is seen below.
    bool fullScreen = host->isShowingFullScreen();
    Ref<OFOAuthAPIRequestLoader> loader = takeLoader();
    if (!loader) return;
    // Cancelled (or everything destroyed) while this turn was deciding: never started.
    if (!provider->isInFlight(loader)) return;
    if (mRequestType < 0 || mRequestType > 3) {
        // A type nobody knows is never loaded; its caller still hears of it.
        OFLog(kOFLogRankDiagnostic, "Dropped a request of unknown type %d", mRequestType);
        // Detached first so the loader cannot report again, then run by hand. The chain passes
        // through _onFailure to the provider's completion, which removes the loader from those in
        // flight.
        Ref<OFInvocation> failure = loader->failureInvocation();
        loader->setSuccessInvocation(nullptr);
        loader->setFailureInvocation(nullptr);
        if (failure) failure->invokeWith(loader);
        return;
    }
    // While the host shows full screen, types 1 and 2 also load without a notice.
    if (fullScreen || mRequestType == 0 || mRequestType == 3)
        loader->loadSynchronously(false);
    else
        OFNotification::sharedInstance()->showBackgroundNoticeForLoader(loader, mNoticeData);
}

void OFActionRequest::abandonInLightOfASeriousError() {
    Ref<OFOAuthAPIRequestLoader> loader = takeLoader();
    if (!loader) return;
    Ref<OFInvocation> failure = loader->failureInvocation();
    loader->setSuccessInvocation(nullptr);
    loader->setFailureInvocation(nullptr);
    if (failure) failure->invokeWith(loader);
}

void OFActionRequest::discard() {
    Ref<OFOAuthAPIRequestLoader> loader = takeLoader();
    if (loader) loader->cancel();
}

void OFActionRequest::_onFailure(OFOAuthAPIRequestLoader* loader, OFInvocation* next) {
    Ref<OFActionRequest> keep(this);
    bool queued = false;
    OFProvider* provider = runningProvider(queued);
    // A reply handed on just before its client shut down reaches nobody, as a
    // cancelled one does: its error must not show over whatever runs next.
    if (queued && !provider) return;
    // A caller that tells its own failures still gets the statuses that
    // concern the whole client (maintenance, upgrade, not authorised); the
    // transport error text is its own to tell.
    if (loader && mRequestType != OFActionRequestSilentIgnoreErrors && !_checkAndHandleHttpErrors(loader) &&
        !mCallerTellsFailure.load() && loader->error()) {
        NSError* error = loader->error();
        // A first failure with code -1009 and no HTTP response ends in "(-1009[0])".
        std::string text = NSFormat("%@ (%d[%d])", error->localizedDescription(), static_cast<int>(error->code()),
                                    mPreviousHttpStatusCode.load());
        // The default host serves only requests never queued; a provider that shut down has
        // returned above.
        OFProviderHost* host = provider ? provider->host() : OFProviderHost::defaultHost();
        host->displayRequestFailure(text, error->code() == -1009 || error->code() == -1004);
    }
    if (next) next->invokeWith(loader);
}

bool OFActionRequest::_checkAndHandleHttpErrors(OFOAuthAPIRequestLoader* loader) {
    bool queued = false;
    OFProvider* provider = runningProvider(queued);
    OFProviderHost* host = provider ? provider->host() : OFProviderHost::defaultHost();
    bool errorScreensAllowed = host->areErrorScreensAllowed();
    NSHTTPURLResponse* response = loader->oauthResponse() ? loader->oauthResponse()->urlResponse() : nullptr;
    if (!response) return false;
    int status = static_cast<int>(response->statusCode());
    // Recorded before any case returns, so failedNotAuthorized() holds after a 401 even when no
    // text is shown. Without a response the earlier value stays.
    mPreviousHttpStatusCode = status;
    switch (status) {
        case 450:
            host->displayServerMaintenanceNotice(loader->data());
            // When error screens are not allowed this answers false, so _onFailure may still show
            // the loader's own error.
            return errorScreensAllowed;
        case 430:
            return true;
        case 426:
            host->displayUpgradeRequiredErrorMessage(loader->data());
            return errorScreensAllowed;
        case 401:
            if (!mRequiresAuthentication) return false;
            host->displayErrorMessage("An unknown error has occurred. Please try again.");
            return true;
        case 403:
        case 406:
            return false;
        default:
            // A 404 without a loader error gets the general text, or none if the caller tells its
            // failures. A 500 with a loader error answers false, leaving the text to _onFailure.
            if (status < 400) return false;
            if (loader->error()) return false;
            // An ordinary refusal: the caller explains it (its reasons, its alert).
            if (mCallerTellsFailure.load()) return true;
            host->displayErrorMessage("Please try your request again in a few moments.");
            return true;
    }
}
