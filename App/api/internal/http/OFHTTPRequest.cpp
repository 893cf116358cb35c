#include "OFHTTPRequest.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/select.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"
#include "Network/CurlGlobal.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "Network/NetworkPolicy.h"
#include "OFAuthenticationDialog.h"
#include "OFHTTPAuthChallenge.h"
#include "OFHTTPResponseHead.h"
#include "OFInputStream.h"
#include "OFNetworkQueue.h"
#include "OFRequestLoop.h"
#include "OFSettings.h"
#include "UIKit/UIDevice.h"
#include "Foundation/NSStringUtilities.h"

const char* const OFHTTPRequestErrorDomain = "OFHTTPRequestErrorDomain";

NS_IMPLEMENT_CLASS(OFHTTPRequest, NSOperation)

namespace {
const char* const kUnderlyingErrorKey = "NSUnderlyingErrorKey";

// A delegate or queue answers a question; the queue only as far as its own delegate does.
bool answers(NSObject* target, SEL question) {
    if (!target) return false;
    if (auto* q = NSCast<OFNetworkQueue>(target)) return q->answersAuthenticationQuestion(question);
    return target->respondsToSelector(question);
}

double nowRef() { return NSDate::timeIntervalSinceReferenceDateNow(); }

// Selectors used on every request and every progress step, looked up once.
SEL selRequestStarted() {
    static const SEL s = sel("requestStarted:");
    return s;
}
SEL selRequestReceivedResponseHeaders() {
    static const SEL s = sel("requestReceivedResponseHeaders:");
    return s;
}
SEL selRequestFinished() {
    static const SEL s = sel("requestFinished:");
    return s;
}
SEL selRequestFailed() {
    static const SEL s = sel("requestFailed:");
    return s;
}
SEL selRequestDidReceiveData() {
    static const SEL s = sel("request:didReceiveData:");
    return s;
}
SEL selSetProgress() {
    static const SEL s = sel("setProgress:");
    return s;
}
SEL selRequestIncrementUploadSizeBy() {
    static const SEL s = sel("request:incrementUploadSizeBy:");
    return s;
}
SEL selRequestIncrementDownloadSizeBy() {
    static const SEL s = sel("request:incrementDownloadSizeBy:");
    return s;
}
SEL selRequestDidSendBytes() {
    static const SEL s = sel("request:didSendBytes:");
    return s;
}
SEL selRequestDidReceiveBytes() {
    static const SEL s = sel("request:didReceiveBytes:");
    return s;
}

}  // namespace

// A connection record's libcurl handles. A transfer run by the request loop
// goes into the loop's multi handle, whose pool keeps the sockets between
// transfers; one run on a thread of its own (a synchronous request) goes into
// the record's own multi handle, made when first needed, whose cache keeps the
// socket for the next transfer on the same record.
class OFConnectionStream : public NSObject {
    NS_CLASS(OFConnectionStream, NSObject)
    OFConnectionStream() { easy = curl_easy_init(); }
    ~OFConnectionStream() override { close(); }
    void close() {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        easy = nullptr;
        multi = nullptr;
        forgetHeaders();
        plainConfigured = false;
    }
    void forgetHeaders() {
        if (headers) curl_slist_free_all(headers);
        headers = nullptr;
        headerLines.clear();
        headersGiven = false;
    }
    CURLM* ownMulti() {
        if (!multi) {
            multi = curl_multi_init();
            if (multi) curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 1L);
        }
        return multi;
    }
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    // The multi handle the easy handle is in now, if any.
    CURLM* addedTo = nullptr;
    // The header list the easy handle was last given, and the lines it was
    // made from: the same headers on the next transfer reuse it instead of
    // building libcurl's list again (it lives as long as the handle uses it).
    curl_slist* headers = nullptr;
    std::string headerLines;
    // The handle was given `headers` and has had no reset since.
    bool headersGiven = false;
    // The values the handle was last given for the options every transfer
    // sets (-1: not given since the last reset, which restores libcurl's
    // defaults): an option whose value has not changed is not set again.
    struct GivenOptions {
        long httpVersion = -1, verifyPeer = -1, verifyHost = -1, forbidReuse = -1, freshConnect = -1, bufferSize = -1;
    } given;
    // The handle's options are those of a plain GET (no body, no
    // authentication, no custom method): the next plain GET overwrites every
    // one of them and needs no reset, which would reallocate libcurl's defaults.
    bool plainConfigured = false;
    std::string proxy;
    // The transfer that has the easy handle now (read under the connections
    // lock by requests looking for a free connection).
    std::atomic<void*> activeTransfer{nullptr};
    void detach() {
        if (addedTo && easy) curl_multi_remove_handle(addedTo, easy);
        addedTo = nullptr;
        activeTransfer = nullptr;
    }
};
NS_IMPLEMENT_CLASS(OFConnectionStream, NSObject)

// A connection in the class's pool: where it goes, its handles, the request
// using it now and until when the server keeps it. Plain fields, read and
// written under the connections lock: every request looks through the pool
// and marks its record as it starts and as it ends.
class OFConnectionRecord : public NSObject {
    NS_CLASS(OFConnectionRecord, NSObject)
    int number = 0;
    std::string host, scheme;
    int port = 0;
    Ref<OFConnectionStream> stream;
    // The number of the request using it; 0 when free.
    unsigned request = 0;
    // Reference-date seconds; 0 until a request has let go of it.
    double expires = 0;
};
NS_IMPLEMENT_CLASS(OFConnectionRecord, NSObject)

namespace {
// --- class-wide state ----------------------------------------------------------
struct ClassState {
    std::mutex connectionsLock;
    std::vector<Ref<OFConnectionRecord>> connectionPool;
    // No record in the pool expires before this (reference-date seconds): the
    // pool is swept only once one may have (every request asks).
    double pooledExpiry = 0;
    int nextConnectionNumber = 0;
    unsigned nextRequestNumber = 0;
    std::recursive_mutex sessionCookiesLock;
    Ref<NSMutableArray> sessionCookies;
    std::recursive_mutex sessionCredentialsLock;
    Ref<NSMutableArray> sessionCredentials, sessionProxyCredentials;
    std::recursive_mutex progressLock;
    std::recursive_mutex delegateAuthenticationLock;
    std::mutex savedCredentialsLock;
    Ref<NSMutableDictionary> savedCredentials;
    std::atomic<double> defaultTimeOut{10.0};
    std::atomic<uint64_t> maxDownloadFileLength{OFDefaultMaxDownloadFileLength};
    // bandwidth
    std::mutex throttlingLock;
    unsigned long maxBandwidth = 0;
    bool wwanOnly = false;
    unsigned long usedInLastSecond = 0;
    unsigned long averageUsed = 0;
    double measurementDate = 0;  // end of the current window; 0 when none
    double wakeUpTime = 0;
    std::vector<unsigned long> history;
};

ClassState& state() {
    static ClassState* s = [] {
        CurlGlobal::setUp();
        return new ClassState();
    }();
    return *s;
}

// With the connections lock held: the record is no longer one to come back to.
void dropFromPool(const OFConnectionRecord* record) {
    std::erase_if(state().connectionPool, [&](const Ref<OFConnectionRecord>& r) { return r.get() == record; });
}

NSError* makeRequestError(long code, const std::string& description, NSError* underlying = nullptr) {
    auto* info = NSMutableDictionary::dictionaryWithObject(NSString::stringWithString(description),
                                                           NSLocalizedDescriptionKey);
    if (underlying) info->setObject(underlying, kUnderlyingErrorKey);
    return NSError::errorWithDomain(OFHTTPRequestErrorDomain, code, info);
}

std::string uniqueTemporaryPath() {
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) std::memset(bytes, 0, sizeof bytes);
    static const char* hex = "0123456789ABCDEF";
    std::string name;
    for (unsigned char b : bytes) {
        name += hex[b >> 4];
        name += hex[b & 15];
    }
    return NSTemporaryDirectory() + "/" + name;
}

bool fileSize(const std::string& path, uint64_t* size, int* err) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (err) *err = errno;
        return false;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

NSError* posixError(int err) {
    return NSError::errorWithDomain("NSPOSIXErrorDomain", err,
                                    NSDictionary::dictionaryWithObject(NSString::stringWithString(std::strerror(err)),
                                                                       NSLocalizedDescriptionKey));
}

// A (host, port) from a proxy variable such as "http://proxy:3128/".
bool parseProxy(const std::string& text, std::string* host, int* port) {
    std::string t = text;
    if (auto p = t.find("://"); p != std::string::npos) t = t.substr(p + 3);
    if (auto at = t.rfind('@'); at != std::string::npos) t = t.substr(at + 1);
    t = t.substr(0, t.find('/'));
    if (t.empty()) return false;
    auto colon = t.rfind(':');
    *host = colon == std::string::npos ? t : t.substr(0, colon);
    *port = colon == std::string::npos ? 80 : std::atoi(t.c_str() + colon + 1);
    return !host->empty() && *port > 0 && *port < 65536;
}

// Same scheme, host and port (a missing port is the scheme's own): the only
// addresses that credentials given for a request's first address may follow
// it to.
bool sameOrigin(const NSURL* a, const NSURL* b) {
    if (!a || !b) return false;
    auto port = [](const NSURL* u) {
        if (u->port() >= 0) return u->port();
        return NSStr::lowercase(u->scheme()) == "https" ? 443 : 80;
    };
    return NSStr::lowercase(a->scheme()) == NSStr::lowercase(b->scheme()) &&
           NSStr::lowercase(a->host()) == NSStr::lowercase(b->host()) && port(a) == port(b);
}

void removeHeadersWithPrefix(NSMutableDictionary* headers, const std::string& prefix) {
    if (!headers) return;
    std::vector<std::string> found;
    for (auto [key, value] : *headers)
        if (strncasecmp(key.c_str(), prefix.c_str(), prefix.size()) == 0) found.push_back(key);
    for (auto& key : found) headers->removeObjectForKey(key);
}

void removeHeader(NSMutableDictionary* headers, const std::string& name) {
    if (!headers) return;
    std::vector<std::string> found;
    for (auto [key, value] : *headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) found.push_back(key);
    for (auto& key : found) headers->removeObjectForKey(key);
}

// The host is excluded by "no_proxy" (suffix match per entry, "*" for all).
bool excludedFromProxy(const std::string& host) {
    const char* np = std::getenv("no_proxy");
    if (!np) np = std::getenv("NO_PROXY");
    if (!np) return false;
    std::string list = np, h = NSStr::lowercase(host);
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string e = NSStr::lowercase(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        e.erase(0, e.find_first_not_of(" \t"));
        while (!e.empty() && (e.back() == ' ' || e.back() == '\t')) e.pop_back();
        if (auto c = e.rfind(':'); c != std::string::npos && e.find(']') == std::string::npos) e = e.substr(0, c);
        if (e == "*") return true;
        if (!e.empty() && e[0] == '.') e = e.substr(1);
        if (!e.empty() && (h == e || (h.size() > e.size() && h.compare(h.size() - e.size(), e.size(), e) == 0 &&
                                      h[h.size() - e.size() - 1] == '.')))
            return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}
}  // namespace

namespace {
// The environment's proxy variables for a scheme, lower case name first.
struct ProxyVariables {
    unsigned round = 0;
    std::optional<std::string> values[2];
};

// Read once per round of the request loop, whose round begins only requests
// added before it started (a change made before adding one is seen); read
// each time on any other thread. The environment is searched name by name, a
// cost each request paid twice.
const ProxyVariables& proxyVariables(bool https) {
    thread_local ProxyVariables kept[2];
    ProxyVariables& p = kept[https ? 1 : 0];
    const unsigned round = OFRequestLoop::roundOnThisThread();
    if (round == 0 || p.round != round) {
        const char* names[] = {https ? "https_proxy" : "http_proxy", https ? "HTTPS_PROXY" : "HTTP_PROXY"};
        for (int i = 0; i < 2; ++i) {
            const char* value = std::getenv(names[i]);
            if (value) p.values[i] = value;
            else p.values[i].reset();
        }
        p.round = round;
    }
    return p;
}

// How deep this thread is in libcurl's calls into requests: while inside, no
// easy handle may be added to or removed from a multi handle.
thread_local int t_insideCurl = 0;
}  // namespace


// One attempt: the transfer on a connection's handles.
struct OFHTTPRequest::Transfer {
    OFHTTPRequest* request = nullptr;
    Ref<OFConnectionStream> conn;
    // The multi handle that drives it: the request loop's, or the connection's own.
    CURLM* multi = nullptr;
    bool onLoop = false;
    OFHTTPResponseHead head;
    OFHTTPResponseHead lastCompleteHead;
    bool haveCompleteHead = false;
    bool added = false;
    bool forceClose = false;
    // libcurl holds bytes we turned away while the bandwidth throttle waits.
    bool paused = false;
    // The proxy answered our CONNECT with a challenge: no tunnel, no origin reply.
    bool tunnelRefused = false;
    // libcurl has been asked to move it at least once (the thread of its own).
    bool stepped = false;
    // The complete head has been handed to the request.
    bool headTaken = false;
    std::atomic<bool> abandoned{false};
    std::thread::id owner;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    ~Transfer() { release(); }
    // Takes the easy handle out of the multi handle (never from inside a
    // libcurl callback); a forced close drops the connection too.
    void release() {
        if (conn && conn->activeTransfer == this) {
            conn->detach();
            if (forceClose) conn->close();
        }
        added = false;
    }

    // Held through each of libcurl's calls into a request: the request's lock
    // (a cancel on another thread waits for the call to end) and the marks
    // that this thread is inside libcurl (no handle goes into or out of a
    // multi handle until libcurl returns). `r` is null when the transfer is no
    // longer its request's: libcurl is then told to stop it.
    class Call {
    public:
        explicit Call(Transfer* t) {
            if (t->abandoned) return;
            lock_ = std::unique_lock<std::recursive_mutex>(t->request->cancelledLock_);
            if (t->request->readStream_.get() != t || t->abandoned) return;
            r = t->request;
            wasInside_ = r->inCurlCallback_;
            r->inCurlCallback_ = true;
            ++t_insideCurl;
        }
        ~Call() {
            if (!r) return;
            --t_insideCurl;
            r->inCurlCallback_ = wasInside_;
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        std::unique_lock<std::recursive_mutex> lock_;
        bool wasInside_ = false;

    public:
        OFHTTPRequest* r = nullptr;
    };

    // Reads into the transfer's own head alone, on the thread libcurl runs
    // it on, so it takes no request lock (a reply's head is a dozen calls).
    // A transfer its request lets go of is marked abandoned first, or taken
    // out of its multi handle where no call can come: it is stopped here.
    static size_t onHeader(char* data, size_t size, size_t n, void* ud) {
        auto& t = *static_cast<Transfer*>(ud);
        if (t.abandoned.load()) return 0;
        // Read where libcurl holds it: a reply's head costs no copy per line.
        std::string_view line(data, size * n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.substr(0, 5) == "HTTP/") t.head.reset();
        const bool wasComplete = t.head.isComplete();
        if (t.head.addLine(line) == OFHTTPResponseHead::State::Invalid) return 0;
        // Taken over when it completes; lines after it (trailers) leave it as it is.
        if (!wasComplete && t.head.isComplete() && t.head.statusCode() >= 200) {
            t.lastCompleteHead = std::move(t.head);
            t.haveCompleteHead = true;
        }
        return size * n;
    }

