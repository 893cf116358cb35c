/*
 * Holds one Facebook Connect login in memory, mirrors it in the user defaults and spaces out REST
 * requests. A login enters through begin, which saves it, or through resume, which reads the saved
 * one back and tells the delegates; logout clears both copies and the cookies. Requests enter
 * through send: performRequest starts or queues them, and a one-shot timer later flushes the queue
 * through performRequest again. Direct and queued requests therefore draw on the same burst start
 * and count.
 */
#include "OFFBSession.h"

#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/NSHTTPCookieStorage.h"
#include "OFFBRequest.h"
#include "OFSettings.h"

NS_IMPLEMENT_CLASS(OFFBSession, NSObject)

namespace {
OFFBSession* gSession = nullptr;

// Saved sessions are found only under these exact names; changing one makes resume miss what an
// earlier launch stored.
const char* const kUserIdKey = "OFFBUserId";
const char* const kSessionKeyKey = "OFFBSessionKey";
const char* const kSessionSecretKey = "OFFBSessionSecret";
const char* const kSessionExpiresKey = "OFFBSessionExpires";

// Requests one burst may start, and its length.
constexpr int kRequestBurstMax = 3;
constexpr double kRequestBurstDuration = 2.0;

std::string facebookSetting(const char* key, const char* fallback) {
    std::string value = OFSettings::instance()->getSetting(key);
    return value.empty() ? fallback : value;
}

// Copies of the delegates, so that one may leave the list while it is told.
std::vector<OFFBSessionDelegate*> snapshot(const std::vector<OFFBSessionDelegate*>& delegates) { return delegates; }
}  // namespace

OFFBSession* OFFBSession::sessionForApplication(const std::string& key, const std::string& secret,
                                                OFFBSessionDelegate* delegate) {
    // The session is autoreleased and gSession holds no reference, so the caller has to retain it;
    // once a global session is destroyed, session() returns nullptr again.
    auto* s = NSMakeAutoreleased<OFFBSession>([&](OFFBSession* o) { return o->initWithKey(key, secret, ""); });
    if (s && delegate) s->delegates_.push_back(delegate);
    return s;
}

OFFBSession* OFFBSession::sessionForApplicationWithProxy(const std::string& key, const std::string& getSessionProxy,
                                                         OFFBSessionDelegate* delegate) {
    auto* s =
        NSMakeAutoreleased<OFFBSession>([&](OFFBSession* o) { return o->initWithKey(key, "", getSessionProxy); });
    if (s && delegate) s->delegates_.push_back(delegate);
    return s;
}

bool OFFBSession::initWithKey(const std::string& key, const std::string& secret, const std::string& getSessionProxy) {
    apiKey_ = key;
    apiSecret_ = secret;
    getSessionProxy_ = getSessionProxy;
    requestQueue_ = NSMutableArray::array();
    if (!gSession) gSession = this;
    return true;
}

OFFBSession::~OFFBSession() {
    if (requestTimer_) requestTimer_->invalidate();
    if (gSession == this) gSession = nullptr;
}

OFFBSession* OFFBSession::session() { return gSession; }
void OFFBSession::setSession(OFFBSession* session) { gSession = session; }

std::string OFFBSession::apiURL() {
    return facebookSetting("facebook-rest-url", "http://api.facebook.com/restserver.php");
}
std::string OFFBSession::apiSecureURL() {
    return facebookSetting("facebook-rest-secure-url", "https://api.facebook.com/restserver.php");
}
std::string OFFBSession::videoUploadURL() {
    return facebookSetting("facebook-video-upload-url", "http://api-video.facebook.com/restserver.php");
}
std::string OFFBSession::loginURL() { return facebookSetting("facebook-login-url", "http://www.facebook.com/"); }

void OFFBSession::save() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // A field without a value removes its key rather than being skipped, so nothing of an earlier
    // login stays behind: begin with a null expiry, for instance, deletes an expiry saved before.
    if (uid_)
        defaults->setObject(NSNumber::numberWithUnsignedLongLong(uid_), kUserIdKey);
    else
        defaults->removeObjectForKey(kUserIdKey);
    if (!sessionKey_.empty())
        defaults->setObject(NSString::stringWithString(sessionKey_), kSessionKeyKey);
    else
        defaults->removeObjectForKey(kSessionKeyKey);
    if (!sessionSecret_.empty())
        defaults->setObject(NSString::stringWithString(sessionSecret_), kSessionSecretKey);
    else
        defaults->removeObjectForKey(kSessionSecretKey);
    if (expirationDate_)
        defaults->setObject(expirationDate_, kSessionExpiresKey);
    else
        defaults->removeObjectForKey(kSessionExpiresKey);
    defaults->synchronize();
}

void OFFBSession::unsave() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    for (const char* key : {kUserIdKey, kSessionKeyKey, kSessionSecretKey, kSessionExpiresKey})
        defaults->removeObjectForKey(key);
    defaults->synchronize();
}

void OFFBSession::deleteFacebookCookies() {
    NSURL* root = NSURL::URLWithString(loginURL());
    if (!root || root->host().empty()) return;
    // Every cookie of the login host's site, whatever its path, host or
    // flags: the cookies the root address is sent are only some of those
    // that keep a Facebook login (one set on "/login.php" is not among them).
    const std::string site = NSHTTPCookie::siteOfDomain(root->host());
    NSHTTPCookieStorage* cookies = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    NSArray* all = cookies->cookies();
    if (!all) return;
    for (NSObject* cookie : *all)
        if (auto* c = NSCast<NSHTTPCookie>(cookie); c && NSHTTPCookie::siteOfDomain(c->domain()) == site)
            cookies->deleteCookie(c);
}

