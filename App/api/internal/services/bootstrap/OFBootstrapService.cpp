/*
 * Logs the device in with one POST to "bootstrap.xml" and spreads the reply over the client.
 * Callers queue as waiters; the first one starts the request and later ones share its outcome. The
 * reply is checked and stored on the provider's request thread, then control hops to the main
 * thread, where the flag is cleared and the waiters are told. lock_ guards the waiters and what
 * was asked for, while a separate lock guards the hooks, which can stand in for the offline and
 * presence services.
 */
#include "OFBootstrapService.h"

#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "OFBootstrap.h"
#include "OFEventLog.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFOffline.h"
#include "OFOfflineService.h"
#include "OFGameProfilePageInfo.h"
#include "OFUser.h"
#include "OFPaginatedSeries.h"
#include "OFPresenceService.h"
#include "OFProvider.h"
#include "OFQueryStringWriter.h"
#include "OFSettings.h"
#include "OFVersionUtilities.h"
#include "UIKit/UIDevice.h"
#include "VuzoVedev.h"

// The request and the thread hops reach these methods by selector text, so a name here has to
// match the sel() text used below, colon included.
NS_IMPLEMENT_CLASS(OFBootstrapService, OFService,
    cls.method("bootstrapSucceededOnBootstrapThread:", &OFBootstrapService::bootstrapSucceededOnBootstrapThread);
    cls.method("bootstrapSucceeded:", &OFBootstrapService::bootstrapSucceeded);
    cls.method("bootstrapFailed:", &OFBootstrapService::bootstrapFailed);
)
OF_IMPLEMENT_SERVICE(OFBootstrapService)

namespace {
// Hooks are read both on the thread that starts a bootstrap and on the request thread that stores
// its reply, so each access to gHooks takes this lock.
std::mutex gBootstrapHooksLock;
OFBootstrapService::Hooks gHooks;
}  // namespace

void OFBootstrapService::setHooks(Hooks hooks) {
    std::lock_guard<std::mutex> hold(gBootstrapHooksLock);
    gHooks = std::move(hooks);
}

// Hands out a copy made under the lock. A hook therefore runs with the lock free and may itself
// call setHooks; a copy already taken is not changed by that.
OFBootstrapService::Hooks OFBootstrapService::hooks() {
    std::lock_guard<std::mutex> hold(gBootstrapHooksLock);
    return gHooks;
}

void OFBootstrapService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFBootstrap>(map);
    // The offline reply's classes, as the offline store knows them.
    if (auto share = hooks().offlineResources) {
        share(map);
        return;
    }
    // With no hook installed the classes come from the offline service, or, before that service
    // exists, from the three named here.
    OFResourceMap offline;
    if (OFOfflineService* service = OFOfflineService::sharedInstance()) offline = service->knownResources();
    else {
        addKnownResource<OFOffline>(offline);
        addKnownResource<OFUser>(offline);
        addKnownResource<OFGameProfilePageInfo>(offline);
    }
    for (auto& [name, klass] : offline) map.emplace(name, klass);
}

// Reads the atomic flag without taking lock_, and answers false when there is no service instance.
bool OFBootstrapService::bootstrapInProgress() {
    OFBootstrapService* self = sharedInstance();
    return self && self->inProgress_.load();
}

// The callers of a bootstrap whose answer will never come are let go with the
// client; the instance answers no one after this.
void OFBootstrapService::serviceWillShutdown() {
    // Declared before the guard and so destroyed after it: the dropped invocations are released
    // once lock_ is free again, and whatever their release sets off can take the lock.
    std::vector<Waiter> dropped;
    std::lock_guard<std::mutex> hold(lock_);
    dropped.swap(waiters_);
    inProgress_ = false;
}