    static size_t onData(char* data, size_t size, size_t n, void* ud) {
        auto* t = static_cast<Transfer*>(ud);
        Call call(t);
        OFHTTPRequest* r = call.r;
        if (!r || r->complete_ || r->isCancelled()) return 0;
        if (!r->readStreamIsScheduled_) {
            // Held back by the throttle: libcurl keeps the bytes until the
            // request resumes the transfer.
            t->paused = true;
            t->conn->plainConfigured = false;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (isBandwidthThrottled()) {
            // Over this second's allowance: libcurl keeps these bytes, reads no
            // more from the socket, and hands them over again when the pump
            // resumes the transfer after the wake-up time.
            measureBandwidthUsage();
            if (throttleWakeUpTime() > nowRef()) {
                t->paused = true;
                t->conn->plainConfigured = false;
                r->unscheduleReadStream();
                return CURL_WRITEFUNC_PAUSE;
            }
        }
        r->handleBytes(data, size * n);
        if (r->complete_) return 0;
        return size * n;
    }

    static size_t onRead(char* buffer, size_t size, size_t n, void* ud) {
        Call call(static_cast<Transfer*>(ud));
        OFHTTPRequest* r = call.r;
        if (!r) return CURL_READFUNC_ABORT;
        if (!r->postBodyReadStream_) return 0;
        long got = r->postBodyReadStream_->read(reinterpret_cast<uint8_t*>(buffer), size * n);
        if (got < 0) return CURL_READFUNC_ABORT;
        return static_cast<size_t>(got);
    }

    static int onSeek(void* ud, curl_off_t offset, int origin) {
        Call call(static_cast<Transfer*>(ud));
        OFHTTPRequest* r = call.r;
        if (!r) return CURL_SEEKFUNC_FAIL;
        if (offset != 0 || origin != SEEK_SET || !r->postBodyReadStream_) return CURL_SEEKFUNC_CANTSEEK;
        return r->postBodyReadStream_->rewind() ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    }
};

// --- creation --------------------------------------------------------------------

OFHTTPRequest* OFHTTPRequest::requestWithURL(NSURL* url) {
    return NSMakeAutoreleased<OFHTTPRequest>([&](OFHTTPRequest* r) { return r->initWithURL(url); });
}

bool OFHTTPRequest::initWithURL(NSURL* url) {
    state();
    requestMethod_ = "GET";
    shouldAttemptPersistentConnection_ = true;
    persistentConnectionTimeoutSeconds_ = 60.0;
    shouldPresentCredentialsBeforeChallenge_ = true;
    shouldRedirect_ = true;
    showAccurateProgress_ = true;
    shouldResetDownloadProgress_ = shouldResetUploadProgress_ = true;
    allowCompressedResponse_ = true;
    defaultResponseEncoding_ = OFISOLatin1StringEncoding;
    shouldPresentProxyAuthenticationDialog_ = true;
    timeOutSeconds_ = defaultTimeOutSeconds();
    useSessionPersistence_ = true;
    useCookiePersistence_ = true;
    validatesSecureCertificate_ = true;
    didStartSelector_ = selRequestStarted();
    didReceiveResponseHeadersSelector_ = selRequestReceivedResponseHeaders();
    didFinishSelector_ = selRequestFinished();
    didFailSelector_ = selRequestFailed();
    didReceiveDataSelector_ = selRequestDidReceiveData();
    url_ = url;
    return true;
}

OFHTTPRequest::OFHTTPRequest() = default;

OFHTTPRequest::~OFHTTPRequest() {
    authenticationNeeded_ = 0;
    cancelLoad();
    if (postBodyWriteStream_) std::fclose(postBodyWriteStream_);
    if (fileDownloadOutputStream_) std::fclose(fileDownloadOutputStream_);
    delete seldom_.load();
}

const OFHTTPRequest::Seldom& OFHTTPRequest::noSeldom() {
    static const Seldom none;
    return none;
}

OFHTTPRequest::Seldom& OFHTTPRequest::seldomForWriting() {
    Seldom* s = seldom_.load(std::memory_order_acquire);
    if (s) return *s;
    auto* made = new Seldom();
    // Published once; a reader on another thread sees it whole or not at all.
    if (seldom_.compare_exchange_strong(s, made, std::memory_order_acq_rel)) return *made;
    delete made;
    return *s;
}

double OFHTTPRequest::defaultTimeOutSeconds() { return state().defaultTimeOut.load(); }
void OFHTTPRequest::setDefaultTimeOutSeconds(double s) { state().defaultTimeOut = s; }
uint64_t OFHTTPRequest::maxDownloadFileLength() { return state().maxDownloadFileLength.load(); }
void OFHTTPRequest::setMaxDownloadFileLength(uint64_t bytes) { state().maxDownloadFileLength = bytes; }

NSError* OFHTTPRequest::sharedError(long code) {
    static NSError* errors[10] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        auto make = [](long c, const char* text) {
            NSError* e = makeRequestError(c, text);
            e->retain();
            return e;
        };
        errors[2] = make(2, "The request timed out");
        errors[3] = make(3, "Authentication needed");
        errors[4] = make(4, "The request was cancelled");
        errors[5] = make(5, "Unable to create request (bad url?)");
        errors[9] = make(9, "The request failed because it redirected too many times");
    });
    return code >= 0 && code < 10 ? errors[code] : nullptr;
}

namespace {
// The user agent: the application's name and version from the bundle's
// Info.plist, the device and the locale, made again only when one of them
// changes. Every request asks for it, so the bundle's folder is watched
// (inotify): while nothing in it changes, asking costs one read of an empty
// event queue instead of a walk of the file's path. Where no watch can be
// made, the file's status is compared instead.
std::atomic<unsigned> g_profileChanges{0};

class UserAgentCache {
public:
    static UserAgentCache& shared() {
        static UserAgentCache* cache = new UserAgentCache();
        return *cache;
    }

    // nullptr when the bundle names no application.
    Ref<NSString> agent() {
        const unsigned profileNow = g_profileChanges.load();
        std::lock_guard<std::mutex> g(lock_);
        // The request loop begins only requests added before its round
        // started, so one look at the watch and at the environment's locale
        // per round sees every change made before any of them: the rest of
        // the round costs no read.
        const unsigned round = OFRequestLoop::roundOnThisThread();
        const bool lookedThisRound = round != 0 && lookedInRound_ == round;
        bool bundleChanged = refreshNameAndVersion(lookedThisRound);
        lookedInRound_ = round;
        std::string locale = lookedThisRound ? locale_ : OFSettings::instance()->clientLocale();
        if (nameAndVersion_.empty()) {
            agent_ = nullptr;
            return nullptr;
        }
        if (bundleChanged || !agent_ || locale != locale_ || profileNow != madeAtProfile_) {
            UIDevice* device = UIDevice::currentDevice();
            agent_ = NSString::stringWithString(nameAndVersion_ + " (" + device->model() + "; " + device->systemName() + " " +
                                                device->systemVersion() + "; " + locale + ")");
            locale_ = std::move(locale);
            madeAtProfile_ = profileNow;
        }
        return agent_;
    }

private:
    UserAgentCache() {
        UIDevice::addProfileObserver([] { ++g_profileChanges; });
    }

    static std::string readNameAndVersion(const std::string& path, bool exists) {
        NSDictionary* info = exists ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
        if (!info) return "";
        std::string name = info->stringForKey("CFBundleDisplayName");
        if (name.empty()) name = info->stringForKey("CFBundleName");
        if (name.empty()) return "";
        std::string shortVersion = info->stringForKey("CFBundleShortVersionString");
        std::string build = info->stringForKey("CFBundleVersion");
        std::string version;
        if (!shortVersion.empty() && !build.empty())
            version = shortVersion == build ? shortVersion : shortVersion + " rv:" + build;
        else
            version = shortVersion.empty() ? build : shortVersion;
        return name + " " + version;
    }

    void unwatch() {
        if (events_ >= 0) ::close(events_);
        events_ = -1;
        valid_ = false;
    }
    void watch(const std::string& dir) {
        unwatch();
        folder_ = dir;
        events_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (events_ < 0) return;
        const uint32_t mask = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM |
                              IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
        if (::inotify_add_watch(events_, dir.c_str(), mask) < 0) unwatch();
    }
    // False when anything happened in the folder since the last look (or the
    // watch itself went away with the folder).
    bool unchanged() {
        alignas(inotify_event) char buffer[4096];
        bool quiet = true;
        for (;;) {
            ssize_t n = ::read(events_, buffer, sizeof buffer);
            if (n <= 0) break;
            quiet = false;
            for (ssize_t at = 0; at < n;) {
                auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) folder_.clear();
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return quiet;
    }
    // With the lock held: true when the name and version were read again.
    bool refreshNameAndVersion(bool watchAlreadyRead) {
        const std::string& folder = NSBundle::mainBundle()->resourcePath();
        if (folder != folder_) {
            // Watched before it is read: a change made while reading is seen next time.
            watch(folder);
        } else if (events_ >= 0 && valid_ && (watchAlreadyRead || unchanged())) {
            return false;
        }
        // The folder went away under the watch: its status this time, a new watch next time.
        if (folder_.empty()) unwatch();
        std::string path = folder + "/Info.plist";
        struct stat st {};
        bool exists = ::stat(path.c_str(), &st) == 0;
        if (events_ < 0 && exists && valid_ && st_.st_ino == st.st_ino && st_.st_dev == st.st_dev &&
            st_.st_size == st.st_size && st_.st_mtim.tv_sec == st.st_mtim.tv_sec &&
            st_.st_mtim.tv_nsec == st.st_mtim.tv_nsec)
            return false;
        nameAndVersion_ = readNameAndVersion(path, exists);
        st_ = st;
        valid_ = exists || events_ >= 0;
        return true;
    }

    std::mutex lock_;
    std::string folder_;
    int events_ = -1;  // the inotify descriptor watching `folder_`
    bool valid_ = false;
    struct stat st_ {};
    std::string nameAndVersion_;
    std::string locale_;
    unsigned madeAtProfile_ = 0;
    // The request loop's round in which the watch was last read (0: none).
    unsigned lookedInRound_ = 0;
    Ref<NSString> agent_;
};
}  // namespace

std::string OFHTTPRequest::defaultUserAgentString() {
    Ref<NSString> agent = UserAgentCache::shared().agent();
    return agent ? agent->string() : std::string();
}

std::string OFHTTPRequest::mimeTypeForFileAtPath(const std::string& path) {
    if (!fileExists(path)) return "";
    static const std::pair<const char*, const char*> types[] = {
        {"txt", "text/plain"}, {"html", "text/html"}, {"htm", "text/html"}, {"css", "text/css"},
        {"js", "application/javascript"}, {"json", "application/json"}, {"xml", "application/xml"},
        {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"pdf", "application/pdf"}, {"zip", "application/zip"}, {"gz", "application/x-gzip"},
        {"plist", "application/x-plist"}, {"mp3", "audio/mpeg"}, {"wav", "audio/x-wav"}, {"caf", "audio/x-caf"},
    };
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string ext = NSStr::lowercase(path.substr(dot + 1));
        for (auto& [e, t] : types)
            if (ext == e) return t;
    }
    return "application/octet-stream";
}

std::string OFHTTPRequest::base64forData(const NSData* data) {
    return data ? data->base64EncodedString() : std::string();
}

void OFHTTPRequest::addRequestHeader(const std::string& name, const std::string& value) {
    if (!requestHeaders_) requestHeaders_ = NSMutableDictionary::dictionaryWithCapacity(1);
    requestHeaders_->setObject(NSString::stringWithString(value), name);
}

NSError* OFHTTPRequest::error() const {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    return error_;
}

NSObject* OFHTTPRequest::delegate() const {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    return delegate_;
}
void OFHTTPRequest::setDelegate(NSObject* d) {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    delegate_ = d;
}
NSObject* OFHTTPRequest::queue() const {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    return queue_;
}
void OFHTTPRequest::setQueue(NSObject* q) {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    queue_ = q;
}
void OFHTTPRequest::setUploadProgressDelegate(NSObject* d) {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    uploadProgressDelegate_ = d;
}
void OFHTTPRequest::setDownloadProgressDelegate(NSObject* d) {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    downloadProgressDelegate_ = d;
}

int OFHTTPRequest::connectionID() const {
    std::lock_guard<std::mutex> g(state().connectionsLock);
    return connectionInfo_ ? connectionInfo_->number : 0;
}

NSMutableDictionary* OFHTTPRequest::connectionInfo() const {
    std::lock_guard<std::mutex> g(state().connectionsLock);
    const OFConnectionRecord* r = connectionInfo_.get();
    if (!r) return nullptr;
    auto* info = NSMutableDictionary::dictionaryWithCapacity(7);
    info->setObject(NSNumber::numberWithInt(r->number), "id");
    info->setObject(NSString::stringWithString(r->host), "host");
    info->setObject(NSNumber::numberWithInt(r->port), "port");
    info->setObject(NSString::stringWithString(r->scheme), "scheme");
    if (r->request) info->setObject(NSNumber::numberWithUnsignedInt(r->request), "request");
    if (r->stream) info->setObject(r->stream.get(), "stream");
    if (r->expires != 0) info->setObject(NSDate::dateWithTimeIntervalSinceReferenceDate(r->expires), "expires");
    return info;
}

NSNumber* OFHTTPRequest::requestID() const {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    // Made when first asked for: most requests are never asked.
    if (!requestID_ && requestNumber_) requestID_ = NSNumber::numberWithUnsignedInt(requestNumber_);
    return requestID_;
}

std::size_t OFHTTPRequest::persistentConnectionCount() {
    std::lock_guard<std::mutex> g(state().connectionsLock);
    return state().connectionPool.size();
}

OFHTTPRequest* OFHTTPRequest::HEADRequest() {
    OFHTTPRequest* head = NSMakeSameClass(this, [&](OFHTTPRequest* r) { return r->initWithURL(url_); });
    head->autorelease();
    head->setMainRequest(this);
    head->setRequestMethod("HEAD");
    return head;
}

NSObject* OFHTTPRequest::copyWithZone(void*) const {
    OFHTTPRequest* r = NSMakeSameClass(this, [&](OFHTTPRequest* n) { return n->initWithURL(url_); });
    r->delegate_ = delegate_;
    r->requestMethod_ = requestMethod_;
    if (postBody_) r->postBody_ = Ref<NSMutableData>::adopt(static_cast<NSMutableData*>(postBody_->mutableCopy()));
    r->shouldStreamPostDataFromDisk_ = shouldStreamPostDataFromDisk_;
    if (const Seldom* mine = seldom_.load()) {
        Seldom& theirs = r->seldomForWriting();
        theirs.postBodyFilePath = mine->postBodyFilePath;
        theirs.downloadDestinationPath = mine->downloadDestinationPath;
        theirs.temporaryFileDownloadPath = mine->temporaryFileDownloadPath;
        theirs.username = mine->username;
        theirs.password = mine->password;
        theirs.domain = mine->domain;
        theirs.proxyUsername = mine->proxyUsername;
        theirs.proxyPassword = mine->proxyPassword;
        theirs.proxyDomain = mine->proxyDomain;
        theirs.proxyHost = mine->proxyHost;
    }
    if (requestHeaders_)
        r->requestHeaders_ = Ref<NSMutableDictionary>::adopt(static_cast<NSMutableDictionary*>(requestHeaders_->mutableCopy()));
    if (requestCookies_)
        r->requestCookies_ = Ref<NSMutableArray>::adopt(static_cast<NSMutableArray*>(requestCookies_->mutableCopy()));
    r->useCookiePersistence_ = useCookiePersistence_;
    r->useKeychainPersistence_ = useKeychainPersistence_;
    r->useSessionPersistence_ = useSessionPersistence_;
    r->allowCompressedResponse_ = allowCompressedResponse_;
    r->proxyPort_ = proxyPort_;
    r->uploadProgressDelegate_ = uploadProgressDelegate_;
    r->downloadProgressDelegate_ = downloadProgressDelegate_;
    r->shouldPresentAuthenticationDialog_ = shouldPresentAuthenticationDialog_;
    r->shouldPresentProxyAuthenticationDialog_ = shouldPresentProxyAuthenticationDialog_;
    r->postLength_ = postLength_;
    r->haveBuiltPostBody_ = haveBuiltPostBody_;
    r->didStartSelector_ = didStartSelector_;
    r->didFinishSelector_ = didFinishSelector_;
    r->didFailSelector_ = didFailSelector_;
    r->timeOutSeconds_ = timeOutSeconds_;
    r->shouldResetUploadProgress_ = shouldResetUploadProgress_;
    r->shouldResetDownloadProgress_ = shouldResetDownloadProgress_;
    r->showAccurateProgress_ = showAccurateProgress_;
    r->defaultResponseEncoding_ = defaultResponseEncoding_;
    r->allowResumeForFileDownloads_ = allowResumeForFileDownloads_;
    if (userInfo_) r->userInfo_ = Ref<NSDictionary>::adopt(static_cast<NSDictionary*>(userInfo_->copy()));
    r->useHTTPVersionOne_ = useHTTPVersionOne_;
    r->shouldRedirect_ = shouldRedirect_;
    r->validatesSecureCertificate_ = validatesSecureCertificate_;
    r->PACurl_ = PACurl_;
    r->shouldPresentCredentialsBeforeChallenge_ = shouldPresentCredentialsBeforeChallenge_;
    r->numberOfTimesToRetryOnTimeout_ = numberOfTimesToRetryOnTimeout_;
    r->shouldUseRFC2616RedirectBehaviour_ = shouldUseRFC2616RedirectBehaviour_;
    r->shouldAttemptPersistentConnection_ = shouldAttemptPersistentConnection_;
    r->persistentConnectionTimeoutSeconds_ = persistentConnectionTimeoutSeconds_;
    copyInto(r);
    return r;
}