void OFFBSession::begin(uint64_t uid, const std::string& sessionKey, const std::string& sessionSecret,
                        NSDate* expires) {
    uid_ = uid;
    sessionKey_ = sessionKey;
    sessionSecret_ = sessionSecret;
    expirationDate_ = expires;
    save();
}

bool OFFBSession::resume() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    auto* number = NSCast<NSNumber>(defaults->objectForKey(kUserIdKey));
    uint64_t uid = number ? number->unsignedLongLongValue() : 0;
    if (!uid) return false;
    auto* expires = NSCast<NSDate>(defaults->objectForKey(kSessionExpiresKey));
    // Both checks come before the first assignment, so a refusal leaves the current fields alone.
    // A saved session without an expiry passes and is taken as unlimited.
    if (expires && expires->timeIntervalSinceNow() <= 0) return false;
    uid_ = uid;
    sessionKey_ = defaults->stringForKey(kSessionKeyKey);
    sessionSecret_ = defaults->stringForKey(kSessionSecretKey);
    expirationDate_ = expires;
    // A delegate may drop the last outside reference to this session while being told; this one
    // holds it until the loop ends.
    Ref<OFFBSession> keep(this);
    for (OFFBSessionDelegate* d : snapshot(delegates_)) d->sessionDidLogin(this, uid_);
    return true;
}

void OFFBSession::cancelLogin() {
    if (isConnected()) return;
    Ref<OFFBSession> keep(this);
    for (OFFBSessionDelegate* d : snapshot(delegates_))
        if (d->respondsToSessionDidNotLogin()) d->sessionDidNotLogin(this);
}

void OFFBSession::logout() {
    if (sessionKey_.empty()) {
        deleteFacebookCookies();
        unsave();
        return;
    }
    Ref<OFFBSession> keep(this);
    // This round runs first so that delegates can still read the key, secret and expiry of the
    // user who is leaving.
    for (OFFBSessionDelegate* d : snapshot(delegates_))
        if (d->respondsToSessionWillLogout()) d->sessionWillLogout(this, uid_);
    deleteFacebookCookies();
    uid_ = 0;
    sessionKey_.clear();
    sessionSecret_.clear();
    expirationDate_ = nullptr;
    unsave();
    // The fields are empty by now, so isConnected() is false for whoever asks. The list is copied
    // afresh, so a delegate that removed itself during the first round is not called here.
    for (OFFBSessionDelegate* d : snapshot(delegates_))
        if (d->respondsToSessionDidLogout()) d->sessionDidLogout(this);
}

void OFFBSession::logoutGlobalSession() {
    if (OFFBSession* current = session()) {
        Ref<OFFBSession> keep(current);
        current->logout();
        return;
    }
    deleteFacebookCookies();
    unsave();
}

void OFFBSession::send(OFFBRequest* request) { performRequest(request, true); }

// Negative for a start in the past: a burst begun 1.5 seconds ago gives -1.5, hence the comparison
// with the negated duration in performRequest.
double OFFBSession::secondsSinceBurstStart() const {
    return lastRequestTime_ ? lastRequestTime_->timeIntervalSinceNow() : 0;
}

bool OFFBSession::performRequest(OFFBRequest* request, bool enqueue) {
    if (!request) return false;
    double t = secondsSinceBurstStart();
    // A burst opens when there is none yet or the last began two seconds ago.
    // Having no burst is told apart from one that began this very instant,
    // so requests made together cannot each open a burst of their own.
    if (!lastRequestTime_ || t <= -kRequestBurstDuration) {
        // The timestamp is read after connect, during which the last other reference to the
        // request might go.
        Ref<OFFBRequest> keep(request);
        request->connect();
        requestBurstCount_ = 1;
        lastRequestTime_ = request->timestamp() ? request->timestamp() : NSDate::date();
        return true;
    }
    // The opening request counted as 1, so the second and third pass here, while the fourth raises
    // the count to 4 and is refused. Refused tries go on raising it until the next burst sets it
    // back to 1.
    if (++requestBurstCount_ <= kRequestBurstMax) {
        request->connect();
        return true;
    }
    // The flush passes false because its request is already in the queue; adding it again would
    // send it twice.
    if (enqueue) enqueueRequest(request);
    return false;
}

void OFFBSession::enqueueRequest(OFFBRequest* request) {
    requestQueue_->addObject(request);
    startFlushTimer();
}

void OFFBSession::startFlushTimer() {
    if (requestTimer_) return;
    // The time left in the burst: if it began 0.5 seconds ago, the delay is 2.0 - 0.5 = 1.5
    // seconds.
    double delay = kRequestBurstDuration + secondsSinceBurstStart();
    // The timer holds the session only weakly: the destructor invalidates it.
    requestTimer_ = NSTimer::scheduledTimerWithTimeInterval(delay, false, [this](NSTimer*) { requestTimerReady(); });
}

void OFFBSession::requestTimerReady() {
    Ref<OFFBSession> keep(this);
    // Cleared before the flush, since startFlushTimer does nothing while a timer is set and the
    // rest of the queue would be left without one.
    requestTimer_ = nullptr;
    flushRequestQueue();
}

// With five waiting and the burst over, the first opens a new burst, two more follow and the
// fourth is refused, so two stay for the next timer. An entry is removed only after it has
// started, so a refused one keeps its place at the head.
void OFFBSession::flushRequestQueue() {
    while (requestQueue_->count()) {
        Ref<NSObject> first = requestQueue_->objectAtIndex(0);
        if (!performRequest(static_cast<OFFBRequest*>(first.get()), false)) {
            startFlushTimer();
            return;
        }
        requestQueue_->removeObjectAtIndex(0);
    }
}
