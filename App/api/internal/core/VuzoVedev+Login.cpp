// The approval answer, the login through the session and what follows its
// success, failure and logout; the moments a bootstrap runs again; the
// welcome banners; the challenge pushes.
#include <functional>
#include <mutex>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "OFActionRequest.h"
#include "OFChallengeService.h"
#include "OFClientCallRecord.h"
#include "OFConfirmAccountScreen.h"
#include "OFLinkSocialNetworksSession.h"
#include "OFDelegatesContainer.h"
#include "OFEventLog.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFOfflineService.h"
#include "OFProvider.h"
#include "OFServerException.h"
#include "OFSession.h"
#include "OFSettings.h"
#include "OFOAuthAPIRequestLoader.h"
#include "Foundation/NSLog.h"
#include "OFUser.h"
#include "VuzoVedev+LoginScreens.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"
#include "VuzoVedevGameCenter.h"

// Closes the account confirmation once its login has ended, either way.
class OFConfirmAccountCloser : public NSObject {
    NS_CLASS(OFConfirmAccountCloser, NSObject)
public:
    // Reached by selector as both the success and the failure of the confirmation's login, so
    // either ending runs the same block; an empty block does nothing.
    void run() {
        if (block) block();
    }
    std::function<void()> block;
};
// The method is registered under its selector name because the invocation made with sel("run")
// refers to it by that name.
NS_IMPLEMENT_CLASS(OFConfirmAccountCloser, NSObject, cls.method("run", &OFConfirmAccountCloser::run);)

// Asks the out-of-reach server for its time, quietly, until it answers in
// any way (a refusal is an answer too); then the player logs in again.
class OFServerReturnProbe : public NSObject {
    NS_CLASS(OFServerReturnProbe, NSObject)
public:
    static constexpr double kAskEverySeconds = 2.0;
    // Makes one round: it stops when the client is gone or online again, and otherwise sends a
    // request whose outcome leads to answered or unanswered. asking stays true between rounds,
    // which keeps serverOutOfReach from starting a second chain.
    void ask() {
        OFProvider* provider = VuzoVedev::sharedInstance() ? VuzoVedev::provider() : nullptr;
        if (!provider || VuzoVedev::isOnline()) {
            asking = false;
            return;
        }
        provider->performAction("server_timestamp", nullptr, "GET", OFInvocation::invocationForTarget(this, sel("answered:")),
                                OFInvocation::invocationForTarget(this, sel("unanswered:")),
                                OFActionRequestSilentIgnoreErrors, nullptr, true, true);
    }
    void answered(NSObject*) {
        asking = false;
        // Checked again because the client may have been shut down, or come online by another
        // route, while the request was out.
        if (!VuzoVedev::sharedInstance() || VuzoVedev::isOnline()) return;
        NSLog("VuzoVedev: the server answers again");
        VuzoVedev::doBootstrapAsUserId(VuzoVedev::lastLoggedInUserId(), nullptr, nullptr);
    }
    // A failed request still counts as an answer if it brought a URL response and the loader has
    // no error. Anything else, including an object that is not a loader, schedules another round
    // two seconds later.
    void unanswered(NSObject* object) {
        auto* loader = NSCast<OFOAuthAPIRequestLoader>(object);
        OFOAuthURLResponse* response = loader ? loader->oauthResponse() : nullptr;
        if (response && response->urlResponse() && !loader->error()) {
            answered(nullptr);
            return;
        }
        performSelectorAfterDelay(sel("ask"), nullptr, kAskEverySeconds);
    }
    bool asking = false;
};
NS_IMPLEMENT_CLASS(OFServerReturnProbe, NSObject,
    cls.method("ask", &OFServerReturnProbe::ask);
    cls.method("answered:", &OFServerReturnProbe::answered);
    cls.method("unanswered:", &OFServerReturnProbe::unanswered);
)