void OFHTTPRequest::copyInto(OFHTTPRequest*) const {}

// --- delivery ----------------------------------------------------------------------

void OFHTTPRequest::deliver(NSObject* target, SEL selector, NSObject* argument, NSObject* second) {
    if (!target || !selector || !target->respondsToSelector(selector)) return;
    unsigned args = selector->argumentCount();
    if (NSThread::isMainThread()) {
        if (args >= 2) target->performSelector(selector, argument, second);
        else if (args == 1) target->performSelector(selector, argument);
        else target->performSelector(selector);
        return;
    }
    OFRequestLoop::performSelectorOnMainThread(target, selector, args, argument, second);
}

namespace {
// A network queue that would only drop the call is not sent it; any other
// queue object decides for itself.
bool queueWantsCall(NSObject* queue, bool (OFNetworkQueue::*passesOn)() const) {
    auto* networkQueue = NSCast<OFNetworkQueue>(queue);
    return !networkQueue || (networkQueue->*passesOn)();
}
}  // namespace

// The delegate and the queue, read together: one look under the lock for
// the two calls each of a request's events makes.
std::pair<NSObject*, NSObject*> OFHTTPRequest::delegateAndQueue() const {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    return {delegate_, queue_};
}

void OFHTTPRequest::requestStarted() {
    if (error_ || mainRequest_) return;
    auto [d, q] = delegateAndQueue();
    deliver(d, didStartSelector_, this);
    if (queueWantsCall(q, &OFNetworkQueue::passesOnRequestStarted)) deliver(q, selRequestStarted(), this);
}

void OFHTTPRequest::requestReceivedResponseHeaders() {
    if (error_ || mainRequest_) return;
    auto [d, q] = delegateAndQueue();
    deliver(d, didReceiveResponseHeadersSelector_, this);
    if (queueWantsCall(q, &OFNetworkQueue::passesOnResponseHeaders)) deliver(q, selRequestReceivedResponseHeaders(), this);
}

void OFHTTPRequest::requestFinished() {
    if (error_ || mainRequest_) return;
    auto [d, q] = delegateAndQueue();
    deliver(d, didFinishSelector_, this);
    deliver(q, selRequestFinished(), this);
}

void OFHTTPRequest::failWith(long code, const std::string& description, NSError* underlying) {
    failWithError(makeRequestError(code, description, underlying));
}

void OFHTTPRequest::failWithError(NSError* theError) {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    complete_ = true;
    long code = theError ? theError->code() : 0;
    if (code != OFAuthenticationErrorType && code != OFTooMuchRedirectionErrorType) {
        {
            std::lock_guard<std::mutex> c(state().connectionsLock);
            if (connectionInfo_) {
                connectionInfo_->request = 0;
                dropFromPool(connectionInfo_);
            }
        }
        connectionCanBeReused_ = false;
        destroyReadStream(true);
    }
    if (isCancelled() || error_ || !theError) {
        markAsFinished();
        return;
    }
    error_ = theError;
    OFHTTPRequest* reporting = this;
    if (mainRequest_) {
        mainRequest_->error_ = theError;
        reporting = mainRequest_;
    }
    deliver(reporting->delegate(), reporting->didFailSelector_, reporting);
    deliver(reporting->queue(), selRequestFailed(), reporting);
    markAsFinished();
    if (mainRequest_) mainRequest_->markAsFinished();
}

void OFHTTPRequest::markAsFinished() {
    inProgress_ = false;
    std::function<void(OFHTTPRequest*)> hook;
    {
        std::lock_guard<std::recursive_mutex> g(cancelledLock_);
        if (finishedReported_) return;
        finishedReported_ = true;
        hook = std::move(finishedHook_);
        finishedHook_ = nullptr;
    }
    if (hook) {
        Ref<OFHTTPRequest> keep(this);
        hook(this);
    }
}

void OFHTTPRequest::setFinishedHook(std::function<void(OFHTTPRequest*)> hook) {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    finishedHook_ = std::move(hook);
}

bool OFHTTPRequest::setFinishedHookIfNone(std::function<void(OFHTTPRequest*)> hook) {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    if (finishedHook_) return false;
    finishedHook_ = std::move(hook);
    return true;
}

// --- running -------------------------------------------------------------------------

void OFHTTPRequest::start() { OFRequestLoop::shared().add(this); }

bool OFHTTPRequest::beginOnLoop() {
    pumpDriven_ = true;
    reachedPump_ = false;
    startAsynchronous();
    if (reachedPump_ && inProgress_) return true;
    pumpDriven_ = false;
    ownThread_ = std::thread::id();
    return false;
}

bool OFHTTPRequest::stepOnLoop() {
    if (inProgress_) pump(0);
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> g(tasksLock_);
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
    if (inProgress_) return true;
    pumpDriven_ = false;
    ownThread_ = std::thread::id();
    return false;
}

bool OFHTTPRequest::hasLoopTasks() {
    std::lock_guard<std::mutex> g(tasksLock_);
    return !tasks_.empty();
}

void OFHTTPRequest::startAsynchronous() {
    inProgress_ = true;
    try {
        if (!isCancelled() && !complete_) main();
    } catch (const NSException& e) {
        auto* info = NSMutableDictionary::dictionaryWithObject(NSString::stringWithString(e.name()),
                                                               NSLocalizedDescriptionKey);
        info->setObject(NSString::stringWithString(e.reason()), "NSLocalizedFailureReasonErrorKey");
        info->setObject(NSError::errorWithDomain(OFHTTPRequestErrorDomain, OFUnhandledExceptionError, nullptr),
                        kUnderlyingErrorKey);
        failWithError(NSError::errorWithDomain(OFHTTPRequestErrorDomain, OFUnhandledExceptionError, info));
    }
}

void OFHTTPRequest::startSynchronous() {
    inProgress_ = true;
    try {
        if (!isCancelled() && !complete_) {
            isSynchronous_ = true;
            main();
        }
    } catch (const NSException& e) {
        failWith(OFUnhandledExceptionError, e.name());
    }
    inProgress_ = false;
}

void OFHTTPRequest::main() {
    {
        // A cancel from another thread as the request begins on its own is
        // either seen here or comes after the start below, which it stops.
        std::lock_guard<std::recursive_mutex> g(cancelledLock_);
        if (isCancelled()) return;
        complete_ = false;
        if (error_) {
            failWithError(nullptr);
            return;
        }
    }
    std::string scheme = url_ ? NSStr::lowercase(url_->scheme()) : "";
    if (!url_ || (scheme != "http" && scheme != "https") || url_->host().empty()) {
        failWithError(sharedError(OFUnableToCreateRequestErrorType));
        return;
    }
    if (!(mainRequest_ && requestMethod_ == "HEAD")) buildPostBody();
    if (complete_) return;
    if (mainRequest_) mainRequest_->buildRequestHeaders();
    buildRequestHeaders();
    if (complete_) return;
    applyAuthorizationHeader();
    startRequest();
}

bool OFHTTPRequest::addTransfer(Transfer* t) {
    if (curl_multi_add_handle(t->multi, t->conn->easy) != CURLM_OK) return false;
    t->conn->addedTo = t->multi;
    t->added = true;
    return true;
}

void OFHTTPRequest::startRequest() {
    std::unique_lock<std::recursive_mutex> g(cancelledLock_);
    if (isCancelled()) return;
    if (ownThread_.load() == std::thread::id()) {
        ownThread_ = std::this_thread::get_id();
        if (NSThread::isMainThread()) ownLoop_ = NSRunLoop::mainRunLoop();
    }
    requestStarted();
    downloadComplete_ = false;
    complete_ = false;
    totalBytesRead_ = 0;
    lastBytesRead_ = 0;
    if (redirectCount_ == 0) originalURL_ = url_;
    if (lastBytesSent_ != 0) removeUploadProgressSoFar();
    lastBytesSent_ = 0;
    contentLength_ = 0;
    forgetResponseHead();
    authenticationNeeded_ = 0;
    if (seldom().downloadDestinationPath.empty()) rawResponseData_ = NSMutableData::data();
    readStreamIsScheduled_ = false;

    // The body.
    postBodyReadStream_ = nullptr;
    if (shouldStreamPostDataFromDisk_ && fileExists(seldom().postBodyFilePath)) {
        std::string path = fileExists(seldom().compressedPostBodyFilePath) ? seldom().compressedPostBodyFilePath : seldom().postBodyFilePath;
        postBodyReadStream_ = OFInputStream::inputStreamWithFileAtPath(path, this);
    } else if (postBody_ && postBody_->length() > 0) {
        NSData* body = shouldCompressRequestBody_ && compressedPostBody_ ? compressedPostBody_.get() : postBody_.get();
        postBodyReadStream_ = OFInputStream::inputStreamWithData(const_cast<NSData*>(body), this);
    }

    // The proxy: the caller's, else the environment's (a proxy auto-configuration
    // script is not evaluated and counts as connecting directly).
    std::string scheme = NSStr::lowercase(url_->scheme());
    const std::string host = url_->host();
    if (seldom().proxyHost.empty() && proxyPort_ == 0 && !PACurl_) {
        const bool https = scheme == "https";
        const ProxyVariables& variables = proxyVariables(https);
        const char* values[] = {variables.values[0] ? variables.values[0]->c_str() : nullptr,
                                variables.values[1] ? variables.values[1]->c_str() : nullptr};
        // The exclusions are read only when there is a proxy to exclude from.
        const bool someProxy = (values[0] && *values[0]) || (values[1] && *values[1]);
        if (someProxy && !excludedFromProxy(host))
            for (const char* v : values)
                if (v && *v && parseProxy(v, &seldomForWriting().proxyHost, &proxyPort_)) break;
    }
    proxySettings_ = nullptr;
    if (!seldom().proxyHost.empty() && proxyPort_) {
        bool https = scheme == "https";
        proxySettings_ = NSDictionary::dictionaryWithEntries(
            {{https ? "HTTPSProxy" : "HTTPProxy", NSString::stringWithString(seldom().proxyHost)},
             {https ? "HTTPSPort" : "HTTPPort", NSNumber::numberWithInt(proxyPort_)}});
    }

    // Through a proxy only the proxy is connected to; a machine kept to
    // itself connects to nothing else, and looks no name up.
    if (!NetworkPolicy::allowsHost(proxySettings_ ? seldom().proxyHost : host)) {
        failWith(OFConnectionFailureErrorType, "A connection failure occurred",
                 makeRequestError(OFConnectionFailureErrorType, "Only this machine may be connected to"));
        return;
    }

    // The connection record.
    expirePersistentConnections();
    Ref<OFConnectionStream> conn;
    {
        std::lock_guard<std::mutex> c(state().connectionsLock);
        auto& pool = state().connectionPool;
        const int port = std::max(url_->port(), 0);
        if (host.empty() || scheme.empty()) {
            connectionInfo_ = nullptr;
            shouldAttemptPersistentConnection_ = false;
        }
        if (shouldAttemptPersistentConnection_) {
            auto matches = [&](const OFConnectionRecord* r) {
                return r->port == port && r->host == host && r->scheme == scheme;
            };
            if (connectionInfo_ && matches(connectionInfo_)) {
                if (connectionInfo_->expires != 0 && connectionInfo_->expires < nowRef()) {
                    dropFromPool(connectionInfo_);
                    connectionInfo_ = nullptr;
                }
            } else {
                connectionInfo_ = nullptr;
            }
            if (!connectionInfo_) {
                // A connection whose last transfer is still being let go of on
                // another thread is not free yet.
                auto idle = [](const OFConnectionRecord* r) { return !r->stream || !r->stream->activeTransfer.load(); };
                // The newest free record of the host is taken: looked for from
                // the end, the search stops at the first one.
                for (auto r = pool.rbegin(); r != pool.rend(); ++r)
                    if (!(*r)->request && matches(*r) && idle(*r)) {
                        connectionInfo_ = *r;
                        break;
                    }
            }
            if (connectionInfo_) conn = connectionInfo_->stream;
            if (!connectionInfo_ || !conn || !conn->easy) {
                conn = Ref<OFConnectionStream>::adopt(new OFConnectionStream());
                if (!connectionInfo_) {
                    connectionInfo_ = Ref<OFConnectionRecord>::adopt(new OFConnectionRecord());
                    connectionInfo_->number = ++state().nextConnectionNumber;
                    connectionInfo_->host = host;
                    connectionInfo_->port = port;
                    connectionInfo_->scheme = scheme;
                    pool.push_back(connectionInfo_);
                }
            }
            if (!requestNumber_) requestNumber_ = ++state().nextRequestNumber;
            connectionInfo_->request = requestNumber_;
            connectionInfo_->stream = conn;
        } else {
            conn = Ref<OFConnectionStream>::adopt(new OFConnectionStream());
        }
    }

    auto t = std::make_shared<Transfer>();
    t->request = this;
    t->conn = conn;
    t->owner = std::this_thread::get_id();
    // An asynchronous request's transfer goes into the loop's multi handle
    // (its kept-alive connections are the loop's pool); a synchronous one is
    // driven on its own thread, in the record's own multi handle.
    t->onLoop = !isSynchronous_ && OFRequestLoop::onLoopThread();
    t->multi = t->onLoop ? OFRequestLoop::shared().multi() : conn->ownMulti();
    if (!conn->easy || !t->multi) {
        failWith(OFInternalErrorWhileBuildingRequestType, "Unable to create read stream");
        return;
    }
    CURL* e = conn->easy;
    conn->detach();
    const bool hasProxyAuth = !seldom().curlProxyUserPwd.empty() && proxySettings_;
    const bool plain = requestMethod_ == "GET" && !postBodyReadStream_ && seldom().curlAuthScheme.empty() && !hasProxyAuth;
    const bool reset = !(plain && conn->plainConfigured);
    if (reset) {
        curl_easy_reset(e);
        conn->given = {};
        conn->headersGiven = false;
    }
    conn->plainConfigured = plain;
    // Each option costs a pass through libcurl's option switch: those the
    // handle already has from the last transfer are not given again.
    auto setLong = [e](long& given, CURLoption option, long value) {
        if (given == value) return;
        curl_easy_setopt(e, option, value);
        given = value;
    };
    if (reset) {
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    }
    curl_easy_setopt(e, CURLOPT_URL, url_->absoluteString().c_str());
    setLong(conn->given.httpVersion, CURLOPT_HTTP_VERSION, useHTTPVersionOne_ ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    setLong(conn->given.verifyPeer, CURLOPT_SSL_VERIFYPEER, validatesSecureCertificate_ ? 1L : 0L);
    setLong(conn->given.verifyHost, CURLOPT_SSL_VERIFYHOST, validatesSecureCertificate_ ? 2L : 0L);
    setLong(conn->given.forbidReuse, CURLOPT_FORBID_REUSE, shouldAttemptPersistentConnection_ ? 0L : 1L);
    // The loop's pool is shared: a request that keeps no connection takes none either.
    setLong(conn->given.freshConnect, CURLOPT_FRESH_CONNECT, shouldAttemptPersistentConnection_ ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    // Under throttling each read takes at most a quarter of the second's
    // allowance (libcurl reads no less than 1 KiB at a time).
    setLong(conn->given.bufferSize, CURLOPT_BUFFERSIZE, throttledReadLength());
    // An empty proxy keeps libcurl from reading the environment on its own.
    std::string proxy = proxySettings_ ? "http://" + seldom().proxyHost + ":" + std::to_string(proxyPort_) : std::string();
    if (reset || proxy != conn->proxy) {
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
        // Without a proxy there is nothing to exclude from one: libcurl need
        // not read "no_proxy" from the environment (twice) on every transfer.
        // Through a proxy it reads the exclusions as it always did.
        curl_easy_setopt(e, CURLOPT_NOPROXY, proxy.empty() ? "" : nullptr);
        conn->proxy = std::move(proxy);
    }
    if (!seldom().curlAuthScheme.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, seldom().curlAuthScheme == "NTLM" ? CURLAUTH_NTLM : CURLAUTH_DIGEST);
        curl_easy_setopt(e, CURLOPT_USERPWD, seldom().curlUserPwd.c_str());
    }
    if (hasProxyAuth) {
        long a = seldom().curlProxyAuthScheme == "NTLM" ? CURLAUTH_NTLM : seldom().curlProxyAuthScheme == "Digest" ? CURLAUTH_DIGEST : CURLAUTH_BASIC;
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, a);
        curl_easy_setopt(e, CURLOPT_PROXYUSERPWD, seldom().curlProxyUserPwd.c_str());
    }
    if (requestMethod_ == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (requestMethod_ == "GET" && !postBodyReadStream_) {
        // A handle that is not reset had a plain GET last: it is one still.
        if (reset) curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, requestMethod_.c_str());
    }
    if (postBodyReadStream_) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postLength_));
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::onRead);
        curl_easy_setopt(e, CURLOPT_READDATA, t.get());
        curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &Transfer::onSeek);
        curl_easy_setopt(e, CURLOPT_SEEKDATA, t.get());
    }
    // Only the headers we set: libcurl adds none of its own beyond Host. The
    // lines go into one buffer, each ended by a NUL, to be compared with the
    // handle's last list.
    thread_local std::string lines;
    lines.clear();
    bool haveContentType = false, haveAccept = false;
    if (requestHeaders_) {
        for (auto [name, value] : *requestHeaders_) {
            if (strcasecmp(name.c_str(), "Content-Type") == 0) haveContentType = true;
            if (strcasecmp(name.c_str(), "Accept") == 0) haveAccept = true;
            const std::size_t lineStart = lines.size();
            lines += name;
            auto* text = NSCast<NSString>(value);
            if (text) {
                if (text->string().empty()) lines += ';';
                else lines.append(": ").append(text->string());
            } else {
                std::string v = value ? value->description() : "";
                if (v.empty()) lines += ';';
                else lines.append(": ").append(v);
            }
            // A NUL inside a name or value ends the line there, as it always did.
            lines.resize(lines.find('\0', lineStart) == std::string::npos ? lines.size() : lines.find('\0', lineStart));
            lines += '\0';
        }
    }
    // libcurl adds Expect and Content-Type only to a request with a body:
    // without one there is nothing to suppress (and each line it must look
    // through costs every transfer).
    if (postBodyReadStream_) {
        lines.append("Expect:", sizeof "Expect:");
        if (!haveContentType) lines.append("Content-Type:", sizeof "Content-Type:");
    }
    if (!haveAccept) lines.append("Accept:", sizeof "Accept:");
    if (!conn->headers || lines != conn->headerLines) {
        conn->forgetHeaders();
        curl_slist* list = nullptr;
        for (std::size_t at = 0; at < lines.size();) {
            const char* line = lines.c_str() + at;
            curl_slist* longer = curl_slist_append(list, line);
            if (!longer) {
                if (list) curl_slist_free_all(list);
                list = nullptr;
                break;
            }
            list = longer;
            at += std::strlen(line) + 1;
        }
        conn->headers = list;
        if (list) conn->headerLines = lines;
    }
    if (!conn->headers) {
        failWith(OFInternalErrorWhileBuildingRequestType, "Unable to create read stream");
        return;
    }
    if (!conn->headersGiven) {
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, conn->headers);
        conn->headersGiven = true;
    }

    readStream_ = t;
    conn->detach();
    conn->activeTransfer = t.get();
    if (!readStreamIsScheduled_ && state().wakeUpTime <= nowRef()) scheduleReadStream();
    // On the loop, a transfer the throttle holds back, or one started from
    // inside libcurl, goes into the multi handle at the request's next step.
    if ((!t->onLoop || (readStreamIsScheduled_ && t_insideCurl == 0)) && !addTransfer(t.get())) {
        conn->activeTransfer = nullptr;
        readStream_ = nullptr;
        connectionCanBeReused_ = false;
        failWith(OFInternalErrorWhileBuildingRequestType, "Unable to start HTTP connection");
        return;
    }

    if (!mainRequest_) {
        if (shouldResetUploadProgress_) {
            incrementUploadSizeBy(showAccurateProgress_ ? static_cast<int64_t>(postLength_) : 1);
            updateProgressIndicator(uploadProgressDelegate_, 0, 1);
        }
        if (shouldResetDownloadProgress_ && !partialDownloadSize_) updateProgressIndicator(downloadProgressDelegate_, 0, 1);
    }
    lastActivityTime_ = nowRef();
    lastStatusCheck_ = lastActivityTime_;
    g.unlock();

    reachedPump_ = true;
    if (pumpDriven_) return;  // a restart inside a running loop, or the request loop drives it
    if (NSThread::isMainThread() && !isSynchronous_) {
        // The main run loop drives the request from here.
        pumpDriven_ = true;
        Ref<OFHTTPRequest> keep(this);
        NSTimer* timer = NSTimer::timerWithTimeInterval(0.002, true, [keep](NSTimer* timer) {
            keep->pump(0);
            if (!keep->inProgress_) {
                timer->invalidate();
                keep->pumpDriven_ = false;
                keep->pumpTimer_ = nullptr;
                keep->ownLoop_ = nullptr;
                keep->ownThread_ = std::thread::id();
            }
        });
        pumpTimer_ = timer;
        NSRunLoop::currentRunLoop()->addTimer(timer);
        return;
    }
    runLoopUntilComplete();
}

