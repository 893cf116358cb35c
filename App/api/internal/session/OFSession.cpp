/*
 * Signs and sends requests, and runs the device session, login and logout they depend on. While a
 * session change is marked as under way, performRequest queues what arrives; the session response
 * handlers clear the mark, update the state and then drain the queue. A login needs a device
 * session first and then takes two steps, a bootstrap and a POST to /xp/sessions, whose order
 * depends on whether the user is the local one. One recursive mutex guards the flags, the queue,
 * the requests in flight, the waiting login and the kept logout.
 */
#include "OFSession.h"

#include <algorithm>

#include "Foundation/NSError.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "OFBootstrap.h"
#include "OFBootstrapService.h"
#include "OFDevice.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFPaginatedSeries.h"
#include "OFResourceRequest.h"
#include "OFServerException.h"
#include "OFSessionObserver.h"
#include "OFSettings.h"
#include "OFUser.h"
#include "OFVersionUtilities.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSession, NSObject,
    cls.method("deviceSessionResponse:", &OFSession::deviceSessionResponse);
    cls.method("userSessionResponse:", &OFSession::userSessionResponse);
    cls.method("logoutResponse:", &OFSession::logoutResponse);
    cls.method("bootstrapSuccess:", &OFSession::bootstrapSuccess);
    cls.method("bootstrapFailure:", &OFSession::bootstrapFailure);
)

namespace {
// Only 200 to 299 counts, so 304 and 0 are both failures.
bool succeeded(int status) { return status >= 200 && status <= 299; }

NSString* sessionString(const std::string& s) { return NSString::stringWithString(s); }
}  // namespace

bool OFSession::initWithProductKey(const std::string& productKey, const std::string& secret) {
    key_ = productKey;
    secret_ = secret;
    // The first login reports this placeholder as the previous user; a login after a logout
    // reports null, because logoutResponse clears the field.
    currentUser_ = OFUser::invalidUser();
    return true;
}

OFSession::~OFSession() {
    // Requests still under way must not answer to a session that is gone.
    for (auto& r : inFlight_) {
        // The target goes first, so an answer brought on by the cancel itself finds nobody to
        // call.
        if (auto* rr = NSCast<OFResourceRequest>(r.get())) rr->onRespondTarget(nullptr, nullptr);
        r->cancel();
    }
}

void OFSession::send(OFResourceRequest* request) {
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // Listed before it is executed: the answer can come inside execute, and answered would
        // then find nothing to remove, leaving the request listed for good.
        inFlight_.emplace_back(request);
    }
    request->execute();
}

void OFSession::sendSessionChange(OFResourceRequest* request) {
    // Sent unmarked, so it is not queued behind itself; marked afterwards
    // only while still unanswered: a request refused before any connection
    // is answered at once, and must not leave the change under way for good
    // (every later login would wait on it).
    setFlag(kChangeUnderWay, false);
    send(request);
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // answered removes a request from this list, so finding it here means its reply is still to
    // come.
    if (std::any_of(inFlight_.begin(), inFlight_.end(), [&](const Ref<OFXPRequest>& r) { return r.get() == request; }))
        stateFlags_[kChangeUnderWay] = true;
}

void OFSession::answered(NSObject* request) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // This may drop the last reference to the request, which is why the response handlers take
    // their own before calling.
    inFlight_.erase(std::remove_if(inFlight_.begin(), inFlight_.end(),
                                   [&](const Ref<OFXPRequest>& r) { return r.get() == request; }),
                    inFlight_.end());
}

// --- flags and observers -------------------------------------------------------------

bool OFSession::flag(Flag f) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return stateFlags_[f];
}

void OFSession::setFlag(Flag f, bool on) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    stateFlags_[f] = on;
}

bool OFSession::sessionChangeAllowed() const { return !flag(kChangeUnderWay); }
bool OFSession::isDeviceSessionEstablished() const { return flag(kDeviceSession); }
bool OFSession::isUserSessionEstablished() const { return flag(kUserSession); }

std::size_t OFSession::queuedRequestCount() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return queuedRequests_.size();
}