namespace {
// Kept after an outage and reused for the next; null before the first one and after
// OFStopServerReturnProbe.
Ref<OFServerReturnProbe> gServerReturnProbe;
// Not the same as mSuccessfullyBootstrapped: serverOutOfReach clears that one and leaves this set,
// so this flag says that a bootstrap has succeeded, not that the client is online now. A logout
// clears both.
std::atomic<bool> gBootstrapCompleted{false};
// Guards the login screens, the account confirmation screen and the pending data sender. Users
// copy a hook under the lock and call it after releasing it, so a hook may install another one
// without deadlock.
std::mutex gLoginHooksLock;
VuzoVedev::LoginScreens gScreens;
// Made on first use: the screens' library installs it from its own static
// initialisers, which may run before this file's.
OFConfirmAccountScreen& confirmAccountScreen() {
    static OFConfirmAccountScreen screen;
    return screen;
}
std::function<void(const std::string&)> gPendingDataSender;
// Set by an approval screen that could not be shown; main thread only.
bool gApprovalNotShown = false;
// The intro container now shown; main thread only.
UIViewController* gActiveIntroNavigationController = nullptr;
// Lowered by sessionDidLogoutUser, so the next player starts with it unset.
std::atomic<bool> gSessionSeenLinkSocialNetworks{false};

// The game's delegate, when it answers the selector.
void tellDelegateOfLogin(const char* selector, const std::string& userId) {
    OFDelegatesContainer* delegates = VuzoVedev::delegates();
    NSObject* delegate = delegates ? delegates->vuzoVedevDelegate() : nullptr;
    SEL s = sel(selector);
    if (delegate && delegate->respondsToSelector(s)) delegate->performSelector(s, NSString::stringWithString(userId));
}

void showNotice(const std::string& text) {
    OFLog(kOFLogRankDiagnostic, "VuzoVedev: %s", text);
    OFNotification::sharedInstance()->showBackgroundNotice(OFNotificationData::dataWithText(text, 2));
}

// Runs the queued invocations and leaves the set empty. They are copied into Refs and the set is
// cleared before the first call, so they stay alive through the walk and one that adds to the set
// cannot disturb the loop. A null set is ignored.
void invokeAll(NSMutableSet* set, NSObject* argument) {
    if (!set) return;
    std::vector<Ref<OFInvocation>> calls;
    for (NSObject* o : *set->allObjects())
        if (auto* i = NSCast<OFInvocation>(o)) calls.emplace_back(i);
    set->removeAllObjects();
    for (auto& i : calls) i->invokeWith(argument);
}
}  // namespace

void VuzoVedev::setLoginScreens(LoginScreens screens) {
    std::lock_guard<std::mutex> hold(gLoginHooksLock);
    gScreens = std::move(screens);
}

// To be called on the main thread from inside the approval hook, because the flag is read as soon
// as that hook returns.
void OFApprovalScreenNotShown() { gApprovalNotShown = true; }

VuzoVedev::LoginScreens OFCurrentLoginScreens() {
    std::lock_guard<std::mutex> hold(gLoginHooksLock);
    return gScreens;
}

void OFSetConfirmAccountScreen(OFConfirmAccountScreen screen) {
    std::lock_guard<std::mutex> hold(gLoginHooksLock);
    confirmAccountScreen() = std::move(screen);
}

bool OFHasSessionSeenLinkSocialNetworks() { return gSessionSeenLinkSocialNetworks.load(); }
void OFSetSessionSeenLinkSocialNetworks(bool seen) { gSessionSeenLinkSocialNetworks = seen; }
UIViewController* VuzoVedev::activeIntroNavigationController() { return gActiveIntroNavigationController; }
void VuzoVedev::setActiveIntroNavigationController(UIViewController* controller) {
    gActiveIntroNavigationController = controller;
}

void VuzoVedev::setPendingDataSender(std::function<void(const std::string&)> sender) {
    std::lock_guard<std::mutex> hold(gLoginHooksLock);
    gPendingDataSender = std::move(sender);
}

// --- bootstrap ----------------------------------------------------------------------

void VuzoVedev::doBootstrapAsUserId(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure) {
    doBootstrapAsUserId(userId, false, onSuccess, onFailure);
}

void VuzoVedev::doBootstrapAsNewUser(OFInvocation* onSuccess, OFInvocation* onFailure) {
    doBootstrapAsUserId("", true, onSuccess, onFailure);
}

void VuzoVedev::loginWithUserId(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure) {
    doBootstrapAsUserId(userId, onSuccess, onFailure);
}