void OFHTTPRequest::runLoopUntilComplete() {
    pumpDriven_ = true;
    Ref<OFHTTPRequest> keep(this);
    while (inProgress_) {
        bool streaming = readStream_ && readStreamIsScheduled_;
        pump(streaming ? 25 : 0);
        if (ownLoop_) {
            ownLoop_->runOnce(streaming ? 0 : 0.01);  // a synchronous request on the main thread
            continue;
        }
        std::vector<std::function<void()>> tasks;
        {
            std::unique_lock<std::mutex> g(tasksLock_);
            if (tasks_.empty() && !streaming) tasksReady_.wait_for(g, std::chrono::milliseconds(10));
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) task();
    }
    pumpDriven_ = false;
    ownLoop_ = nullptr;
    ownThread_ = std::thread::id();
}

void OFHTTPRequest::pump(int waitMs) {
    std::shared_ptr<Transfer> t;
    {
        std::lock_guard<std::recursive_mutex> g(cancelledLock_);
        t = readStream_;
    }
    // A transfer libcurl has not yet stepped has nothing to wait for: its
    // request goes out first.
    if (t && !t->onLoop && readStreamIsScheduled_ && waitMs > 0 && !t->abandoned && t->stepped) {
        int running = 0;
        curl_multi_poll(t->multi, nullptr, 0, waitMs, &running);
    }
    {
        std::unique_lock<std::recursive_mutex> g(cancelledLock_);
        if (t && t == readStream_ && readStreamIsScheduled_ && !complete_ && !isCancelled() && !t->abandoned) {
            int running = 0;
            if (t->onLoop && !t->added && !addTransfer(t.get())) {
                connectionCanBeReused_ = false;
                handleStreamError(CURLE_FAILED_INIT, "Unable to start HTTP connection");
            } else if (t->paused) {
                // The throttle let the stream go again: first the bytes libcurl held.
                t->paused = false;
                curl_easy_pause(t->conn->easy, CURLPAUSE_CONT);
            }
            // The loop drives its own multi handle and hands over the transfers that end.
            if (!t->onLoop) {
                inCurlCallback_ = true;
                if (readStreamIsScheduled_ && t == readStream_ && !complete_ && !t->abandoned) {
                    curl_multi_perform(t->multi, &running);
                    t->stepped = true;
                }
                inCurlCallback_ = false;
                int left = 0;
                while (CURLMsg* m = curl_multi_info_read(t->multi, &left)) {
                    if (m->msg != CURLMSG_DONE || t != readStream_ || complete_) continue;
                    transferEnded(t.get(), m->data.result);
                    break;
                }
            }
            if (t == readStream_) performThrottling();
        } else if (t && t == readStream_ && !readStreamIsScheduled_) {
            performThrottling();
        }
        double now = nowRef();
        if (now - lastStatusCheck_ >= 0.25) {
            lastStatusCheck_ = now;
            checkRequestStatus();
        }
    }
    if (t && t->abandoned && t.use_count() == 1) {
        std::lock_guard<std::mutex> c(state().connectionsLock);
        t->release();
    }
    t.reset();
    afterNetworkEvent();
}

void OFHTTPRequest::transferEnded(Transfer* t, int result) {
    CURLcode code = static_cast<CURLcode>(result);
    long connectCode = 0;
    curl_easy_getinfo(t->conn->easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (code == CURLE_OK) {
        handleStreamComplete();
    } else if (connectCode == 407 && t->haveCompleteHead && t->lastCompleteHead.statusCode() == 407) {
        handleTunnelRefused();
    } else if (code == CURLE_WRITE_ERROR && (complete_ || isCancelled())) {
        // our own stop
    } else {
        handleStreamError(code, t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code));
    }
}

void OFHTTPRequest::transferEndedOnLoop(void* easy, int result) {
    std::shared_ptr<Transfer> t;
    {
        std::lock_guard<std::recursive_mutex> g(cancelledLock_);
        t = readStream_;
        // Only the request's current transfer: one it has let go of is released by a task.
        if (!t || !t->onLoop || t->abandoned || t->conn->easy != easy || complete_) return;
        transferEnded(t.get(), result);
    }
    if (t->abandoned && t.use_count() == 1) {
        std::lock_guard<std::mutex> c(state().connectionsLock);
        t->release();
    }
}

void OFHTTPRequest::afterNetworkEvent() {
    if (!downloadComplete_ || error_ || isCancelled()) return;
    if (needsRedirect_) {
        performRedirect();
    } else if (authenticationNeeded_ && !waitingForCredentials_ && !readStream_) {
        attemptToApplyCredentialsAndResume();
    }
}

void OFHTTPRequest::handleBytes(const char* bytes, std::size_t length) {
    if (!responseHead_.isComplete()) readResponseHeaders();
    if (complete_ || !length) return;
    totalBytesRead_ += length;
    lastActivityTime_ = nowRef();
    incrementBandwidthUsedInLastSecond(length);
    if (needsRedirect_ && shouldRedirect_ && allowResumeForFileDownloads_) return;
    // The body of a challenge we are about to answer is not the reply.
    if (authenticationNeeded_) return;
    NSObject* d = delegate();
    if (d && didReceiveDataSelector_ && d->respondsToSelector(didReceiveDataSelector_)) {
        deliver(d, didReceiveDataSelector_, this, NSData::dataWithBytes(bytes, length));
    } else if (!seldom().downloadDestinationPath.empty()) {
        writeToDownloadFile(bytes, length);
    } else if (rawResponseData_) {
        std::size_t held = rawResponseData_->length();
        if (held + length > OFMaxResponseDataLength) {
            failWith(OFConnectionFailureErrorType, "A connection failure occurred",
                     makeRequestError(OFConnectionFailureErrorType, "The response is too large to hold in memory"));
            return;
        }
        // A reply of unknown length that passes its first MiB gets room for the
        // whole allowance at once: pages not yet written cost no memory, and the
        // body is never copied into a buffer twice its size as it grows.
        const std::size_t growAllAtOnce = 1u << 20;
        bool unknownLength = contentLength_ == 0 || contentLength_ > OFMaxResponseDataLength;
        if (unknownLength && held < growAllAtOnce && held + length >= growAllAtOnce)
            rawResponseData_->reserveCapacity(OFMaxResponseDataLength);
        rawResponseData_->appendBytes(bytes, length);
    }
}

void OFHTTPRequest::readResponseHeaders() {
    authenticationNeeded_ = 0;
    if (!readStream_) return;
    // The transfer's head becomes the request's (read again for a refused
    // tunnel, it is the one already taken).
    if (!readStream_->headTaken) {
        if (!readStream_->haveCompleteHead) return;
        std::lock_guard<std::recursive_mutex> g(cancelledLock_);
        responseHead_ = std::move(readStream_->lastCompleteHead);
        responseHeaders_ = nullptr;
        readStream_->headTaken = true;
    }
    const OFHTTPResponseHead& head = responseHead_;
    responseStatusCode_ = head.statusCode();
    responseStatusMessage_ = head.statusLine();

    // A plain Basic exchange with our own credentials joins the session store.
    if (!requestAuthentication_ && !seldom().username.empty() && !seldom().password.empty() && useSessionPersistence_ &&
        responseStatusCode_ != 401) {
        auto* record = NSMutableDictionary::dictionary();
        record->setObject(NSDictionary::dictionaryWithEntries({{"Username", NSString::stringWithString(seldom().username)},
                                                               {"Password", NSString::stringWithString(seldom().password)}}),
                          "Credentials");
        record->setObject(url_, "URL");
        record->setObject(NSString::stringWithString("Basic"), "AuthenticationScheme");
        storeAuthenticationCredentialsInSessionStore(record);
    }

    // Download size bookkeeping.
    // The size is counted for the main request when there is one, by whichever
    // request still owes its download size (the queue clears a GET's flag once
    // its HEAD twin reports for it).
    OFHTTPRequest* counted = mainRequest_ ? mainRequest_ : this;
    bool owesSize = showAccurateProgress_ && shouldResetDownloadProgress_;
    const std::string& lengthText = head.field("Content-Length");
    if (!lengthText.empty()) {
        uint64_t length = std::strtoull(lengthText.c_str(), nullptr, 10);
        if (mainRequest_ && requestMethod_ == "HEAD" && mainRequest_->allowCompressedResponse_ && length == 20) {
            if (owesSize) {
                counted->showAccurateProgress_ = false;
                counted->incrementDownloadSizeBy(1);
            }
        } else {
            counted->contentLength_ = length;
            // A reply of known size is held in one buffer, not regrown as it arrives.
            if (rawResponseData_ && rawResponseData_->length() == 0 && length <= OFMaxResponseDataLength)
                rawResponseData_->reserveCapacity(static_cast<std::size_t>(length));
            if (owesSize)
                counted->incrementDownloadSizeBy(static_cast<int64_t>(counted->contentLength_ + counted->partialDownloadSize_));
        }
    } else if (owesSize) {
        counted->showAccurateProgress_ = false;
        counted->incrementDownloadSizeBy(1);
    }

    updateResponseEncoding();

    // Cookies (never from a proxy that speaks for an HTTPS origin it did not reach).
    // No array at all for the usual reply that sets none.
    const bool setsCookies = head.hasField("Set-Cookie");
    responseCookies_ = readStream_->tunnelRefused || !setsCookies
                           ? nullptr
                           : NSHTTPCookie::cookiesWithResponseHeaderFields(head.fields(), url_);
    if (useCookiePersistence_ && responseCookies_ && responseCookies_->count()) {
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookies(responseCookies_, url_, nullptr);
        for (NSObject* c : *responseCookies_) addSessionCookie(NSCast<NSHTTPCookie>(c));
    }

    // Redirects.
    const std::string& location = head.field("Location");
    int status = responseStatusCode_;
    if (shouldRedirect_ && !location.empty() && (status == 301 || status == 302 || status == 303 || status == 307)) {
        NSURL* resolved = NSURL::URLWithString(location, url_);
        Ref<NSURL> next = resolved ? NSURL::URLWithString(resolved->absoluteString()) : nullptr;
        // Leaving the address that answered, or the one the request was made
        // for: what was meant for them (credentials, signature, body) stays.
        const bool elsewhere = next && (!sameOrigin(next, url_) || !sameOrigin(next, originalURL_));
        if (elsewhere && NSStr::lowercase(url_->scheme()) == "https" && NSStr::lowercase(next->scheme()) != "https" &&
            isSigned()) {
            // A signed request is never replayed in the clear.
            failWith(OFConnectionFailureErrorType, "A connection failure occurred",
                     makeRequestError(
                         OFConnectionFailureErrorType,
                         "Refused to follow a redirect of a signed request from https to " + next->scheme()));
            return;
        }
        bool keepsRequest = status == 307 || (shouldUseRFC2616RedirectBehaviour_ && status != 303);
        if (!keepsRequest || elsewhere) {
            // The body is not sent again: the request goes on as a GET.
            if (requestMethod_ != "HEAD") requestMethod_ = "GET";
            postBody_ = nullptr;
            compressedPostBody_ = nullptr;
            postLength_ = 0;
            haveBuiltPostBody_ = true;  // a form request must not build its fields again
            shouldStreamPostDataFromDisk_ = false;
        }
        if (!keepsRequest) {
            requestHeaders_ = nullptr;
            haveBuiltRequestHeaders_ = false;
        }
        url_ = next;
        needsRedirect_ = true;
        requestCookies_ = nullptr;
        if (keepsRequest && url_) {
            // The kept headers carry the new address's cookies, not the old one's.
            removeHeader(requestHeaders_, "Cookie");
            applyCookieHeader();
        }
        if (elsewhere) {
            // Credentials given for the first address stay with it: another
            // scheme (https to http above all), host or port gets none of
            // them, nor the signature, nor a description of the body.
            for (const char* name : {"Authorization", "Content-Type", "Content-Length", "Content-Encoding"})
                removeHeader(requestHeaders_, name);
            removeHeadersWithPrefix(requestHeaders_, "X-OF-");
            if (seldom_.load()) seldomForWriting().username.clear();
            if (seldom_.load()) seldomForWriting().password.clear();
            if (seldom_.load()) seldomForWriting().domain.clear();
            if (seldom_.load()) seldomForWriting().curlAuthScheme.clear();
            if (seldom_.load()) seldomForWriting().curlUserPwd.clear();
            requestCredentials_ = nullptr;
            requestAuthentication_.reset();
            authenticationRetryCount_ = 0;
        }
    }

    // Challenges we have a way to answer are answered; any other 401 or 407
    // completes like every other reply.
    if (!needsRedirect_ && (status == 401 || status == 407)) {
        bool proxy = status == 407;
        auto challenge = OFHTTPAuthChallenge::fromHeaderValues(
            head.allValues(proxy ? "Proxy-Authenticate" : "WWW-Authenticate"));
        if (challenge.isValid()) {
            auto& held = proxy ? proxyAuthentication_ : requestAuthentication_;
            bool repeat = held && held->scheme == challenge.scheme;
            held = std::make_shared<OFHTTPAuthChallenge>(challenge);
            if (repeat) held->parameters["ofrepeat"] = "1";
            if (canAnswerChallenge(proxy)) authenticationNeeded_ = proxy ? 2 : 1;
        }
    }

    // Connection reuse.
    if (shouldAttemptPersistentConnection_) {
        double timeout = persistentConnectionTimeoutSeconds_;
        connectionCanBeReused_ = head.connectionReusable(&timeout);
        if (connectionCanBeReused_) persistentConnectionTimeoutSeconds_ = timeout;
    }
    requestReceivedResponseHeaders();
}