bool OFSession::parentalControlsEnabled() const {
    return currentDevice_ && currentDevice_->parentalControls() && currentDevice_->parentalControls()->enabled();
}

void OFSession::addObserver(OFSessionObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

// Duplicates are refused within each list but not across them: an observer added to both is told
// twice. removeObserver takes it out of both.
void OFSession::addPriorityObserver(OFSessionObserver* observer) {
    if (observer && std::find(priorityObservers_.begin(), priorityObservers_.end(), observer) ==
                        priorityObservers_.end())
        priorityObservers_.push_back(observer);
}

void OFSession::removeObserver(OFSessionObserver* observer) {
    priorityObservers_.erase(std::remove(priorityObservers_.begin(), priorityObservers_.end(), observer),
                             priorityObservers_.end());
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

template <class F>
void OFSession::notify(F&& call) {
    Ref<OFSession> keep(this);
    // Snapshots: an observer may remove itself while it is told.
    std::vector<OFSessionObserver*> first = priorityObservers_;
    std::vector<OFSessionObserver*> then = observers_;
    // Priority observers hear first. One added during the round is not in the copies and is first
    // told at the next event.
    for (OFSessionObserver* o : first) call(o);
    for (OFSessionObserver* o : then) call(o);
}

void OFSession::failWithException(OFServerException* exception) {
    // The exception is null when the failure brought no server exception, so observers must accept
    // null.
    notify([&](OFSessionObserver* o) { o->sessionFailureWithException(this, exception); });
}

// --- requests ---------------------------------------------------------------------------

void OFSession::performRequest(OFXPRequest* request) {
    if (!request) return;
    Ref<OFXPRequest> keep(request);
    // Queued requests pass through here again, so they are signed anew just before they are sent.
    request->signWithKey(key_, secret_);
    // If this sends a device request that stays unanswered, the change is marked as under way and
    // the present request lands in the queue below.
    if (request->requiresDeviceSession()) establishDeviceSession();
    // Tested before the queue, so without a user session such a request fails at once, even while
    // a login is under way.
    if (request->requiresUserSession() && !flag(kUserSession)) {
        request->forceFailure(0);
        return;
    }
    {
        // Test and insertion share one lock. Otherwise the change could end and the queue be
        // drained in between, leaving this request waiting with nothing to send it.
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (stateFlags_[kChangeUnderWay]) {
            queuedRequests_.push_back(keep);
            return;
        }
    }
    request->startHTTPRequest();
}

void OFSession::processQueuedRequests() {
    std::vector<Ref<OFXPRequest>> pending;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (stateFlags_[kChangeUnderWay]) return;
        // Worked on a copy: a request may be queued again (a new device session).
        pending.swap(queuedRequests_);
    }
    // Order survives a second wait: if the first of three starts a device session, all three that
    // need it go back into the queue in the same order.
    for (auto& r : pending) performRequest(r);
}

// --- device session ----------------------------------------------------------------------

void OFSession::establishDeviceSession() {
    // An existing device session or any change under way makes this a no-op, so callers may ask
    // freely.
    if (flag(kChangeUnderWay) || flag(kDeviceSession)) return;
    UIDevice* device = UIDevice::currentDevice();
    CGRect bounds = UIScreen::mainScreen()->bounds();
    NSMutableDictionary* deviceFields = NSMutableDictionary::dictionary();
    deviceFields->setObject(sessionString(device->uniqueIdentifier()), "identifier");
    deviceFields->setObject(sessionString(device->name()), "name");
    deviceFields->setObject(sessionString(OFHardwareModelString()), "hardware");
    deviceFields->setObject(sessionString(device->systemVersion()), "os");
    // The casts drop fractions: bounds of 320.0 by 480.0 give "320x480".
    deviceFields->setObject(sessionString(std::to_string(static_cast<int>(bounds.size.width)) + "x" +
                                          std::to_string(static_cast<int>(bounds.size.height))),
                            "screen_resolution");
    deviceFields->setObject(sessionString("dunno"), "processor");
    NSMutableDictionary* body = NSMutableDictionary::dictionary();
    body->setObject(sessionString("iOS"), "platform");
    body->setObject(deviceFields, "device");
    // Sent only once the game's id is known.
    if (std::string gsdi = VuzoVedev::gameSpecificDeviceIdentifier(); !gsdi.empty())
        body->setObject(sessionString(gsdi), "gsdi");
    body->setObject(sessionString(protocolVersion()), "protocol_version");
    body->setObject(sessionString(OFSettings::instance()->clientBundleVersion()), "game_version");

    OFResourceRequest* request = OFResourceRequest::postRequestWithPath("/xp/devices", body);
    request->setRetryIfNotLoggedIn(false);
    request->setRequiresUserSession(false);
    // With this left on, performRequest would call establishDeviceSession again while the mark is
    // still off, and so on without end.
    request->setRequiresDeviceSession(false);
    request->onRespondTarget(this, sel("deviceSessionResponse:"));
    sendSessionChange(request);
}

void OFSession::deviceSessionResponse(NSObject* object) {
    Ref<OFSession> keep(this);
    Ref<NSObject> request_(object);
    answered(object);
    auto* request = NSCast<OFResourceRequest>(object);
    // Cleared first, because the waiting login and processQueuedRequests below both give up while
    // the mark is on.
    setFlag(kChangeUnderWay, false);
    if (request && succeeded(request->httpResponseCode())) {
        setFlag(kDeviceSession, true);
        std::function<void()> resume;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            // Taken out under the lock and run outside it, so the call runs once and may itself
            // set a new one.
            resume.swap(postDeviceCall_);
        }
        // The login runs before the queue is drained. If it starts a change, processQueuedRequests
        // returns at once and the queued requests wait for its outcome. The device flag must be
        // set by now, or the login would only defer itself again.
        if (resume) resume();
        if (auto* device = NSCast<OFDevice>(request->resources())) {
            bool changed = !currentDevice_ || !currentDevice_->isEqual(device);
            currentDevice_ = device;
            if (changed) OFLog(kOFLogRankDiagnostic, "OFSession: device record changed");
        }
        processQueuedRequests();
        return;
    }
    std::vector<Ref<OFXPRequest>> failed;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // Splits the queue without changing its order: with A and C needing a device session and B
        // not, B stays queued while A and C fail.
        auto keepIt = std::stable_partition(queuedRequests_.begin(), queuedRequests_.end(),
                                            [](const Ref<OFXPRequest>& r) { return !r->requiresDeviceSession(); });
        failed.assign(keepIt, queuedRequests_.end());
        queuedRequests_.erase(keepIt, queuedRequests_.end());
        stateFlags_[kDeviceSession] = false;
        postDeviceCall_ = nullptr;  // a login waiting for this device session cannot run
    }
    // Failed only after leaving the queue and outside the lock, so whatever their owners do in
    // response meets a consistent queue.
    for (auto& r : failed) r->forceFailure(0);
    failWithException(request ? NSCast<OFServerException>(request->resources()) : nullptr);
    processQueuedRequests();
}