// Queues both callbacks for the bootstrap that is running or about to start. When it ends, one set
// is invoked and the other is emptied without being called. Null callbacks are skipped, and
// without a client both are dropped.
void VuzoVedev::addBootstrapInvocations(OFInvocation* onSuccess, OFInvocation* onFailure) {
    VuzoVedev* self = sharedInstance();
    if (!self) return;
    // The sets are made at start-up; a client not started in full makes them here.
    if (!self->mBootstrapSuccessInvocations) self->mBootstrapSuccessInvocations = NSMutableSet::set();
    if (!self->mBootstrapFailureInvocations) self->mBootstrapFailureInvocations = NSMutableSet::set();
    if (onSuccess) self->mBootstrapSuccessInvocations->addObject(onSuccess);
    if (onFailure) self->mBootstrapFailureInvocations->addObject(onFailure);
}

bool VuzoVedev::isBootstrapInProgress() {
    VuzoVedev* self = sharedInstance();
    return self && self->mIsBootstrapInProgress.load();
}

// Lowers the flag and no more: the session is not told to stop, but the login handlers test the
// flag first and so ignore an answer that comes afterwards.
void VuzoVedev::abortBootstrap() {
    if (VuzoVedev* self = sharedInstance()) self->mIsBootstrapInProgress = false;
}

bool VuzoVedev::hasBootstrapCompleted() { return gBootstrapCompleted.load(); }
void VuzoVedev::invalidateBootstrap() { gBootstrapCompleted = false; }

// The other bootstrap calls lead here. Without a client it fails at once; with a bootstrap running
// it joins that one; for an approved player it starts a session login. For a player who has not
// approved it fails at once, after showing the approval prompt or, if the question was answered
// before, going on with Game Center.
void VuzoVedev::doBootstrapAsUserId(const std::string& userId, bool newUser, OFInvocation* onSuccess,
                                    OFInvocation* onFailure) {
    OFLog(kOFLogRankDiagnostic, "VuzoVedev: bootstrap asked for user %s", newUser ? std::string("(new)") : userId);
    VuzoVedev* self = sharedInstance();
    if (!self) {
        if (onFailure) onFailure->invoke();
        return;
    }
    if (self->mIsBootstrapInProgress.load()) {
        // Told the running bootstrap's outcome, exactly once.
        addBootstrapInvocations(onSuccess, onFailure);
        return;
    }
    if (hasUserApprovedRivor()) {
        addBootstrapInvocations(onSuccess, onFailure);
        // Raised before the login is asked for: the session may answer at once, and both handlers
        // return without doing anything while the flag is down.
        self->mIsBootstrapInProgress = true;
        OFSession* session = self->mSession;
        // userId matters only for an existing player; a new one is logged in without it, which is
        // why doBootstrapAsNewUser can pass an empty string.
        bool started = session && (newUser ? session->loginNewUser() : session->loginUserId(userId, ""));
        if (!started) {
            // A session change is under way: this login fails now rather than
            // leaving the bootstrap marked as running for good.
            self->sessionFailureWithException(session, nullptr);
        }
        return;
    }
    const bool answered = hasUserSetRivorAccess();
    setMForceUserCheckOnBootstrap(false);
    // An answer without approval means a refusal, so only Game Center goes on. The prompt gets no
    // callbacks because onFailure is invoked below in either case.
    if (answered) initializeGameCenter();
    else presentUserRivorApprovalModalInvocation(nullptr, nullptr);
    if (onFailure) onFailure->invoke();
}

// Ignores an answer that comes while no bootstrap is running, for example after abortBootstrap.
// The state is set before anything is called, so the callbacks and the game's delegate already see
// isOnline() as true.
void VuzoVedev::sessionDidLoginUser(OFSession*, OFUser*, OFUser*) {
    if (!mIsBootstrapInProgress.load()) return;
    // The callbacks and the delegate run outside code that may let go of the client; this
    // reference keeps it alive until the last member is written.
    Ref<VuzoVedev> keep(this);
    mSuccessfullyBootstrapped = true;
    gBootstrapCompleted = true;
    invokeAll(mBootstrapSuccessInvocations, nullptr);
    if (mBootstrapFailureInvocations) mBootstrapFailureInvocations->removeAllObjects();
    switchToOnlineDashboard();
    OFLog(kOFLogRankDiagnostic, "VuzoVedev: logged in as %s", lastLoggedInUserId());
    _invokeLoggedInDelegate();
    mIsBootstrapInProgress = false;
}