void OFHTTPRequest::updateResponseEncoding() {
    unsigned encoding = defaultResponseEncoding_;
    // Most replies name no character set: their type is then not copied.
    bool namesCharset = false;
    for (const auto& [name, value] : responseHead_.fields())
        if (name.size() == 12 && strcasecmp(name.c_str(), "Content-Type") == 0 &&
            OFHTTPResponseHead::containsWithoutCase(value, "charset="))
            namesCharset = true;
    if (!namesCharset) {
        responseEncoding_ = encoding;
        return;
    }
    std::string type = NSStr::lowercase(responseHeader("Content-Type"));
    auto at = type.find("charset=");
    if (at != std::string::npos) {
        std::string name = type.substr(at + 8);
        name = name.substr(0, name.find(';'));
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name == "utf-8" || name == "utf8") encoding = OFUTF8StringEncoding;
        else if (name == "iso-8859-1" || name == "latin1") encoding = OFISOLatin1StringEncoding;
        else if (name == "us-ascii" || name == "ascii") encoding = OFASCIIStringEncoding;
        else if (name == "windows-1252") encoding = OFWindowsCP1252StringEncoding;
        else if (name == "utf-16") encoding = OFUTF16StringEncoding;
    }
    responseEncoding_ = encoding;
}

// Fields of one name (as the server spelled it) are one entry, their values
// joined by ", " in the order received.
std::string OFHTTPRequest::responseHeader(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    return responseHead_.joinedValue(std::string_view(name));
}

NSDictionary* OFHTTPRequest::responseHeaders() const {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    if (!responseHead_.isComplete()) return nullptr;
    if (!responseHeaders_) {
        const auto& fields = responseHead_.fields();
        auto* headers = NSMutableDictionary::dictionaryWithCapacity(static_cast<unsigned>(fields.size()));
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (!headers->objectForKey(fields[i].first))
                headers->setObject(NSString::stringWithString(responseHead_.joinedValue(i)), fields[i].first);
        responseHeaders_ = headers;
    }
    return responseHeaders_;
}

void OFHTTPRequest::forgetResponseHead() {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    // Nothing read yet (a request starting for the first time): nothing to forget.
    if (responseHead_.state() == OFHTTPResponseHead::State::StatusLine && !responseHeaders_) return;
    responseHead_ = OFHTTPResponseHead();
    responseHeaders_ = nullptr;
}

NSArray* OFHTTPRequest::responseCookies() const {
    if (responseCookies_) return responseCookies_;
    // One empty array for every reply without cookies, never changed.
    static NSArray* const none = [] {
        NSArray* a = NSArray::array();
        a->retain();
        return a;
    }();
    return none;
}

NSMutableArray* OFHTTPRequest::requestCookies() const {
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    if (!requestCookies_) requestCookies_ = NSMutableArray::array();
    return requestCookies_;
}