void OFSession::deferUntilDeviceSession(std::function<void()> call) {
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // The first waiting login wins; a later one does not replace it.
        if (!postDeviceCall_) postDeviceCall_ = std::move(call);
    }
    // Does nothing if a device request is already on its way; the answer to that one runs the
    // stored call.
    establishDeviceSession();
}

// --- user session -------------------------------------------------------------------------

void OFSession::startBootstrap(bool newAccount, const std::string& userId) {
    OFBootstrapService::doBootstrapWithNewAccount(newAccount, userId,
                                                  OFInvocation::invocationForTarget(this, sel("bootstrapSuccess:")),
                                                  OFInvocation::invocationForTarget(this, sel("bootstrapFailure:")));
}

// True means the login was accepted or is waiting, not that it succeeded; observers hear the
// outcome. False means another change is under way. With local user "42", logging in "42" opens
// the session first and bootstraps after it, while "43", "0" or an empty id bootstraps first.
bool OFSession::loginUserId(const std::string& userId, const std::string& password) {
    if (!flag(kDeviceSession)) {
        // The session keeps the call and runs it itself: no reference of its own.
        deferUntilDeviceSession([this, userId, password] { loginUserId(userId, password); });
        return true;
    }
    if (flag(kChangeUnderWay)) return false;
    // The bootstrap does not pass through sendSessionChange, so the mark is set by hand. It holds
    // other requests back until bootstrapFailure or the session request takes over.
    setFlag(kChangeUnderWay, true);
    OFUser* local = VuzoVedev::localUser();
    if (!userId.empty() && userId != "0" && local && userId == local->userId()) {
        setFlag(kUserSessionFirst, true);
        establishUserSessionForId(local->userId(), "");
    } else {
        setFlag(kUserSessionFirst, false);
        startBootstrap(false, userId);
    }
    return true;
}