// Either joins the running bootstrap or records the request's details and sends it. The details
// must be stored before the request goes out, because the reply is handled on another thread and
// reads them there.
void OFBootstrapService::doBootstrapWithNewAccount(bool newAccount, const std::string& userId,
                                                   OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFBootstrapService* self = sharedInstance();
    OFProvider* provider = OFProvider::sharedProvider();
    // Refused before anything is queued, so the failure invocation runs here on the caller's
    // thread and a running bootstrap is left alone.
    if (!self || !provider || provider->willSilentlyDiscardAction()) {
        if (onFailure) onFailure->invoke();
        return;
    }
    {
        // The flag is tested and set under one hold of the lock, so of two callers arriving
        // together just one sends a request and the other becomes a waiter.
        std::lock_guard<std::mutex> hold(self->lock_);
        if (self->inProgress_.load()) {
            // Told the running bootstrap's outcome.
            self->waiters_.push_back({onSuccess, onFailure});
            // This caller's newAccount and userId go unused. Asking for "42" while a bootstrap for
            // "7" runs brings the outcome of the one for "7".
            return;
        }
        self->inProgress_ = true;
        self->bootstrapIsForNewUser_ = newAccount;
        // Both "" and "0" mean no particular user and are stored as "", which lets acceptableReply
        // take whichever user the server names; "42" is stored as it is and must come back in the
        // reply.
        self->requestedUserId_ = !userId.empty() && userId != "0" ? userId : "";
        self->waiters_.push_back({onSuccess, onFailure});
    }
    // Worked out from the argument, so that requestedUserId_ need not be read outside lock_.
    const bool sendsUserId = !userId.empty() && userId != "0";
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    params->ioNSStringToKey("udid", UIDevice::currentDevice()->uniqueIdentifier());
    if (sendsUserId) params->ioNSStringToKey("user_id", userId);
    if (newAccount) params->ioNSStringToKey("create_new_account", "1");
    params->ioNSStringToKey("device_hardware_version", OFHardwareModelString());
    params->ioNSStringToKey("device_os_version", UIDevice::currentDevice()->systemVersion());
    if (auto offline = hooks().offlineParams) offline(params, userId);
    else OFOfflineService::getBootstrapCallParams(params, sendsUserId ? userId : "");
    VuzoVedev::getUserStatsParams(params);

    // A null pointer says that no user id was sent. Otherwise it points at the caller's own
    // string, which is sure to live only until this method returns.
    VuzoVedev::postBootstrapBegan(sendsUserId ? &userId : nullptr);

    Ref<OFBootstrapService> keep(self);
    // Success is aimed at the request thread, so the reply is stored there; bootstrapSucceeded:
    // runs later, by a hop to the main thread.
    OFInvocation* succeeded = OFInvocation::invocationForTarget(self, sel("bootstrapSucceededOnBootstrapThread:"),
                                                                provider->requestThread());
    OFInvocation* failed = OFInvocation::invocationForTarget(self, sel("bootstrapFailed:"));
    self->_performAction("bootstrap.xml", params->getQueryParametersAsOFURLRequestParameters(), "POST", succeeded,
                         failed, 0, nullptr, false);
}

// Checks in an order that makes each later access valid: the series, its first element, the token
// pair, then the user. With "42" asked, a reply for "7" gives nullptr; with "" asked, a user with
// a non-empty id passes.
OFBootstrap* OFBootstrapService::acceptableReply(NSObject* object, const std::string& asked) {
    auto* series = NSCast<OFPaginatedSeries>(object);
    auto* bootstrap = series && series->count() > 0 ? NSCast<OFBootstrap>(series->objectAtIndex(0)) : nullptr;
    // A reply without a bootstrap, without a token pair or for another user
    // than the one asked logs no one in; nothing of it is stored.
    if (!bootstrap || bootstrap->accessToken().empty() || bootstrap->accessTokenSecret().empty() ||
        !bootstrap->user() || bootstrap->user()->userId().empty() ||
        (!asked.empty() && bootstrap->user()->userId() != asked))
        return nullptr;
    return bootstrap;
}