void OFHTTPRequest::handleStreamComplete() {
    downloadComplete_ = true;
    if (!responseHead_.isComplete()) readResponseHeaders();
    NSError* fileError = nullptr;
    {
        std::lock_guard<std::recursive_mutex> p(state().progressLock);
        lastBytesSent_ = totalBytesSent_;
        curl_off_t sent = 0;
        if (readStream_) curl_easy_getinfo(readStream_->conn->easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        totalBytesSent_ = static_cast<uint64_t>(sent);
        complete_ = true;
        updateProgressIndicators();
        if (postBodyReadStream_) postBodyReadStream_->close();
        if (didCreateTemporaryPostDataFile_ && !authenticationNeeded_ && !needsRedirect_) removePostDataFile();
        finishDownloadFile(&fileError);
    }
    {
        std::lock_guard<std::mutex> c(state().connectionsLock);
        if (connectionInfo_) {
            connectionInfo_->request = 0;
            if (connectionCanBeReused_) {
                const double expires = nowRef() + persistentConnectionTimeoutSeconds_;
                connectionInfo_->expires = expires;
                state().pooledExpiry = std::min(state().pooledExpiry, expires);
            } else {
                // A connection the server will not keep is no connection to come back to.
                dropFromPool(connectionInfo_);
            }
        }
    }
    destroyReadStream();
    if (needsRedirect_ || authenticationNeeded_) return;
    if (fileError) failWithError(fileError);
    else {
        requestFinished();
        markAsFinished();
    }
}

// The proxy's 407 to a CONNECT is this attempt's reply: answered like any
// other proxy challenge (credentials, the delegate, the dialog), else it
// completes with its status. The connection it came on is not kept.
void OFHTTPRequest::handleTunnelRefused() {
    readStream_->tunnelRefused = true;
    readResponseHeaders();
    connectionCanBeReused_ = false;
    handleStreamComplete();
}

void OFHTTPRequest::handleStreamError(int curlCode, const std::string& text) {
    bool reused = false;
    if (readStream_ && readStream_->conn->easy) {
        long newConnections = 0;
        curl_easy_getinfo(readStream_->conn->easy, CURLINFO_NUM_CONNECTS, &newConnections);
        reused = newConnections == 0;
    }
    connectionCanBeReused_ = false;
    cancelLoad();
    if (error_) return;
    CURLcode code = static_cast<CURLcode>(curlCode);
    if (reused && (code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING) &&
        retryUsingNewConnection())
        return;
    NSError* underlying = NSError::errorWithDomain(
        "OFCurlErrorDomain", curlCode,
        NSDictionary::dictionaryWithObject(NSString::stringWithString(text), NSLocalizedDescriptionKey));
    bool ssl = code == CURLE_SSL_CONNECT_ERROR || code == CURLE_PEER_FAILED_VERIFICATION ||
               code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_CIPHER;
    failWith(OFConnectionFailureErrorType,
             ssl ? text + ": SSL problem (possibly a bad/expired/self-signed certificate)" : "A connection failure occurred",
             underlying);
}

bool OFHTTPRequest::retryUsingNewConnection() {
    if (retryCount_ != 0) return false;
    {
        std::lock_guard<std::mutex> c(state().connectionsLock);
        if (connectionInfo_) {
            connectionInfo_->request = 0;
            dropFromPool(connectionInfo_);
            connectionInfo_ = nullptr;
        }
    }
    ++retryCount_;
    startRequest();
    return true;
}

void OFHTTPRequest::checkRequestStatus() {
    std::unique_lock<std::recursive_mutex> g(cancelledLock_);
    if (isCancelled() || complete_) return;
    performThrottling();
    if (shouldTimeOut()) {
        if (numberOfTimesToRetryOnTimeout_ > retryCount_) {
            ++retryCount_;
            destroyReadStream(true);
            g.unlock();
            startRequest();
            return;
        }
        failWithError(sharedError(OFRequestTimedOutErrorType));
        cancelLoad();
        complete_ = true;
        return;
    }
    if (readStream_ && postLength_) {
        lastBytesSent_ = totalBytesSent_;
        curl_off_t sent = 0;
        curl_easy_getinfo(readStream_->conn->easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        if (static_cast<uint64_t>(sent) > totalBytesSent_) {
            lastActivityTime_ = nowRef();
            incrementBandwidthUsedInLastSecond(static_cast<unsigned long>(sent - totalBytesSent_));
        }
        totalBytesSent_ = static_cast<uint64_t>(sent);
    }
    updateProgressIndicators();
}

bool OFHTTPRequest::shouldTimeOut() {
    if (!readStream_ || !readStreamIsScheduled_ || lastActivityTime_ == 0 || timeOutSeconds_ <= 0) return false;
    double idle = nowRef() - lastActivityTime_;
    if (idle <= timeOutSeconds_) return false;
    if (!postLength_) return true;
    if (uploadBufferSize_ && totalBytesSent_ > uploadBufferSize_) return true;
    return idle > timeOutSeconds_ * 1.5;
}

void OFHTTPRequest::scheduleReadStream() {
    if (readStreamIsScheduled_) return;
    lastActivityTime_ = nowRef();
    readStreamIsScheduled_ = true;
}

void OFHTTPRequest::unscheduleReadStream() { readStreamIsScheduled_ = false; }

void OFHTTPRequest::destroyReadStream(bool forceClose) {
    std::shared_ptr<Transfer> t;
    {
        std::lock_guard<std::recursive_mutex> g(cancelledLock_);
        t = std::move(readStream_);
        readStream_ = nullptr;
        readStreamIsScheduled_ = false;
        // libcurl's calls into a transfer let go of stop before touching its request.
        if (t && t->onLoop) t->abandoned = true;
    }
    if (!t) return;
    std::lock_guard<std::mutex> c(state().connectionsLock);
    if (!connectionCanBeReused_ || forceClose) t->forceClose = true;
    if (t->onLoop) {
        // The loop's multi handle is touched on the loop's thread alone, and
        // never from inside libcurl: elsewhere the loop lets go of it next round.
        if (OFRequestLoop::onLoopThread() && t_insideCurl == 0) {
            t->release();
        } else {
            OFRequestLoop::shared().performOnLoop([t] {
                std::lock_guard<std::mutex> c(state().connectionsLock);
                t->release();
            });
        }
        return;
    }
    if (inCurlCallback_ && t->owner == std::this_thread::get_id()) {
        // Inside libcurl's callbacks: the pump lets it go once libcurl returns.
        t->abandoned = true;
    } else if (t->owner != std::this_thread::get_id()) {
        // The transfer belongs to the thread that runs it: that thread lets it
        // go when it next wakes, never this one (its curl handles are driven there).
        t->abandoned = true;
        auto letGo = [t] {
            std::lock_guard<std::mutex> c(state().connectionsLock);
            t->release();
        };
        if (ownLoop_) {
            ownLoop_->perform(letGo);
        } else {
            std::lock_guard<std::mutex> g(tasksLock_);
            tasks_.push_back(letGo);
        }
        tasksReady_.notify_all();
        if (t->multi) curl_multi_wakeup(t->multi);
        OFRequestLoop::wakeIfRunning();
    } else {
        t->release();
    }
}

void OFHTTPRequest::cancelLoad() {
    destroyReadStream(true);
    if (postBodyReadStream_) postBodyReadStream_->close();
    if (rawResponseData_) {
        rawResponseData_ = nullptr;
    } else if (fileDownloadOutputStream_) {
        std::fclose(fileDownloadOutputStream_);
        fileDownloadOutputStream_ = nullptr;
        if (!allowResumeForFileDownloads_) removeTemporaryDownloadFile();
    }
    if (didCreateTemporaryPostDataFile_ && !authenticationNeeded_) {
        removePostDataFile();
        didCreateTemporaryPostDataFile_ = false;
    }
    forgetResponseHead();
}

void OFHTTPRequest::expirePersistentConnections() {
    std::vector<Ref<OFConnectionRecord>> gone;
    {
        std::lock_guard<std::mutex> c(state().connectionsLock);
        const double now = nowRef();
        if (now < state().pooledExpiry) return;
        auto& pool = state().connectionPool;
        double next = HUGE_VAL;
        for (auto it = pool.begin(); it != pool.end();) {
            const double expires = (*it)->expires;
            if (!(*it)->request && expires != 0 && expires <= now) {
                gone.push_back(*it);
                it = pool.erase(it);
            } else {
                // One in use keeps its last time: looked at again no later than that.
                if (expires != 0) next = std::min(next, expires);
                ++it;
            }
        }
        state().pooledExpiry = next;
    }
}

void OFHTTPRequest::cancel() {
    {
        std::lock_guard<std::recursive_mutex> g(cancelledLock_);
        if (isCancelled() || complete_) return;
        failWithError(sharedError(OFRequestCancelledErrorType));
        complete_ = true;
        cancelLoad();
        // Marked before the lock is let go of: a start waiting for it on the
        // request's own thread must find the request cancelled, or it would
        // begin the transfer again and the request would never be complete.
        NSOperation::cancel();
    }
}

// --- redirects -------------------------------------------------------------------------

void OFHTTPRequest::performRedirect() {
    std::unique_lock<std::recursive_mutex> g(cancelledLock_);
    complete_ = true;
    needsRedirect_ = false;
    ++redirectCount_;
    if (redirectCount_ > 5) {
        failWithError(sharedError(OFTooMuchRedirectionErrorType));
        complete_ = true;
        return;
    }
    g.unlock();
    main();
}

bool OFHTTPRequest::isSigned() const {
    if (!requestHeaders_) return false;
    for (auto [key, value] : *requestHeaders_)
        if (strncasecmp(key.c_str(), "X-OF-", 5) == 0) return true;
    return false;
}

// --- headers, cookies, credentials -----------------------------------------------------------

void OFHTTPRequest::buildRequestHeaders() {
    if (haveBuiltRequestHeaders_) return;
    haveBuiltRequestHeaders_ = true;
    if (mainRequest_) {
        if (mainRequest_->requestHeaders_)
            for (auto [k, v] : *mainRequest_->requestHeaders_) addRequestHeader(k, v ? v->description() : "");
        return;
    }
    applyCookieHeader();
    bool haveAgent = false;
    if (requestHeaders_)
        for (auto [k, v] : *requestHeaders_)
            if (strcasecmp(k.c_str(), "User-Agent") == 0) haveAgent = true;
    if (!haveAgent) {
        // The cache's own string: no copy per request.
        if (Ref<NSString> agent = UserAgentCache::shared().agent()) {
            if (!requestHeaders_) requestHeaders_ = NSMutableDictionary::dictionaryWithCapacity(2);
            requestHeaders_->setObject(agent.get(), "User-Agent");
        }
    }
    if (allowCompressedResponse_) addRequestHeader("Accept-Encoding", "gzip");
    if (shouldCompressRequestBody_) addRequestHeader("Content-Encoding", "gzip");
    if (allowResumeForFileDownloads_ && !seldom().downloadDestinationPath.empty() && !seldom().temporaryFileDownloadPath.empty() &&
        fileExists(seldom().temporaryFileDownloadPath)) {
        uint64_t size = 0;
        int err = 0;
        if (!fileSize(seldom().temporaryFileDownloadPath, &size, &err)) {
            failWith(OFFileManagementError, "Unable to get attributes of file at path '" + seldom().temporaryFileDownloadPath + "'",
                     posixError(err));
            return;
        }
        partialDownloadSize_ = size;
        addRequestHeader("Range", "bytes=" + std::to_string(size) + "-");
    }
}

void OFHTTPRequest::applyCookieHeader() {
    if (useCookiePersistence_) {
        NSArray* stored = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(url_);
        for (NSObject* c : *stored) {
            auto* add = NSCast<NSHTTPCookie>(c);
            bool present = false;
            if (requestCookies_)
                for (NSObject* o : *requestCookies_) {
                    auto* have = NSCast<NSHTTPCookie>(o);
                    if (have && have->isSameCookie(add)) present = true;
                }
            if (!present) requestCookies()->addObject(c);
        }
    }
    NSArray* cookies = mainRequest_ ? mainRequest_->requestCookies_.get() : requestCookies_.get();
    if (!cookies || cookies->count() == 0) return;
    std::string header;
    for (NSObject* o : *cookies) {
        auto* c = NSCast<NSHTTPCookie>(o);
        if (!c) continue;
        header += (header.empty() ? "" : "; ") + c->name() + "=" + c->value();
    }
    if (!header.empty()) addRequestHeader("Cookie", header);
}

void OFHTTPRequest::addBasicAuthenticationHeader(const std::string& user, const std::string& pass) {
    std::string pair = user + ":" + pass;
    addRequestHeader("Authorization", "Basic " + NSBase64Encode(pair.data(), pair.size()));
}

bool OFHTTPRequest::applySessionRecord(NSMutableDictionary* record, bool proxy) {
    auto* creds = NSCast<NSDictionary>(record->objectForKey("Credentials"));
    if (!creds) return false;
    std::string scheme = record->stringForKey("AuthenticationScheme");
    std::string user = creds->stringForKey("Username"), pass = creds->stringForKey("Password");
    if (proxy) {
        seldomForWriting().curlProxyAuthScheme = scheme;
        seldomForWriting().curlProxyUserPwd = user + ":" + pass;
        proxyCredentials_ = creds;
        return true;
    }
    if (scheme == "Basic" || scheme.empty()) {
        addBasicAuthenticationHeader(user, pass);
    } else {
        seldomForWriting().curlAuthScheme = scheme;
        std::string d = creds->stringForKey("Domain");
        seldomForWriting().curlUserPwd = (d.empty() ? "" : d + "\\") + user + ":" + pass;
    }
    requestCredentials_ = creds;
    return true;
}

void OFHTTPRequest::applyAuthorizationHeader() {
    if (!shouldPresentCredentialsBeforeChallenge_) return;
    NSMutableDictionary* record = useSessionPersistence_ ? findSessionAuthenticationCredentials() : nullptr;
    if (!seldom().username.empty() && !seldom().password.empty() && seldom().domain.empty()) {
        if (!record || record->stringForKey("AuthenticationScheme") == "Basic")
            addBasicAuthenticationHeader(seldom().username, seldom().password);
    }
    bool haveAuthorization = false;
    if (requestHeaders_)
        for (auto [k, v] : *requestHeaders_)
            if (strcasecmp(k.c_str(), "Authorization") == 0) haveAuthorization = true;
    if (record && !haveAuthorization && seldom().curlAuthScheme.empty()) applySessionRecord(record, false);
    if (useSessionPersistence_) {
        if (NSMutableDictionary* proxyRecord = findSessionProxyAuthenticationCredentials())
            applySessionRecord(proxyRecord, true);
    }
}

NSMutableArray* OFHTTPRequest::sessionCredentialsStore() {
    std::lock_guard<std::recursive_mutex> g(state().sessionCredentialsLock);
    if (!state().sessionCredentials) state().sessionCredentials = NSMutableArray::array();
    return state().sessionCredentials;
}

NSMutableArray* OFHTTPRequest::sessionProxyCredentialsStore() {
    std::lock_guard<std::recursive_mutex> g(state().sessionCredentialsLock);
    if (!state().sessionProxyCredentials) state().sessionProxyCredentials = NSMutableArray::array();
    return state().sessionProxyCredentials;
}

void OFHTTPRequest::storeAuthenticationCredentialsInSessionStore(NSMutableDictionary* record) {
    std::lock_guard<std::recursive_mutex> g(state().sessionCredentialsLock);
    removeAuthenticationCredentialsFromSessionStore(NSCast<NSDictionary>(record->objectForKey("Credentials")));
    // One record per URL and scheme: every request with credentials stores one,
    // and the store must not grow with the number of requests.
    NSMutableArray* store = sessionCredentialsStore();
    NSObject* url = record->objectForKey("URL");
    std::string scheme = record->stringForKey("AuthenticationScheme");
    for (unsigned i = store->count(); i-- > 0;) {
        auto* old = NSCast<NSDictionary>(store->objectAtIndex(i));
        if (old && url && url->isEqual(old->objectForKey("URL")) && old->stringForKey("AuthenticationScheme") == scheme)
            store->removeObjectAtIndex(i);
    }
    store->addObject(record);
}

void OFHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore(NSMutableDictionary* record) {
    std::lock_guard<std::recursive_mutex> g(state().sessionCredentialsLock);
    removeProxyAuthenticationCredentialsFromSessionStore(NSCast<NSDictionary>(record->objectForKey("Credentials")));
    sessionProxyCredentialsStore()->addObject(record);
}

namespace {
void removeRecordWithCredentials(NSMutableArray* store, NSDictionary* credentials) {
    if (!credentials) return;
    for (unsigned i = 0; i < store->count(); ++i) {
        auto* r = NSCast<NSDictionary>(store->objectAtIndex(i));
        if (r && r->objectForKey("Credentials") == credentials) {
            store->removeObjectAtIndex(i);
            return;
        }
    }
}
}  // namespace

void OFHTTPRequest::removeAuthenticationCredentialsFromSessionStore(NSDictionary* credentials) {
    std::lock_guard<std::recursive_mutex> g(state().sessionCredentialsLock);
    removeRecordWithCredentials(sessionCredentialsStore(), credentials);
}

void OFHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(NSDictionary* credentials) {
    std::lock_guard<std::recursive_mutex> g(state().sessionCredentialsLock);
    removeRecordWithCredentials(sessionProxyCredentialsStore(), credentials);
}

void OFHTTPRequest::clearSession() {
    {
        std::lock_guard<std::recursive_mutex> g(state().sessionCredentialsLock);
        sessionCredentialsStore()->removeAllObjects();
    }
    setSessionCookies(nullptr);
}

NSMutableArray* OFHTTPRequest::sessionCookies() {
    std::lock_guard<std::recursive_mutex> g(state().sessionCookiesLock);
    if (!state().sessionCookies) state().sessionCookies = NSMutableArray::array();
    return state().sessionCookies;
}

void OFHTTPRequest::setSessionCookies(NSArray* cookies) {
    std::lock_guard<std::recursive_mutex> g(state().sessionCookiesLock);
    for (NSObject* c : *sessionCookies()) NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteCookie(NSCast<NSHTTPCookie>(c));
    state().sessionCookies = cookies ? NSMutableArray::arrayWithArray(cookies) : NSMutableArray::array();
}

void OFHTTPRequest::addSessionCookie(NSHTTPCookie* cookie) {
    if (!cookie) return;
    std::lock_guard<std::recursive_mutex> g(state().sessionCookiesLock);
    NSMutableArray* list = sessionCookies();
    for (unsigned i = 0; i < list->count(); ++i) {
        auto* c = NSCast<NSHTTPCookie>(list->objectAtIndex(i));
        if (c && c->isSameCookie(cookie)) {
            list->removeObjectAtIndex(i);
            break;
        }
    }
    list->addObject(cookie);
    // No longer than the jar itself: the oldest go first.
    while (list->count() > NSHTTPCookieStorage::kMaxCookies) list->removeObjectAtIndex(0);
}

namespace {
std::string spaceKey(const std::string& host, int port, const std::string& protocol, const std::string& realm) {
    return host + "\n" + std::to_string(port) + "\n" + protocol + "\n" + realm;
}
}  // namespace

void OFHTTPRequest::saveCredentials(NSDictionary* credentials, const std::string& host, int port,
                                    const std::string& protocol, const std::string& realm) {
    std::lock_guard<std::mutex> g(state().savedCredentialsLock);
    if (!state().savedCredentials) state().savedCredentials = NSMutableDictionary::dictionary();
    if (credentials) state().savedCredentials->setObject(credentials, spaceKey(host, port, protocol, realm));
}

NSDictionary* OFHTTPRequest::savedCredentials(const std::string& host, int port, const std::string& protocol,
                                              const std::string& realm) {
    std::lock_guard<std::mutex> g(state().savedCredentialsLock);
    if (!state().savedCredentials) return nullptr;
    return NSCast<NSDictionary>(state().savedCredentials->objectForKey(spaceKey(host, port, protocol, realm)));
}

void OFHTTPRequest::removeCredentials(const std::string& host, int port, const std::string& protocol,
                                      const std::string& realm) {
    std::lock_guard<std::mutex> g(state().savedCredentialsLock);
    if (state().savedCredentials) state().savedCredentials->removeObjectForKey(spaceKey(host, port, protocol, realm));
}

NSMutableDictionary* OFHTTPRequest::findSessionAuthenticationCredentials() {
    std::lock_guard<std::recursive_mutex> g(state().sessionCredentialsLock);
    auto realmOK = [&](NSDictionary* r) {
        std::string realm = r->stringForKey("AuthenticationRealm");
        return responseStatusCode_ == 0 || realm.empty() || realm == seldom().authenticationRealm;
    };
    for (NSObject* o : *sessionCredentialsStore()) {
        auto* r = NSCast<NSMutableDictionary>(o);
        auto* u = r ? NSCast<NSURL>(r->objectForKey("URL")) : nullptr;
        if (u && u->isEqual(url_) && realmOK(r)) return r;
    }
    for (NSObject* o : *sessionCredentialsStore()) {
        auto* r = NSCast<NSMutableDictionary>(o);
        auto* u = r ? NSCast<NSURL>(r->objectForKey("URL")) : nullptr;
        if (u && u->host() == url_->host() && u->scheme() == url_->scheme() && u->port() == url_->port() && realmOK(r))
            return r;
    }
    return nullptr;
}

NSMutableDictionary* OFHTTPRequest::findSessionProxyAuthenticationCredentials() {
    std::lock_guard<std::recursive_mutex> g(state().sessionCredentialsLock);
    for (NSObject* o : *sessionProxyCredentialsStore()) {
        auto* r = NSCast<NSMutableDictionary>(o);
        NSNumber* port = r ? r->numberForKey("Port") : nullptr;
        if (r && r->stringForKey("Host") == seldom().proxyHost && port && port->intValue() == proxyPort_) return r;
    }
    return nullptr;
}

namespace {
NSMutableDictionary* credentialDictionary(const std::string& user, const std::string& pass, bool needsDomain,
                                          const std::string& domain) {
    if (user.empty() || pass.empty()) return nullptr;
    auto* d = NSMutableDictionary::dictionary();
    d->setObject(NSString::stringWithString(user), "Username");
    d->setObject(NSString::stringWithString(pass), "Password");
    if (needsDomain) d->setObject(NSString::stringWithString(domain), "Domain");
    return d;
}
}  // namespace

NSMutableDictionary* OFHTTPRequest::findCredentials() {
    bool needsDomain = requestAuthentication_ && requestAuthentication_->requiresAccountDomain();
    std::string user, pass;
    // The URL's own user and password (percent-escaped in the URL).
    std::string authority = url_->absoluteString();
    if (auto p = authority.find("://"); p != std::string::npos) {
        authority = authority.substr(p + 3);
        authority = authority.substr(0, authority.find('/'));
        if (auto at = authority.rfind('@'); at != std::string::npos) {
            std::string info = authority.substr(0, at);
            auto colon = info.find(':');
            if (colon != std::string::npos) {
                user = info.substr(0, colon);
                pass = info.substr(colon + 1);
            }
        }
    }
    bool firstAddress = redirectCount_ == 0 || sameOrigin(url_, originalURL_);
    if ((user.empty() || pass.empty()) && mainRequest_ && firstAddress && !mainRequest_->seldom().username.empty() &&
        !mainRequest_->seldom().password.empty()) {
        user = mainRequest_->seldom().username;
        pass = mainRequest_->seldom().password;
    }
    if ((user.empty() || pass.empty()) && !seldom().username.empty() && !seldom().password.empty()) {
        user = seldom().username;
        pass = seldom().password;
    }
    if ((user.empty() || pass.empty()) && useKeychainPersistence_) {
        if (NSDictionary* saved = savedCredentials(url_->host(), url_->port() < 0 ? 0 : url_->port(), url_->scheme(),
                                                   seldom().authenticationRealm)) {
            user = saved->stringForKey("Username");
            pass = saved->stringForKey("Password");
        }
    }
    return credentialDictionary(user, pass, needsDomain, seldom().domain);
}

NSMutableDictionary* OFHTTPRequest::findProxyCredentials() {
    bool needsDomain = proxyAuthentication_ && proxyAuthentication_->requiresAccountDomain();
    std::string user, pass;
    if (mainRequest_ && !mainRequest_->seldom().proxyUsername.empty() && !mainRequest_->seldom().proxyPassword.empty()) {
        user = mainRequest_->seldom().proxyUsername;
        pass = mainRequest_->seldom().proxyPassword;
    }
    if ((user.empty() || pass.empty()) && !seldom().proxyUsername.empty() && !seldom().proxyPassword.empty()) {
        user = seldom().proxyUsername;
        pass = seldom().proxyPassword;
    }
    if (user.empty() || pass.empty()) {
        if (NSDictionary* saved = savedCredentials(seldom().proxyHost, proxyPort_, "", seldom().proxyAuthenticationRealm)) {
            user = saved->stringForKey("Username");
            pass = saved->stringForKey("Password");
        }
    }
    return credentialDictionary(user, pass, needsDomain, seldom().proxyDomain);
}

bool OFHTTPRequest::applyCredentials(NSDictionary* credentials) {
    ++authenticationRetryCount_;
    if (!credentials || !requestAuthentication_) return false;
    std::string user = credentials->stringForKey("Username"), pass = credentials->stringForKey("Password");
    const std::string& scheme = requestAuthentication_->scheme;
    if (scheme == "Basic") {
        addBasicAuthenticationHeader(user, pass);
        if (seldom_.load()) seldomForWriting().curlAuthScheme.clear();
    } else if (scheme == "Digest" || scheme == "NTLM") {
        if (requestHeaders_) requestHeaders_->removeObjectForKey("Authorization");
        seldomForWriting().curlAuthScheme = scheme;
        std::string d = credentials->stringForKey("Domain");
        seldomForWriting().curlUserPwd = (d.empty() ? "" : d + "\\") + user + ":" + pass;
    } else {
        removeAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    if (useKeychainPersistence_)
        saveCredentials(credentials, url_->host(), url_->port() < 0 ? 0 : url_->port(), url_->scheme(), seldom().authenticationRealm);
    if (useSessionPersistence_) {
        auto* record = NSMutableDictionary::dictionary();
        record->setObject(credentials, "Credentials");
        record->setObject(url_, "URL");
        record->setObject(NSString::stringWithString(scheme), "AuthenticationScheme");
        if (!seldom().authenticationRealm.empty())
            record->setObject(NSString::stringWithString(seldom().authenticationRealm), "AuthenticationRealm");
        storeAuthenticationCredentialsInSessionStore(record);
    }
    requestCredentials_ = credentials;
    return true;
}

bool OFHTTPRequest::applyProxyCredentials(NSDictionary* credentials) {
    ++proxyAuthenticationRetryCount_;
    if (!credentials || !proxyAuthentication_) return false;
    const std::string& scheme = proxyAuthentication_->scheme;
    std::string d = credentials->stringForKey("Domain");
    seldomForWriting().curlProxyAuthScheme = scheme;
    seldomForWriting().curlProxyUserPwd = (d.empty() ? "" : d + "\\") + credentials->stringForKey("Username") + ":" +
                        credentials->stringForKey("Password");
    saveCredentials(credentials, seldom().proxyHost, proxyPort_, "", seldom().proxyAuthenticationRealm);
    if (useSessionPersistence_) {
        auto* record = NSMutableDictionary::dictionary();
        record->setObject(credentials, "Credentials");
        record->setObject(NSString::stringWithString(seldom().proxyHost), "Host");
        record->setObject(NSNumber::numberWithInt(proxyPort_), "Port");
        record->setObject(NSString::stringWithString(scheme), "AuthenticationScheme");
        storeProxyAuthenticationCredentialsInSessionStore(record);
    }
    proxyCredentials_ = credentials;
    return true;
}

bool OFHTTPRequest::canAnswerChallenge(bool proxy) {
    if (proxy ? proxyAuthenticationRetryCount_ > 0 : authenticationRetryCount_ > 0) return true;
    if (proxy ? findProxyCredentials() != nullptr : findCredentials() != nullptr) return true;
    if (!proxy && useSessionPersistence_ && findSessionAuthenticationCredentials()) return true;
    NSObject* asked = delegate() ? delegate() : queue();
    SEL question = sel(proxy ? "proxyAuthenticationNeededForRequest:" : "authenticationNeededForRequest:");
    if (answers(asked, question)) return true;
    return proxy ? shouldPresentProxyAuthenticationDialog_ : shouldPresentAuthenticationDialog_;
}

void OFHTTPRequest::attemptToApplyCredentialsAndResume() {
    if (authenticationNeeded_ == 2) attemptToApplyProxyCredentialsAndResume();
    else attemptToApplyAndResume(false);
}

void OFHTTPRequest::attemptToApplyProxyCredentialsAndResume() { attemptToApplyAndResume(true); }

void OFHTTPRequest::attemptToApplyAndResume(bool proxy) {
    if (error_ || isCancelled()) return;
    waitingForCredentials_ = false;
    auto& challenge = proxy ? proxyAuthentication_ : requestAuthentication_;
    if (!challenge || !challenge->isValid()) {
        cancelLoad();
        failWith(OFInternalErrorWhileApplyingCredentialsType, "Failed to get authentication object from response headers");
        return;
    }
    Seldom& seldomHere = seldomForWriting();
    (proxy ? seldomHere.proxyAuthenticationScheme : seldomHere.authenticationScheme) = challenge->scheme;
    (proxy ? seldomHere.proxyAuthenticationRealm : seldomHere.authenticationRealm) =
        challenge->requiresAccountDomain() ? "" : challenge->realm();
    std::lock_guard<std::recursive_mutex> g(state().delegateAuthenticationLock);
    if (error_ || isCancelled()) return;
    auto ask = [&] {
        return proxy ? askDelegateForProxyCredentials() || showProxyAuthenticationDialog()
                     : askDelegateForCredentials() || showAuthenticationDialog();
    };
    Ref<NSDictionary>& applied = proxy ? proxyCredentials_ : requestCredentials_;
    if (applied && challenge->parameters.count("ofrepeat")) {
        // The server turned down what we sent: forget it and ask again.
        if (proxy) removeProxyAuthenticationCredentialsFromSessionStore(applied);
        else removeAuthenticationCredentialsFromSessionStore(applied);
        applied = nullptr;
        challenge->parameters.erase("ofrepeat");
        (proxy ? seldomHere.curlProxyUserPwd : seldomHere.curlUserPwd).clear();
        (proxy ? seldomHere.proxyUsername : seldomHere.username).clear();
        (proxy ? seldomHere.proxyPassword : seldomHere.password).clear();
        lastActivityTime_ = 0;
        if (ask()) {
            waitingForCredentials_ = true;
            return;
        }
        cancelLoad();
        failWithError(sharedError(OFAuthenticationErrorType));
        return;
    }
    NSDictionary* found = proxy ? findProxyCredentials() : findCredentials();
    if (!found && !proxy && useSessionPersistence_) {
        if (NSMutableDictionary* record = findSessionAuthenticationCredentials())
            found = NSCast<NSDictionary>(record->objectForKey("Credentials"));
    }
    if (found) {
        if (proxy ? applyProxyCredentials(found) : applyCredentials(found))
            startRequest();
        else
            failWith(OFInternalErrorWhileApplyingCredentialsType,
                     proxy ? "Failed to apply proxy credentials to request" : "Failed to apply credentials to request");
        return;
    }
    if (ask()) {
        waitingForCredentials_ = true;
        return;
    }
    failWithError(sharedError(OFAuthenticationErrorType));
}

bool OFHTTPRequest::askDelegateForCredentials() {
    NSObject* asked = delegate() ? delegate() : queue();
    SEL question = sel("authenticationNeededForRequest:");
    if (!answers(asked, question)) return false;
    deliver(asked, question, this);
    return true;
}

bool OFHTTPRequest::askDelegateForProxyCredentials() {
    NSObject* asked = delegate() ? delegate() : queue();
    SEL question = sel("proxyAuthenticationNeededForRequest:");
    if (!answers(asked, question)) return false;
    deliver(asked, question, this);
    return true;
}

bool OFHTTPRequest::showAuthenticationDialog() {
    if (!shouldPresentAuthenticationDialog_) return false;
    Ref<OFHTTPRequest> keep(this);
    auto show = [keep] { OFAuthenticationDialog::presentAuthenticationDialogForRequest(keep); };
    if (NSThread::isMainThread()) show();
    else OFRequestLoop::performOnMainThread(show);
    return true;
}

bool OFHTTPRequest::showProxyAuthenticationDialog() {
    if (!shouldPresentProxyAuthenticationDialog_) return false;
    Ref<OFHTTPRequest> keep(this);
    auto show = [keep] { OFAuthenticationDialog::presentProxyAuthenticationDialogForRequest(keep); };
    if (NSThread::isMainThread()) show();
    else OFRequestLoop::performOnMainThread(show);
    return true;
}

void OFHTTPRequest::resumeOnOwnThread(void (OFHTTPRequest::*step)()) {
    Ref<OFHTTPRequest> keep(this);
    std::thread::id owner = ownThread_.load();
    if (owner == std::thread::id() || owner == std::this_thread::get_id()) {
        (this->*step)();
        return;
    }
    if (ownLoop_) {
        ownLoop_->perform([keep, step] { (keep.get()->*step)(); });
        return;
    }
    {
        std::lock_guard<std::mutex> g(tasksLock_);
        tasks_.push_back([keep, step] { (keep.get()->*step)(); });
    }
    tasksReady_.notify_all();
    OFRequestLoop::wakeIfRunning();
    std::lock_guard<std::recursive_mutex> g(cancelledLock_);
    if (readStream_ && !readStream_->onLoop && readStream_->multi) curl_multi_wakeup(readStream_->multi);
}

void OFHTTPRequest::retryUsingSuppliedCredentials() {
    resumeOnOwnThread(&OFHTTPRequest::attemptToApplyCredentialsAndResume);
}

void OFHTTPRequest::cancelAuthentication() {
    resumeOnOwnThread(&OFHTTPRequest::failWithAuthenticationError);
}

// --- bodies ---------------------------------------------------------------------------------

void OFHTTPRequest::setupPostBody() {
    if (shouldStreamPostDataFromDisk_) {
        if (seldom().postBodyFilePath.empty()) {
            seldomForWriting().postBodyFilePath = uniqueTemporaryPath();
            didCreateTemporaryPostDataFile_ = true;
        }
        if (!postBodyWriteStream_) postBodyWriteStream_ = std::fopen(seldom().postBodyFilePath.c_str(), "wb");
    } else if (!postBody_) {
        postBody_ = NSMutableData::data();
    }
}

void OFHTTPRequest::appendPostData(const NSData* data) {
    setupPostBody();
    if (!data || data->length() == 0) return;
    if (shouldStreamPostDataFromDisk_) {
        if (postBodyWriteStream_) std::fwrite(data->bytes(), 1, data->length(), postBodyWriteStream_);
    } else {
        postBody_->appendData(data);
    }
}

void OFHTTPRequest::appendPostDataFromFile(const std::string& path) {
    setupPostBody();
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return;
    std::vector<char> buffer(262144);
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), in)) {
        if (shouldStreamPostDataFromDisk_) {
            if (postBodyWriteStream_) std::fwrite(buffer.data(), 1, n, postBodyWriteStream_);
        } else {
            postBody_->appendBytes(buffer.data(), n);
        }
    }
    std::fclose(in);
}