// The counterpart of sessionDidLoginUser: the player is told first, then the failure callbacks run
// and the success callbacks are dropped. exception may be null, as it is when doBootstrapAsUserId
// could not start a login; that counts as no SSL failure.
void VuzoVedev::sessionFailureWithException(OFSession*, OFServerException* exception) {
    if (!mIsBootstrapInProgress.load()) return;
    Ref<VuzoVedev> keep(this);
    loginWasAborted(exception && exception->isSslFailureException());
    invokeAll(mBootstrapFailureInvocations, nullptr);
    if (mBootstrapSuccessInvocations) mBootstrapSuccessInvocations->removeAllObjects();
    // Called after a failure as well: the delegate and the add-ons then get the offline form of
    // the login, as isOnline() decides there.
    _invokeLoggedInDelegate();
    mIsBootstrapInProgress = false;
}

void VuzoVedev::sessionDidLogoutUser(OFSession*, OFUser*) {
    Ref<VuzoVedev> keep(this);
    // Read before setLocalUser puts the invalid user in place, because the delegate is told at the
    // end who has left. By then the client is offline and its flags are reset.
    const std::string previous = lastLoggedInUserId();
    setLocalUser(OFUser::invalidUser());
    if (mProvider) mProvider->destroyLocalCredentials();
    setUserDeniedRivor();
    switchToOfflineDashboard();
    mSuccessfullyBootstrapped = false;
    invalidateBootstrap();
    setDoneWithGetTheMost(false);
    OFSetSessionSeenLinkSocialNetworks(false);
    tellDelegateOfLogin("userLoggedOut:", previous);
}

// Announces the login to the game and the add-ons, in its online or offline form. While the
// account confirmation is up it only notes that an announcement is due, and
// dismissConfirmAccountFlow calls it again afterwards. Several deferred calls still give one
// announcement, since the note is a single flag.
void VuzoVedev::_invokeLoggedInDelegate() {
    if (mIsConfirmAccountFlowActive) {
        mHasDeferredLoginDelegate = true;
        return;
    }
    mHasDeferredLoginDelegate = false;
    initializeGameCenter();
    if (isOnline()) {
        tellDelegateOfLogin("userLoggedIn:", lastLoggedInUserId());
        notifyAddOnsUserLoggedInPostIntro();
    } else {
        tellDelegateOfLogin("offlineUserLoggedIn:", lastLoggedInUserId());
        notifyAddOnsOfflineUserLoggedInPostIntro();
    }
}

bool VuzoVedev::isSuccessfullyBootstrapped() {
    VuzoVedev* instance = sharedInstance();
    return instance && instance->mSuccessfullyBootstrapped;
}

void VuzoVedev::setSuccessfullyBootstrapped(bool value) {
    if (VuzoVedev* instance = sharedInstance()) instance->mSuccessfullyBootstrapped = value;
}

// Online means bootstrapped in this run; the reachability half of the rule is
// left to the services' own checks, which the offline store's tests rely on.
bool VuzoVedev::isOnline() { return isSuccessfullyBootstrapped(); }

// A server in the settings is enough; otherwise a provider that already has a server address
// counts too.
bool VuzoVedev::hasServer() {
    if (OFSettings::instance()->isServerConfigured()) return true;
    OFProvider* p = provider();
    return p && !p->serverUrl().empty();
}

// Going from not reachable to reachable logs the last player in again. Going from unknown to
// reachable does not, nor does a change for a player who has not approved.
void VuzoVedev::reachabilityChangedFrom(int oldStatus, int newStatus) {
    // Only a network regained: the first answer after start-up (from
    // "unknown") comes while the start-up's own bootstrap runs.
    if (oldStatus == OFReachabilityNotReachable && newStatus != OFReachabilityNotReachable && hasUserApprovedRivor())
        doBootstrapAsUserId(lastLoggedInUserId(), nullptr, nullptr);
}

// Called by the client's shutdown: the probe belongs to the client that lost
// its server, and a probe left asking would bootstrap the next client started
// in this process (as a player of the last one).
void OFStopServerReturnProbe() {
    if (!gServerReturnProbe) return;
    // A round may be waiting out its delay; it is cancelled before the reference is dropped so
    // that it does not run later.
    NSObject::cancelPreviousPerformRequests(gServerReturnProbe.get());
    gServerReturnProbe->asking = false;
    gServerReturnProbe = nullptr;
}