// Judges the whole reply before it stores the first value, so a refused reply leaves the earlier
// login state as it was. The waiters hear only after the last value is stored.
void OFBootstrapService::bootstrapSucceededOnBootstrapThread(NSObject* object) {
    auto* series = NSCast<OFPaginatedSeries>(object);
    std::string asked;
    {
        std::lock_guard<std::mutex> hold(lock_);
        asked = requestedUserId_;
    }
    OFBootstrap* bootstrap = acceptableReply(series, asked);
    if (!bootstrap) {
        OFLog(kOFLogRankDiagnostic, "OFBootstrapService: the reply holds no login; the bootstrap failed");
        // Passes null as the reason, so the failure invocations run with a null argument, on the
        // main thread.
        performSelectorOnMainThread(sel("bootstrapFailed:"), nullptr, false);
        return;
    }
    // Cleared only once a reply is accepted; after a failed bootstrap the forced check is still
    // pending.
    if (VuzoVedev::mForceUserCheckOnBootstrap()) VuzoVedev::setMForceUserCheckOnBootstrap(false);

    VuzoVedev::storePollingFrequencyDefault(bootstrap->count("polling_frequency_default"));
    VuzoVedev::storePollingFrequencyInChat(bootstrap->count("polling_frequency_in_chat"));
    if (OFProvider* provider = OFProvider::sharedProvider())
        provider->setAccessToken(bootstrap->accessToken(), bootstrap->accessTokenSecret());
    VuzoVedev::setLoggedInUserHasSetName(bootstrap->flag("logged_in_user_has_set_name"));
    VuzoVedev::setLoggedInUserHadFriendsOnBootup(bootstrap->flag("logged_in_user_has_friends"));
    const bool basic = bootstrap->flag("logged_in_user_has_http_basic_credential");
    const bool facebook = bootstrap->flag("logged_in_user_has_fbconnect_credential");
    const bool twitter = bootstrap->flag("logged_in_user_has_twitter_credential");
    VuzoVedev::setLoggedInUserHasHttpBasicCredential(basic);
    VuzoVedev::setLoggedInUserHasFbconnectCredential(facebook);
    VuzoVedev::setLoggedInUserHasTwitterCredential(twitter);
    // One linked credential of the three is enough: false, true, false gives true.
    VuzoVedev::setLoggedInUserHasNonDeviceCredential(basic || facebook || twitter);
    VuzoVedev::setLoggedInUserIsNewUser(bootstrap->flag("logged_in_user_is_new_user"));
    VuzoVedev::setClientApplicationId(bootstrap->text("client_application_id"));
    VuzoVedev::setClientApplicationIconUrl(bootstrap->text("client_application_icon_url"));
    VuzoVedev::setUnviewedChallengesCount(bootstrap->count("unviewed_challenges_count"));
    VuzoVedev::setPendingFriendsCount(bootstrap->count("pending_friends_count"));
    // A reply without page info keeps the profile info already held.
    if (bootstrap->gameProfilePageInfo()) VuzoVedev::setLocalGameProfileInfo(bootstrap->gameProfilePageInfo());
    VuzoVedev::setLocalUser(bootstrap->user());
    VuzoVedev::setSuggestionsForumId(NSString::stringWithString(bootstrap->text("topic_app_suggestions_id")));
    VuzoVedev::setInitialDashboardScreen(bootstrap->text("initial_dashboard_screen"));
    VuzoVedev::setInitialDashboardModalContentURL(
        NSString::stringWithString(bootstrap->text("initial_dashboard_modal_content_url")));
    const bool presence = bootstrap->flag("initialize_presence_service");
    VuzoVedev::setLoggedInUserSharesOnlineStatus(presence);
    VuzoVedev::setUnreadIMCount(bootstrap->count("ims_unread_count"), bootstrap->count("subscribed_threads_unread_count"),
                                bootstrap->count("invites_unread_count"));
    VuzoVedev::setUserDistanceUnit(bootstrap->flag("logged_in_user_has_share_location_enabled") ? 2 : 1);

    // An installed hook replaces the presence service entirely. Without one, the queue and the
    // piping are set before connect(), which runs only when the reply asks for presence.
    if (auto hook = hooks().presence) {
        hook(bootstrap->text("presence_queue"), bootstrap->flag("pipe_http_over_presence_service"), presence);
    } else if (OFPresenceService* service = OFPresenceService::sharedInstance()) {
        service->setPresenceQueue(bootstrap->text("presence_queue"));
        service->setPipeHttpOverPresence(bootstrap->flag("pipe_http_over_presence_service"));
        if (presence) service->connect();
    }

    VuzoVedev::resetUserStats();
    VuzoVedev::incrementNumberOfOnlineGameSessions();

    // The offline data is optional: a reply holding just the bootstrap skips the synchronisation.
    if (series->count() >= 2) {
        auto* offline = NSCast<OFResource>(series->objectAtIndex(1));
        if (auto sync = hooks().syncOffline) sync(offline, bootstrap);
        else OFOfflineService::syncOfflineData(NSCast<OFOffline>(offline), bootstrap->user());
    }

    bool forNewUser;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Copied out so that the log entry and the notices below run with lock_ free.
        forNewUser = bootstrapIsForNewUser_;
    }
    if (forNewUser) {
        OFEventLog::clientLog()->logEventWithActionKey("new_user", "client_sdk", nullptr);
        VuzoVedev::postUserCreated();
    } else {
        VuzoVedev::postExistingUserLoggedIn();
    }
    performSelectorOnMainThread(sel("bootstrapSucceeded:"), series, false);
}

// The common end of success and failure, which lets go of the waiters and clears the flag in one
// step.
void OFBootstrapService::finish(bool success, NSObject* argument) {
    Ref<OFBootstrapService> keep(this);
    std::vector<Waiter> told;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Swapped out under the lock and invoked after it is released. A waiter may start a new
        // bootstrap from its callback: lock_ is free, the flag is already false, and the new
        // waiter lands in the emptied list, not in the one being walked.
        told.swap(waiters_);
        inProgress_ = false;
    }
    if (success) VuzoVedev::postBootstrapSucceeded();
    else VuzoVedev::postBootstrapFailed();
    for (Waiter& w : told) {
        OFInvocation* call = success ? w.success.get() : w.failure.get();
        // A caller may have given no invocation for this outcome; the waiters after it are still
        // told.
        if (call) call->invokeWith(argument);
    }
}

// The add-ons learn of the login before the success notice and the waiters, and while
// bootstrapInProgress still answers true.
void OFBootstrapService::bootstrapSucceeded(NSObject* series) {
    VuzoVedev::notifyAddOnsUserLoggedIn();
    finish(true, series);
}

void OFBootstrapService::bootstrapFailed(NSObject* reason) { finish(false, reason); }