void OFHTTPRequest::buildPostBody() {
    if (haveBuiltPostBody_) return;
    if (!seldom().postBodyFilePath.empty()) {
        if (postBodyWriteStream_) {
            std::fclose(postBodyWriteStream_);
            postBodyWriteStream_ = nullptr;
        }
        std::string measured = seldom().postBodyFilePath;
        if (shouldCompressRequestBody_) {
            seldomForWriting().compressedPostBodyFilePath = uniqueTemporaryPath();
            compressDataFromFile(seldom().postBodyFilePath, seldom().compressedPostBodyFilePath);
            measured = seldom().compressedPostBodyFilePath;
        }
        uint64_t size = 0;
        int err = 0;
        if (!fileSize(measured, &size, &err)) {
            failWith(OFFileManagementError, "Unable to get attributes of file at path '" + measured + "'", posixError(err));
            return;
        }
        postLength_ = size;
    } else if (postBody_) {
        if (shouldCompressRequestBody_) {
            compressedPostBody_ = compressData(postBody_);
            postLength_ = compressedPostBody_ ? compressedPostBody_->length() : 0;
        } else {
            postLength_ = postBody_->length();
        }
    }
    if (postLength_ > 0) {
        if (requestMethod_ == "GET" || requestMethod_ == "DELETE" || requestMethod_ == "HEAD") requestMethod_ = "POST";
        addRequestHeader("Content-Length", std::to_string(postLength_));
    }
    haveBuiltPostBody_ = true;
}

void OFHTTPRequest::fileError(const std::string& description, int errnum) {
    failWith(OFFileManagementError, description, errnum ? posixError(errnum) : nullptr);
}

void OFHTTPRequest::removePostDataFile() {
    if (!seldom_.load()) return;
    for (std::string* path : {&seldomForWriting().postBodyFilePath, &seldomForWriting().compressedPostBodyFilePath}) {
        if (path->empty()) continue;
        if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
            int err = errno;
            fileError("Failed to delete file at path '" + *path + "'", err);
        }
        path->clear();
    }
}

// --- compression --------------------------------------------------------------------------

NSData* OFHTTPRequest::compressData(const NSData* data) {
    if (!data || data->length() == 0) return data ? NSData::dataWithData(data) : nullptr;
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    std::string out;
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data->bytes()));
    z.avail_in = static_cast<uInt>(data->length());
    int status = Z_OK;
    while (status == Z_OK) {
        out.resize(out.size() + 16384);
        z.next_out = reinterpret_cast<Bytef*>(&out[z.total_out]);
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        status = deflate(&z, Z_FINISH);
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) return nullptr;
    return NSData::dataWithBytes(out.data(), out.size());
}

NSData* OFHTTPRequest::uncompressZippedData(const NSData* data) {
    if (!data || data->length() == 0) return data ? NSData::dataWithData(data) : nullptr;
    z_stream z{};
    if (inflateInit2(&z, 47) != Z_OK) return nullptr;
    std::string out;
    size_t full = data->length();
    out.resize(std::min(full + full / 2, OFMaxInflatedDataLength));
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data->bytes()));
    z.avail_in = static_cast<uInt>(full);
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.total_out >= out.size()) {
            if (out.size() >= OFMaxInflatedDataLength) break;  // more than we will hold: corrupt for us
            out.resize(std::min(out.size() + std::max<size_t>(full / 2, 16384), OFMaxInflatedDataLength));
        }
        z.next_out = reinterpret_cast<Bytef*>(&out[z.total_out]);
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        status = inflate(&z, Z_SYNC_FLUSH);
        if (status == Z_BUF_ERROR && z.avail_out != 0) break;  // input ended early
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) return nullptr;
    out.resize(z.total_out);
    return NSData::dataWithBytes(out.data(), out.size());
}

int OFHTTPRequest::compressDataFromSource(FILE* source, FILE* dest) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return -1;
    unsigned char in[16384], out[16384];
    int flush = Z_NO_FLUSH, status = Z_OK;
    do {
        z.avail_in = static_cast<uInt>(std::fread(in, 1, sizeof in, source));
        if (std::ferror(source)) {
            deflateEnd(&z);
            return -1;
        }
        flush = std::feof(source) ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = in;
        do {
            z.avail_out = sizeof out;
            z.next_out = out;
            status = deflate(&z, flush);
            size_t have = sizeof out - z.avail_out;
            if (std::fwrite(out, 1, have, dest) != have || std::ferror(dest)) {
                deflateEnd(&z);
                return -1;
            }
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return status == Z_STREAM_END ? 0 : -1;
}

int OFHTTPRequest::uncompressZippedDataFromSource(FILE* source, FILE* dest) {
    z_stream z{};
    if (inflateInit2(&z, 47) != Z_OK) return -1;
    unsigned char in[16384], out[16384];
    int status = Z_OK;
    uint64_t written = 0;
    do {
        z.avail_in = static_cast<uInt>(std::fread(in, 1, sizeof in, source));
        if (std::ferror(source)) {
            inflateEnd(&z);
            return -1;
        }
        if (z.avail_in == 0) break;
        z.next_in = in;
        do {
            z.avail_out = sizeof out;
            z.next_out = out;
            status = inflate(&z, Z_NO_FLUSH);
            if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
                inflateEnd(&z);
                return status == Z_STREAM_ERROR ? -1 : status;
            }
            size_t have = sizeof out - z.avail_out;
            written += have;
            if (written > maxDownloadFileLength() || std::fwrite(out, 1, have, dest) != have) {
                inflateEnd(&z);
                return -1;
            }
        } while (z.avail_out == 0);
    } while (status != Z_STREAM_END);
    inflateEnd(&z);
    return status == Z_STREAM_END ? 0 : Z_DATA_ERROR;
}

int OFHTTPRequest::compressDataFromFile(const std::string& source, const std::string& destination) {
    FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) return 1;
    FILE* out = std::fopen(destination.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return 1;
    }
    int r = compressDataFromSource(in, out);
    std::fclose(in);
    if (std::fclose(out) != 0 && r == 0) r = -1;
    return r;
}

int OFHTTPRequest::uncompressZippedDataFromFile(const std::string& source, const std::string& destination) {
    FILE* out = std::fopen(destination.c_str(), "wb");
    if (!out) return 1;
    FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) {
        std::fclose(out);
        return -1;
    }
    int r = uncompressZippedDataFromSource(in, out);
    std::fclose(in);
    if (std::fclose(out) != 0 && r == 0) r = -1;
    return r;
}