// Takes an online client offline and starts the probe. It returns at once when the client is
// already offline, so a run of failing requests switches the dashboard only once.
void VuzoVedev::serverOutOfReach() {
    VuzoVedev* self = sharedInstance();
    if (!self || !self->mSuccessfullyBootstrapped) return;
    NSLog("VuzoVedev: the server is out of reach; offline until it answers");
    self->mSuccessfullyBootstrapped = false;
    switchToOfflineDashboard();
    if (!gServerReturnProbe) gServerReturnProbe = NSCreate<OFServerReturnProbe>();
    // asking can still be true from an earlier outage, when the client came online by another
    // route before the probe's next round. That chain simply goes on; a second one would double
    // the requests.
    if (gServerReturnProbe->asking) return;
    gServerReturnProbe->asking = true;
    gServerReturnProbe->performSelectorAfterDelay(sel("ask"), nullptr, OFServerReturnProbe::kAskEverySeconds);
}

// --- Game Center ----------------------------------------------------------------------

bool VuzoVedev::isUsingGameCenter() {
    VuzoVedev* self = sharedInstance();
    return self && self->mIsUsingGameCenter;
}

// Starts the bridge when Game Center is in use and not yet shared. In the other cases, no Game
// Center or a bridge already there, the check runs directly.
void VuzoVedev::initializeGameCenter() {
    // The bridge's sign-in answer runs the check; without Game Center it runs at once.
    if (isUsingGameCenter() && !VuzoVedevGameCenter::shared()) VuzoVedevGameCenter::start();
    else loginGameCenterCheck();
}

void VuzoVedev::releaseGameCenter() {
    if (!VuzoVedevGameCenter::shared()) OFLog(kOFLogRankDiagnostic, "VuzoVedev: no Game Center to release");
    VuzoVedevGameCenter::releaseShared();
}

void VuzoVedev::loginGameCenterCheck() {
    incrementNumberOfOnlineGameSessions();
    incrementNumberOfGameSessions();
    // Greets only after a successful bootstrap; a failed one has already shown its own notice
    // through loginWasAborted.
    if (isSuccessfullyBootstrapped()) loginShowNotifications();
    std::function<void(const std::string&)> sender;
    {
        std::lock_guard<std::mutex> hold(gLoginHooksLock);
        sender = gPendingDataSender;
    }
    // An installed sender takes the place of the offline service; the two never both run for one
    // check.
    if (sender) sender(lastLoggedInUserId());
    else if (OFOfflineService* offline = OFOfflineService::sharedInstance()) offline->sendPendingData(lastLoggedInUserId());
}

// Shows a single notice: the first count above zero, in table order, wins and the others go
// unmentioned. For Ann with 0 challenges, 2 invitations and 5 conversations it reads "Hi Ann! You
// have 2 new invitations." A count of 1 leaves off the s, and with nothing to report the plain
// welcome appears.
void VuzoVedev::loginShowNotifications() {
    const std::string name = lastLoggedInUserName();
    struct Count {
        long count;
        const char* what;
    };
    const Count counts[] = {{unviewedChallengesCount(), "new challenge"},
                            {unreadInviteCount(), "new invitation"},
                            {unreadInboxTotal(), "unread conversation"},
                            {pendingFriendsCount(), "pending friend"}};
    for (const Count& c : counts) {
        if (c.count <= 0) continue;
        showNotice("Hi " + name + "! You have " + std::to_string(c.count) + " " + c.what + (c.count > 1 ? "s" : "") +
                   ".");
        return;
    }
    showNotice("Welcome back, " + name);
}

void VuzoVedev::showSSLNotification() { showNotice("Check your date & time settings."); }

// Tells the player how a failed login leaves them and counts a game session, but not an online
// one. After an SSL failure the hint about date and time comes before the general notice.
void VuzoVedev::loginWasAborted(bool sslFailure) {
    if (sslFailure) showSSLNotification();
    incrementNumberOfGameSessions();
    const std::string id = lastLoggedInUserId();
    const std::string name = lastLoggedInUserName();
    // An id of "0", an empty id or an empty name counts as having no stored player, and the notice
    // then names nobody.
    showNotice(id != "0" && !id.empty() && !name.empty() ? "Welcome back, " + name + ", you are OFFLINE"
                                                          : "Not Logged In To VuzoVedev");
}