bool OFSession::loginNewUser() {
    if (!flag(kDeviceSession)) {
        deferUntilDeviceSession([this] { loginNewUser(); });
        return true;
    }
    if (flag(kChangeUnderWay)) return false;
    setFlag(kChangeUnderWay, true);
    // No id exists yet, so the bootstrap comes first and bootstrapSuccess opens the session with
    // the user it returns.
    setFlag(kUserSessionFirst, false);
    startBootstrap(true, "");
    return true;
}

void OFSession::establishUserSessionForId(const std::string& userId, const std::string& password) {
    NSMutableDictionary* body = NSMutableDictionary::dictionary();
    body->setObject(sessionString("iOS"), "platform");
    body->setObject(sessionString(VuzoVedev::releaseVersionString()), "of-version");
    body->setObject(sessionString(OFSettings::instance()->clientBundleVersion()), "app-version");
    body->setObject(sessionString(userId), "user_id");
    if (!password.empty()) body->setObject(sessionString(password), "password");
    OFResourceRequest* request = OFResourceRequest::postRequestWithPath("/xp/sessions", body);
    request->setRetryIfNotLoggedIn(false);
    request->setRequiresUserSession(false);
    request->setRequiresDeviceSession(true);
    request->onRespondTarget(this, sel("userSessionResponse:"));
    // The mark set by the login may still be on here. sendSessionChange takes it off, or
    // performRequest would queue this request behind the very change it is meant to finish.
    sendSessionChange(request);
}

void OFSession::userSessionResponse(NSObject* object) {
    Ref<OFSession> keep(this);
    Ref<NSObject> request_(object);
    answered(object);
    auto* request = NSCast<OFResourceRequest>(object);
    setFlag(kChangeUnderWay, false);
    if (!request || !succeeded(request->httpResponseCode())) {
        setFlag(kUserSession, false);
        failWithException(request ? NSCast<OFServerException>(request->resources()) : nullptr);
        processQueuedRequests();
        VuzoVedev::postXPUserSessionCompleted(false);
        // Needed after a failure too: it discards the kept logout, which would otherwise fire
        // after some later login.
        runKeptLogout();
        return;
    }
    setFlag(kUserSession, true);
    Ref<OFUser> previous = currentUser_;
    currentUser_ = VuzoVedev::localUser();
    // Held separately because an observer may change currentUser_ while the others are still being
    // told.
    Ref<OFUser> current = currentUser_;
    if (!flag(kUserSessionFirst)) {
        notify([&](OFSessionObserver* o) { o->sessionDidLoginUser(this, current, previous); });
    } else {
        // The mark is already off, so this bootstrap does not hold back the queued requests
        // released below.
        startBootstrap(false, current ? current->userId() : "");
        notify([&](OFSessionObserver* o) { o->sessionDidLoginOnlyXpUser(this, current); });
    }
    processQueuedRequests();
    VuzoVedev::postXPUserSessionCompleted(true);
    // After a session made first, the login is only heard when its bootstrap ends.
    if (!flag(kUserSessionFirst)) runKeptLogout();
}

void OFSession::bootstrapSuccess(NSObject* object) {
    Ref<OFSession> keep(this);
    auto* series = NSCast<OFPaginatedSeries>(object);
    // An empty series, or a first element of another type, gives null; the local user then stands
    // in for the one from the reply.
    auto* bootstrap = series && series->count() > 0 ? NSCast<OFBootstrap>(series->objectAtIndex(0)) : nullptr;
    if (!flag(kUserSessionFirst)) {
        OFUser* user = bootstrap && bootstrap->user() ? bootstrap->user() : VuzoVedev::localUser();
        establishUserSessionForId(user ? user->userId() : "", "");
    } else {
        Ref<OFUser> local = VuzoVedev::localUser();
        // Observers heard of this session through sessionDidLoginOnlyXpUser. This call completes
        // the login, with null in place of a previous user.
        notify([&](OFSessionObserver* o) { o->sessionDidLoginUser(this, local, nullptr); });
        processQueuedRequests();
        runKeptLogout();
    }
}