// --- response --------------------------------------------------------------------------

bool OFHTTPRequest::isResponseCompressed() const {
    return NSStr::lowercase(responseHeader("Content-Encoding")).find("gzip") != std::string::npos;
}

NSData* OFHTTPRequest::responseData() const {
    if (isResponseCompressed()) return uncompressZippedData(rawResponseData_);
    return rawResponseData_;
}

NSString* OFHTTPRequest::responseString() const {
    NSData* data = responseData();
    if (!data) return nullptr;
    std::string_view bytes = data->view();
    if (responseEncoding_ == OFISOLatin1StringEncoding || responseEncoding_ == OFWindowsCP1252StringEncoding) {
        std::string utf8;
        for (unsigned char c : bytes) NSStr::appendUTF8(utf8, c);
        return NSString::stringWithString(utf8);
    }
    if (responseEncoding_ == OFASCIIStringEncoding) {
        for (unsigned char c : bytes)
            if (c >= 0x80) return nullptr;
    }
    return NSString::stringWithString(std::string(bytes));
}

// --- download to a file ------------------------------------------------------------------

void OFHTTPRequest::writeToDownloadFile(const char* bytes, std::size_t length) {
    if (partialDownloadSize_ + totalBytesRead_ > maxDownloadFileLength()) {
        if (fileDownloadOutputStream_) std::fclose(fileDownloadOutputStream_);
        fileDownloadOutputStream_ = nullptr;
        removeTemporaryDownloadFile();
        failWith(OFFileManagementError, "The download to '" + seldom().downloadDestinationPath + "' is larger than the limit of " +
                                            std::to_string(maxDownloadFileLength()) + " bytes");
        return;
    }
    if (!fileDownloadOutputStream_) {
        if (seldom().temporaryFileDownloadPath.empty()) {
            seldomForWriting().temporaryFileDownloadPath = uniqueTemporaryPath();
            fileDownloadOutputStream_ = std::fopen(seldom().temporaryFileDownloadPath.c_str(), "wb");
        } else {
            fileDownloadOutputStream_ =
                std::fopen(seldom().temporaryFileDownloadPath.c_str(), allowResumeForFileDownloads_ ? "ab" : "wb");
        }
        if (!fileDownloadOutputStream_) {
            int err = errno;
            fileError("Failed to write to file at path '" + seldom().temporaryFileDownloadPath + "'", err);
            return;
        }
    }
    if (std::fwrite(bytes, 1, length, fileDownloadOutputStream_) != length) {
        int err = errno;
        fileError("Failed to write to file at path '" + seldom().temporaryFileDownloadPath + "'", err);
    }
}

void OFHTTPRequest::finishDownloadFile(NSError** fileErr) {
    if (seldom().downloadDestinationPath.empty()) return;
    if (fileDownloadOutputStream_) {
        std::fclose(fileDownloadOutputStream_);
        fileDownloadOutputStream_ = nullptr;
    }
    if (needsRedirect_ && shouldRedirect_ && allowResumeForFileDownloads_) return;
    if (needsRedirect_ || authenticationNeeded_) {
        // Not the reply: what arrived belongs to the redirect or the challenge.
        removeTemporaryDownloadFile();
        return;
    }
    if (seldom().temporaryFileDownloadPath.empty() || !fileExists(seldom().temporaryFileDownloadPath)) {
        // An empty reply still leaves an (empty) file at the destination.
        if (seldom().temporaryFileDownloadPath.empty()) seldomForWriting().temporaryFileDownloadPath = uniqueTemporaryPath();
        if (FILE* f = std::fopen(seldom().temporaryFileDownloadPath.c_str(), "wb")) std::fclose(f);
    }
    if (isResponseCompressed()) {
        int r = uncompressZippedDataFromFile(seldom().temporaryFileDownloadPath, seldom().downloadDestinationPath);
        if (r != 0) {
            *fileErr = makeRequestError(OFFileManagementError,
                                        "Decompression of " + seldom().temporaryFileDownloadPath +
                                            " failed with code " + std::to_string(static_cast<short>(r)));
            ::unlink(seldom().downloadDestinationPath.c_str());
        }
        removeTemporaryDownloadFile();
        return;
    }
    if (fileExists(seldom().downloadDestinationPath) && ::unlink(seldom().downloadDestinationPath.c_str()) != 0) {
        *fileErr = makeRequestError(OFFileManagementError,
                                    "Unable to remove file at path '" + seldom().downloadDestinationPath + "'",
                                    posixError(errno));
        return;
    }
    if (::rename(seldom().temporaryFileDownloadPath.c_str(), seldom().downloadDestinationPath.c_str()) != 0) {
        int err = errno;
        bool moved = false;
        if (err == EXDEV) moved = NSFileManager::defaultManager()->copyItemAtPath(seldom().temporaryFileDownloadPath, seldom().downloadDestinationPath) &&
                                  ::unlink(seldom().temporaryFileDownloadPath.c_str()) == 0;
        if (!moved) {
            *fileErr = makeRequestError(OFFileManagementError,
                                        "Failed to move file from '" + seldom().temporaryFileDownloadPath + "' to '" +
                                            seldom().downloadDestinationPath + "'",
                                        posixError(err));
            return;
        }
    }
    if (seldom_.load()) seldomForWriting().temporaryFileDownloadPath.clear();
}

void OFHTTPRequest::removeTemporaryDownloadFile() {
    if (seldom().temporaryFileDownloadPath.empty()) return;
    if (fileExists(seldom().temporaryFileDownloadPath) && ::unlink(seldom().temporaryFileDownloadPath.c_str()) != 0) {
        int err = errno;
        fileError("Failed to delete file at path '" + seldom().temporaryFileDownloadPath + "'", err);
    }
    if (seldom_.load()) seldomForWriting().temporaryFileDownloadPath.clear();
}

// --- progress ----------------------------------------------------------------------------

namespace {
// Calls (object, amount) or (amount) on the main thread when the target answers the selector.
void performWithAmount(SEL selector, NSObject* target, NSObject* object, NSArg amount) {
    if (!target || !selector || !target->respondsToSelector(selector)) return;
    if (!NSThread::isMainThread()) {
        OFRequestLoop::performSelectorOnMainThread(target, selector, object, std::move(amount));
    } else if (selector->argumentCount() >= 2) {
        target->performSelector(selector, object, amount);
    } else {
        target->performSelector(selector, amount);
    }
}
}  // namespace

void OFHTTPRequest::performSelector(SEL selector, NSObject* target, NSObject* object, int64_t amount) {
    performWithAmount(selector, target, object, NSArg(amount));
}

void OFHTTPRequest::performSelector(SEL selector, NSObject* target, NSObject* object, double amount) {
    performWithAmount(selector, target, object, NSArg(amount));
}

// A network queue of its own class keeps its counts under its own lock: told
// at once on any thread, instead of every request costing it a call handed to
// the main thread. A count its progress delegate watches, and a queue of a
// subclass (which may do more with the call), are told there as before.
void OFHTTPRequest::tellQueue(SEL selector, int64_t amount) {
    NSObject* target = queue();
    if (target && target->isMemberOfClass(OFNetworkQueue::staticClass()) && !NSThread::isMainThread()) {
        auto* q = static_cast<OFNetworkQueue*>(target);
        if (selector == selRequestIncrementDownloadSizeBy()) return q->requestIncrementDownloadSizeBy(this, amount);
        if (selector == selRequestIncrementUploadSizeBy()) return q->requestIncrementUploadSizeBy(this, amount);
        if (selector == selRequestDidReceiveBytes() && q->addProgressUnwatched(true, amount)) return;
        if (selector == selRequestDidSendBytes() && q->addProgressUnwatched(false, amount)) return;
    }
    performSelector(selector, target, this, amount);
}

void OFHTTPRequest::updateProgressIndicator(NSObject* indicator, uint64_t progress, uint64_t total) {
    if (!indicator) return;
    double fraction = total ? static_cast<double>(static_cast<float>(progress) / static_cast<float>(total)) : 0.0;
    std::lock_guard<std::recursive_mutex> g(state().progressLock);
    performSelector(selSetProgress(), indicator, nullptr, fraction);
}

void OFHTTPRequest::incrementUploadSizeBy(int64_t amount) {
    tellQueue(selRequestIncrementUploadSizeBy(), amount);
    performSelector(selRequestIncrementUploadSizeBy(), uploadProgressDelegate_, this, amount);
}

void OFHTTPRequest::incrementDownloadSizeBy(int64_t amount) {
    tellQueue(selRequestIncrementDownloadSizeBy(), amount);
    performSelector(selRequestIncrementDownloadSizeBy(), downloadProgressDelegate_, this, amount);
}

void OFHTTPRequest::updateProgressIndicators() {
    if (mainRequest_) return;
    if (!showAccurateProgress_ && (!complete_ || updatedProgress_)) return;
    // Each direction counts its one unit: the upload's marks the request
    // updated only once the download has had its turn (else a request with a
    // body never counts its download, and a queue's download never completes).
    const bool wasUpdated = updatedProgress_;
    updateUploadProgress();
    const bool markedByUpload = updatedProgress_ && !wasUpdated;
    updatedProgress_ = wasUpdated;
    updateDownloadProgress();
    if (markedByUpload) updatedProgress_ = true;
}

void OFHTTPRequest::updateUploadProgress() {
    if (isCancelled() || totalBytesSent_ == 0) return;
    if (uploadBufferSize_ == 0 && totalBytesSent_ != postLength_) {
        uploadBufferSize_ = totalBytesSent_;
        incrementUploadSizeBy(-static_cast<int64_t>(uploadBufferSize_));
    }
    int64_t amount = 0;
    if (showAccurateProgress_) {
        if (!(lastBytesSent_ == 0 && totalBytesSent_ < postLength_))
            amount = static_cast<int64_t>(totalBytesSent_) - static_cast<int64_t>(lastBytesSent_);
    } else {
        amount = 1;
        updatedProgress_ = true;
    }
    if (!amount) return;
    tellQueue(selRequestDidSendBytes(), amount);
    performSelector(selRequestDidSendBytes(), uploadProgressDelegate_, this, amount);
    updateProgressIndicator(uploadProgressDelegate_, totalBytesSent_ - std::min(uploadBufferSize_, totalBytesSent_), postLength_);
}

void OFHTTPRequest::updateDownloadProgress() {
    if (!responseHead_.isComplete() || needsRedirect_) return;
    if (contentLength_ == 0 && !complete_) return;
    uint64_t soFar = totalBytesRead_ + partialDownloadSize_;
    int64_t amount;
    if (showAccurateProgress_ && contentLength_) {
        amount = static_cast<int64_t>(soFar) - static_cast<int64_t>(lastBytesRead_);
        if (amount == 0) return;
    } else {
        if (updatedProgress_) return;
        amount = 1;
        updatedProgress_ = true;
    }
    tellQueue(selRequestDidReceiveBytes(), amount);
    performSelector(selRequestDidReceiveBytes(), downloadProgressDelegate_, this, amount);
    updateProgressIndicator(downloadProgressDelegate_, soFar, contentLength_ + partialDownloadSize_);
    lastBytesRead_ = soFar;
}

void OFHTTPRequest::removeUploadProgressSoFar() {
    int64_t amount = -static_cast<int64_t>(totalBytesSent_);
    tellQueue(selRequestDidSendBytes(), amount);
    performSelector(selRequestDidSendBytes(), uploadProgressDelegate_, this, amount);
    updateProgressIndicator(uploadProgressDelegate_, 0, postLength_);
}

// --- bandwidth ----------------------------------------------------------------------------

void OFHTTPRequest::setMaxBandwidthPerSecond(unsigned long bytes) {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    state().maxBandwidth = bytes;
}

unsigned long OFHTTPRequest::maxBandwidthPerSecond() {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    return state().maxBandwidth;
}

bool OFHTTPRequest::isBandwidthThrottled() {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    return state().maxBandwidth > 0 && !state().wwanOnly;
}

void OFHTTPRequest::throttleBandwidthForWWANUsingLimit(unsigned long limit) {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    state().wwanOnly = true;
    state().maxBandwidth = limit;
}

void OFHTTPRequest::setShouldThrottleBandwidthForWWAN(bool throttle) {
    if (throttle) {
        throttleBandwidthForWWANUsingLimit(14800);
    } else {
        std::lock_guard<std::mutex> g(state().throttlingLock);
        state().wwanOnly = false;
        state().maxBandwidth = 0;
    }
}

void OFHTTPRequest::incrementBandwidthUsedInLastSecond(unsigned long bytes) {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    state().usedInLastSecond += bytes;
}

unsigned long OFHTTPRequest::averageBandwidthUsedPerSecond() {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    return state().averageUsed;
}

unsigned long OFHTTPRequest::bandwidthUsedInLastSecond() {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    return state().usedInLastSecond;
}

void OFHTTPRequest::setBandwidthWindow(double windowEnd, unsigned long used) {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    state().measurementDate = windowEnd;
    state().usedInLastSecond = used;
    state().wakeUpTime = 0;
}

double OFHTTPRequest::throttleWakeUpTime() {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    return state().wakeUpTime;
}

namespace {
// With the throttling lock held.
void recordUsageLocked() {
    auto& s = state();
    double now = nowRef();
    if (s.usedInLastSecond) {
        if (s.measurementDate) {
            double since = now - s.measurementDate;
            long drop = since > 0 ? static_cast<long>(std::ceil(since)) : 0;
            while (drop-- > 0 && !s.history.empty()) s.history.erase(s.history.begin());
        }
        while (s.history.size() >= 5) s.history.erase(s.history.begin());
    } else {
        s.history.clear();
    }
    s.history.push_back(s.usedInLastSecond);
    s.measurementDate = now + 1.0;
    s.usedInLastSecond = 0;
    unsigned long long sum = 0;
    for (auto v : s.history) sum += v;
    s.averageUsed = static_cast<unsigned long>(sum / s.history.size());
}

void measureLocked() {
    auto& s = state();
    if (!s.measurementDate || s.measurementDate <= nowRef()) recordUsageLocked();
    if (s.maxBandwidth && !s.wwanOnly && s.usedInLastSecond > s.maxBandwidth) {
        double excess = static_cast<double>(s.usedInLastSecond - s.maxBandwidth);
        s.wakeUpTime = s.measurementDate + excess / static_cast<double>(s.maxBandwidth);
    }
}
}  // namespace

void OFHTTPRequest::recordBandwidthUsage() {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    recordUsageLocked();
}

void OFHTTPRequest::measureBandwidthUsage() {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    measureLocked();
}

long OFHTTPRequest::throttledReadLength() {
    const long standard = 16384;
    if (!isBandwidthThrottled()) return standard;
    std::lock_guard<std::mutex> g(state().throttlingLock);
    long quarter = static_cast<long>(std::min<unsigned long>(state().maxBandwidth / 4, standard));
    return std::max(quarter, 1024L);
}

unsigned long OFHTTPRequest::maxUploadReadLength() {
    std::lock_guard<std::mutex> g(state().throttlingLock);
    auto& s = state();
    unsigned long quarter = s.maxBandwidth / 4;
    unsigned long allowance = quarter;
    if (s.usedInLastSecond > s.maxBandwidth) {
        allowance = 0;
    } else if (s.usedInLastSecond + quarter > s.maxBandwidth) {
        allowance = s.maxBandwidth - s.usedInLastSecond;
    }
    if (allowance == 0 || !s.measurementDate || s.measurementDate <= nowRef()) s.wakeUpTime = s.measurementDate;
    return allowance;
}

void OFHTTPRequest::performThrottling() {
    if (!readStream_) return;
    measureBandwidthUsage();
    if (isBandwidthThrottled()) {
        std::lock_guard<std::mutex> g(state().throttlingLock);
        double wake = state().wakeUpTime;
        if (wake) {
            if (wake > nowRef()) unscheduleReadStream();
            else scheduleReadStream();
        }
    } else {
        scheduleReadStream();
    }
}