// Ends in a notice, not a login screen. The offline notice is chosen when the dashboard is not
// wanted, the automatic prompt is off and the request did not fail as unauthorised; if any of
// these is otherwise, the restart message is shown.
void VuzoVedev::launchLoginFlowAndShowDashboard(bool showDashboard, OFActionRequest* request) {
    if (!showDashboard && !shouldAutomaticallyPromptLogin() && !(request && request->failedNotAuthorized()))
        loginWasAborted(false);
    else showNotice("Unable to login to VuzoVedev. Restart to try again.");
    // The request hears of the failure, so its caller is not left waiting.
    if (request) request->abandonInLightOfASeriousError();
}

void VuzoVedev::launchLoginFlowForRequest(bool dashboardOpen, OFActionRequest* request) {
    launchLoginFlowAndShowDashboard(dashboardOpen, request);
}

// --- approval ------------------------------------------------------------------------

bool VuzoVedev::isApprovalScreenOpen() {
    VuzoVedev* self = sharedInstance();
    return self && self->mApprovalScreenOpen;
}

// The checks run in order. An intro already up ends the call silently; a player who has already
// approved gets the approved callback at once; a missing client or an approval screen already open
// ends it silently. Only then are the hooks fetched and the screen shown.
void VuzoVedev::presentUserRivorApprovalModalInvocation(OFInvocation* approved, OFInvocation* denied) {
    // One intro flow at a time: a prompt while one is up shows nothing.
    if (activeIntroNavigationController()) return;
    VuzoVedev* self = sharedInstance();
    if (hasUserApprovedRivor()) {
        if (approved) approved->invoke();
        return;
    }
    if (!self || self->mApprovalScreenOpen) return;
    LoginScreens screens;
    {
        std::lock_guard<std::mutex> hold(gLoginHooksLock);
        screens = gScreens;
    }
    // Only a screen that is really up blocks the next request for approval.
    self->mApprovalScreenOpen = static_cast<bool>(screens.approval);
    postApprovalScreenDidAppear();
    OFEventLog::clientLog()->logEventWithActionKey("prompt_enable_of", "client_sdk", nullptr);
    if (screens.approval) {
        // Lowered just before the hook and read just after it, so an old report cannot be taken
        // for this one. If the screen was not shown, the open mark is taken back and a later
        // prompt can try again.
        gApprovalNotShown = false;
        screens.approval(approved, denied);
        if (!gApprovalNotShown) return;
        gApprovalNotShown = false;
        self->mApprovalScreenOpen = false;
    }
    // Reached when no approval screen is installed or the installed one was not shown; the call is
    // recorded, with "nil" for a callback that was not given.
    OFClientCallRecord::record("presentUserRivorApprovalModalInvocation:deniedInvocation:",
                               {approved ? "invocation" : "nil", denied ? "invocation" : "nil"});
}

// Takes the player's answer. Approval is stored before the confirmation is presented, because the
// bootstrap it may lead to starts a session login only for an approved player. On approval the
// completion is handed on to the confirmation; on refusal it is invoked here.
void VuzoVedev::userDidApproveRivor(bool approved, OFInvocation* accountSetupComplete) {
    // Keeps the completion alive through the calls below, which may release other references to
    // it.
    Ref<OFInvocation> keep(accountSetupComplete);
    if (approved) {
        setUserApprovedRivor();
        presentConfirmAccountModalInvocation(accountSetupComplete, false);
        OFEventLog::clientLog()->logEventWithActionKey("accepted_of", "client_sdk", nullptr);
    } else {
        initializeGameCenter();
        setUserDeniedRivor();
        if (accountSetupComplete) accountSetupComplete->invoke();
        OFEventLog::clientLog()->logEventWithActionKey("declined_of", "client_sdk", nullptr);
    }
    if (VuzoVedev* self = sharedInstance()) self->mApprovalScreenOpen = false;
    postApprovalScreenDidDisappear();
}

bool VuzoVedev::isConfirmAccountFlowActive() {
    VuzoVedev* self = sharedInstance();
    return self && self->mIsConfirmAccountFlowActive;
}