void OFSession::bootstrapFailure(NSObject* object) {
    Ref<OFSession> keep(this);
    // Ends the mark set by the login; left on, it would keep the queue and every later login
    // waiting.
    setFlag(kChangeUnderWay, false);
    NSError* error = NSCast<NSError>(object);
    // The failure arrives either as an NSError or as the loader that holds one.
    if (auto* loader = NSCast<OFOAuthAPIRequestLoader>(object)) error = loader->error();
    long code = error ? error->code() : 0;
    // These three codes become the SSL exception. Any other code, or no error at all (taken as 0),
    // reaches the observers as null.
    failWithException(code == -1200 || code == -1201 || code == -1202 ? OFServerException::sslFailureException()
                                                                       : nullptr);
    // The requests held back for the login go on (those needing a user session fail).
    processQueuedRequests();
    runKeptLogout();
}

// --- logout ----------------------------------------------------------------------------------

void OFSession::logoutUser() {
    if (flag(kChangeUnderWay)) {
        // Dropping it would leave the player logged in after asking to leave.
        std::lock_guard<std::recursive_mutex> hold(lock_);
        logoutKept_ = true;
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // This logout also serves the kept one; left set, it would cause a second logout after the
        // next login.
        logoutKept_ = false;
    }
    OFResourceRequest* request = OFResourceRequest::deleteRequestWithPath("/xp/sessions");
    request->setRetryIfNotLoggedIn(false);
    request->setRequiresDeviceSession(true);
    request->setRequiresUserSession(true);
    request->onRespondTarget(this, sel("logoutResponse:"));
    sendSessionChange(request);
}

void OFSession::runKeptLogout() {
    bool kept;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // flag takes the lock again while it is held here, so the mutex has to be recursive. If a
        // new change has begun, the request stays kept for the end of that one.
        if (flag(kChangeUnderWay)) return;
        kept = logoutKept_;
        logoutKept_ = false;
    }
    // A login that failed left nobody to log out.
    if (kept && flag(kUserSession)) logoutUser();
}

void OFSession::logoutResponse(NSObject* object) {
    Ref<OFSession> keep(this);
    Ref<NSObject> request_(object);
    answered(object);
    auto* request = NSCast<OFResourceRequest>(object);
    setFlag(kChangeUnderWay, false);
    // The user session ends locally whatever the server answered, and observers are told of the
    // logout in both cases.
    setFlag(kUserSession, false);
    if (!request || !succeeded(request->httpResponseCode())) {
        // The server did not confirm, so the device session and its cookie are dropped as well,
        // and the next request that needs a device session opens a new one. After a confirmed
        // logout the device session stays.
        setFlag(kDeviceSession, false);
        NSHTTPCookieStorage* storage = NSHTTPCookieStorage::sharedHTTPCookieStorage();
        NSArray* cookies = storage->cookies();
        // Collected first and deleted afterwards, so the array is not walked while the storage it
        // came from is changing.
        std::vector<Ref<NSHTTPCookie>> doomed;
        for (unsigned i = 0; cookies && i < cookies->count(); ++i)
            if (auto* c = NSCast<NSHTTPCookie>(cookies->objectAtIndex(i)); c && c->name() == "_of_session")
                doomed.emplace_back(c);
        for (auto& c : doomed) storage->deleteCookie(c);
    }
    // Keeps the user alive for the observers after the field is cleared.
    Ref<OFUser> previous = currentUser_;
    currentUser_ = nullptr;
    notify([&](OFSessionObserver* o) { o->sessionDidLogoutUser(this, previous); });
    // Queued requests that need a user session now fail in performRequest; the others are sent.
    processQueuedRequests();
}