void VuzoVedev::presentConfirmAccountModalInvocation(OFInvocation* onCompletion, bool useModalInDashboard) {
    VuzoVedev* self = sharedInstance();
    if (!self) return;
    // Raised before a screen or a login starts, so a login that ends while the confirmation is up
    // finds it set and defers the announcement.
    self->mIsConfirmAccountFlowActive = true;
    OFClientCallRecord::record("presentConfirmAccountModalInvocation:useModalInDashboard:", {"DoBootstrap"});
    LoginScreens screens;
    OFConfirmAccountScreen screen;
    {
        std::lock_guard<std::mutex> hold(gLoginHooksLock);
        screens = gScreens;
        screen = confirmAccountScreen();
    }
    // A hook from setLoginScreens takes precedence over one from OFSetConfirmAccountScreen, and
    // the login further down runs only with neither. The hook that is called takes over the
    // completion.
    if (screens.confirmAccount) {
        screens.confirmAccount(onCompletion);
        return;
    }
    if (screen) {
        screen(onCompletion, useModalInDashboard);
        return;
    }
    // A client without the screens' library: what the account confirmation
    // does for a player who goes on: log in the stored player (a new one
    // when there is none), then close.
    Ref<OFInvocation> completion(onCompletion);
    auto* closer = NSCreate<OFConfirmAccountCloser>();
    closer->block = [completion] {
        // The flow that asked for the account (the approval screen) closes with it.
        if (activeIntroNavigationController()) dismissRootControllerOrItsModal();
        // This runs among the bootstrap's callbacks, before the handlers reach
        // _invokeLoggedInDelegate. The flow is therefore over by then, and the delegate is told
        // without being deferred.
        dismissConfirmAccountFlow();
        if (completion) completion->invoke();
    };
    OFInvocation* done = OFInvocation::invocationForTarget(closer, sel("run"));
    // One invocation serves both outcomes: a bootstrap invokes only the side that matches its
    // result, so the closer runs whether the login succeeds or fails.
    doBootstrapAsUserId(lastLoggedInUserId(), done, done);
}

// Ends the flow and delivers an announcement held back meanwhile. The flow flag has to fall first,
// or _invokeLoggedInDelegate would defer the announcement again.
void VuzoVedev::dismissConfirmAccountFlow() {
    VuzoVedev* self = sharedInstance();
    if (!self) return;
    self->mIsConfirmAccountFlowActive = false;
    if (self->mHasDeferredLoginDelegate) self->_invokeLoggedInDelegate();
}

// --- remote notifications ----------------------------------------------------------------

std::string VuzoVedev::getChallengeIdIfExist(NSDictionary* payload) {
    // An empty result means that the payload is not a challenge or has an empty resource_id; both
    // callers then offer it to the add-ons.
    if (!payload || payload->stringForKey("notification_type") != "challenge") return "";
    return payload->stringForKey("resource_id");
}

// Handles the push that launched the app: a challenge opens its detail view, and anything else
// goes to the add-ons, marked as arriving at launch. False means there was no payload or nobody
// took it.
bool VuzoVedev::respondToApplicationLaunchOptions(NSDictionary* launchOptions) {
    auto* payload = launchOptions ? NSCast<NSDictionary>(launchOptions->objectForKey("UIApplicationLaunchOptionsRemoteNotificationKey"))
                                  : nullptr;
    if (!payload) return false;
    std::string challenge = getChallengeIdIfExist(payload);
    if (!challenge.empty()) {
        OFChallengeService::getChallengeToUserAndShowDetailView(challenge);
        return true;
    }
    return allowAddOnsToRespondToPushNotification(payload, true);
}

// Sorts payloads as respondToApplicationLaunchOptions does, but a challenge here adds one to the
// unviewed count and shows a notification instead of opening the detail view. Other payloads leave
// the count alone.
bool VuzoVedev::applicationDidReceiveRemoteNotification(NSDictionary* payload) {
    if (!payload) return false;
    std::string challenge = getChallengeIdIfExist(payload);
    if (!challenge.empty()) {
        setUnviewedChallengesCount(unviewedChallengesCount() + 1);
        OFChallengeService::getChallengeToUserAndShowNotification(challenge);
        return true;
    }
    return allowAddOnsToRespondToPushNotification(payload, false);
}
