/*
 * Performs HTTP exchanges with libcurl, either blocking the caller or on a detached thread that
 * reports to a delegate. An Exchange carries one request through its redirects: libcurl feeds it
 * headers and body, and its onHead hook decides whether the body is streamed or gathered. start()
 * runs an Exchange on a thread of its own and posts the results as events to the run loop it was
 * called on, where the delegate is called. The shared Transfer carries the cancel flag between the
 * two sides, and the last event or cancel() gives back the reference that start() took.
 */
#include "Network/NSURLConnection.h"

#include <curl/curl.h>
#include <strings.h>

#include <cctype>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Network/CurlGlobal.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLAuthenticationChallenge.h"
#include "Network/NSURLRequest.h"
#include "Network/NetworkPolicy.h"

const char* const NSURLErrorDomain = "NSURLErrorDomain";

NS_IMPLEMENT_CLASS(NSURLConnection, NSObject)

struct NSURLConnection::Transfer {
    // Held by shared pointer on both sides, so the thread and queued events can still read it
    // after the connection is gone. Set by cancel(), the destructor and the last event.
    std::atomic<bool> cancelled{false};
};

namespace {
using Headers = std::vector<std::pair<std::string, std::string>>;

struct Head {
    long status = 0;
    std::string url;
    Headers headers;
};

// The most redirects one exchange follows.
constexpr int kMaxRedirects = 10;

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Scheme, host and port of an absolute address, lower-cased, the scheme's
// port filled in; "" when it cannot be read.
std::string originOf(const std::string& url, std::string* scheme = nullptr) {
    CURLU* u = curl_url();
    std::string origin;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *s = nullptr, *h = nullptr, *p = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            origin = lowered(s) + "://" + lowered(h) + ":" + p;
            if (scheme) *scheme = lowered(s);
        }
        curl_free(s);
        curl_free(h);
        curl_free(p);
    }
    curl_url_cleanup(u);
    return origin;
}

// One exchange: `onHead` answers whether the body is handed to `onData` as it
// comes (true) or kept in `body` (false).
//
// Redirects are followed here rather than by libcurl, which would send the
// caller's headers and body (a signed form, a token) to whatever host the
// Location names. Within the origin the request goes on as it was (301 and
// 302 turn a POST into a GET, 303 anything); to another scheme, host or port
// it goes on as a plain GET without the caller's headers or body; from https
// to plain http it does not go on at all.
struct Exchange {
    std::function<bool(const Head&)> onHead;
    std::function<void(const char*, size_t)> onData;
    const std::atomic<bool>* cancelled = nullptr;

    CURL* curl = nullptr;
    Head head;
    bool headSent = false;
    bool streaming = false;
    std::string body;
    CURLcode code = CURLE_OK;
    bool tooLarge = false;          // the reply outgrew NSURLConnectionMaxReplyLength
    bool insecureRedirect = false;  // https sent us to plain http

    // Whether this response is a redirect: its own page is not the reply.
    bool redirects() const {
        // write() asks this in mid-transfer, when libcurl already knows the status. A 3xx without
        // a Location is an ordinary reply with its own body.
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
        for (auto& [name, value] : head.headers)
            if (strcasecmp(name.c_str(), "Location") == 0) return true;
        return false;
    }

    // The address a finished redirect names (known once the transfer ended),
    // "" when the response is the reply.
    std::string redirectTarget() const {
        if (!redirects()) return "";
        // libcurl resolves the Location against the current address, so a relative "/b" comes back
        // absolute. The string belongs to the handle, so a copy is returned.
        char* next = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next);
        return next ? next : "";
    }

    void sendHead() {
        // Reached from the first body bytes and again at the end of run(), which serves replies
        // without a body; headSent keeps onHead to one call.
        if (headSent) return;
        headSent = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
        char* url = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
        if (url) head.url = url;
        streaming = onHead ? onHead(head) : false;
    }

    static size_t header(char* data, size_t size, size_t n, void* ud) {
        auto* ex = static_cast<Exchange*>(ud);
        std::string line(data, size * n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            ex->head.headers.clear();  // a new response (after a redirect or a 100)
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            ex->head.headers.emplace_back(line.substr(0, colon), value);
        }
        return size * n;
    }

    static size_t write(char* data, size_t size, size_t n, void* ud) {
        auto* ex = static_cast<Exchange*>(ud);
        // Returning fewer bytes than were given makes libcurl stop with CURLE_WRITE_ERROR;
        // cancelling and the size limit both use this.
        if (ex->cancelled && ex->cancelled->load()) return 0;
        if (ex->redirects()) return size * n;  // a redirect's own page
        ex->sendHead();
        if (ex->streaming) {
            if (ex->onData) ex->onData(data, size * n);
        } else {
            // Checked before appending, so the gathered body never grows beyond the limit.
            // tooLarge tells this stop from a cancel, as both end with the same code.
            if (ex->body.size() + size * n > NSURLConnectionMaxReplyLength) {
                ex->tooLarge = true;
                return 0;
            }
            ex->body.append(data, size * n);
        }
        return size * n;
    }

    static int progress(void* ud, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* ex = static_cast<Exchange*>(ud);
        // Called even while no data arrives, so a cancel also ends a transfer that is waiting for
        // the server; non-zero aborts it.
        return ex->cancelled && ex->cancelled->load() ? 1 : 0;
    }

    void run(const NSURLRequest* request) {
        // Not even looked up when the machine is kept to itself.
        if (!NetworkPolicy::allowsURL(request->URL())) {
            code = CURLE_COULDNT_RESOLVE_HOST;
            return;
        }
        CurlGlobal::setUp();
        curl = curl_easy_init();
        if (!curl) {
            code = CURLE_OUT_OF_MEMORY;
            return;
        }
        // The timeout limits silence, not the whole transfer: it bounds connecting, and then any
        // stretch below one byte per second. With 2.5 the connection gets 2500 ms and a stall 3 s,
        // as the second option takes whole seconds.
        double timeout = request->timeoutInterval() > 0 ? request->timeoutInterval() : NSURLRequestDefaultTimeout;
        // Transfers run on several threads, where libcurl's signal-based timeouts must not be
        // used; CurlGlobal deals with SIGPIPE instead.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(timeout))));
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Exchange::header);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Exchange::write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Exchange::progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);

        std::string url = request->URL(), method = request->HTTPMethod();
        NSData* sent = request->HTTPBody();
        bool callersHeaders = true;
        // One pass per hop on the same handle, so the options that depend on address, method, body
        // or headers are set anew.
        for (int redirects = 0;; ++redirects) {
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            if (sent) {
                // libcurl does not copy POSTFIELDS, so the request must keep its body until the
                // transfer ends. The explicit size lets the body contain zero bytes.
                curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent->length()));
                curl_easy_setopt(curl, CURLOPT_POSTFIELDS, sent->bytes());
            } else {
                curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            }
            // Must come after HTTPGET, which switches NOBODY off again.
            curl_easy_setopt(curl, CURLOPT_NOBODY, method == "HEAD" ? 1L : 0L);
            // POSTFIELDS alone would make any method a POST, so a PUT, or a GET with a body, needs
            // its name given. Null clears the name left by the previous hop, as when a POST has
            // become a GET.
            const bool custom = method != "HEAD" && (method != "GET" || sent);
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, custom ? method.c_str() : nullptr);
            curl_slist* fields = nullptr;
            if (callersHeaders)
                for (auto& [name, value] : request->allHTTPHeaderFields())
                    fields = curl_slist_append(fields, (name + ": " + value).c_str());
            if (request->cachePolicy() == NSURLRequestReloadIgnoringLocalAndRemoteCacheData) {
                // The caller's own Cache-Control stands, but once its headers are dropped the
                // default is added again.
                if (!callersHeaders || request->valueForHTTPHeaderField("Cache-Control").empty())
                    fields = curl_slist_append(fields, "Cache-Control: no-cache");
                fields = curl_slist_append(fields, "Pragma: no-cache");
            }
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
            code = curl_easy_perform(curl);
            // The handle keeps only a pointer to the list and outlives it, so the pointer is
            // cleared before the list is freed.
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
            curl_slist_free_all(fields);
            if (code != CURLE_OK) break;
            const std::string next = redirectTarget();
            std::string fromScheme, toScheme;
            const std::string from = originOf(url, &fromScheme), to = originOf(next, &toScheme);
            // With no http or https target to go on to, this response is the reply. write() may
            // never have run for it, so the head is sent here.
            if (next.empty() || (toScheme != "http" && toScheme != "https")) {
                sendHead();
                break;
            }
            // Ten redirects have been followed when this is reached, so the eleventh ends the
            // exchange.
            if (redirects == kMaxRedirects) {
                code = CURLE_TOO_MANY_REDIRECTS;
                break;
            }
            if (fromScheme == "https" && toScheme != "https") {
                insecureRedirect = true;
                code = CURLE_UNSUPPORTED_PROTOCOL;
                break;
            }
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            // An origin that cannot be read counts as a different one. A 307 within the origin
            // keeps a POST and its body; across origins it becomes a bare GET.
            const bool elsewhere = from.empty() || from != to;
            if (elsewhere || status == 303 || ((status == 301 || status == 302) && method == "POST")) {
                if (method != "HEAD") method = "GET";
                sent = nullptr;
            }
            // Never set back to true: a chain that returns to the first origin still goes without
            // the caller's headers.
            if (elsewhere) callersHeaders = false;
            url = next;
        }
        curl_easy_cleanup(curl);
        curl = nullptr;
    }
};

// What ended an exchange that failed, handed between threads as plain values.
struct Failure {
    CURLcode code = CURLE_OK;
    bool tooLarge = false, insecureRedirect = false;
    explicit Failure(const Exchange& ex) : code(ex.code), tooLarge(ex.tooLarge), insecureRedirect(ex.insecureRedirect) {}
};

// The two flags are looked at first, since their CURLcodes would otherwise read as a cancel and an
// unsupported address.
NSError* errorFor(const Failure& ex, const std::string& url) {
    if (ex.tooLarge)
        return NSError::errorWithDomain(
            NSURLErrorDomain, NSURLErrorDataLengthExceedsMaximum,
            NSDictionary::dictionaryWithEntries(
                {{NSLocalizedDescriptionKey,
                  NSString::stringWithString("The reply is larger than the " +
                                             std::to_string(NSURLConnectionMaxReplyLength >> 20) +
                                             " MiB a connection holds in memory")},
                 {"NSErrorFailingURLStringKey", NSString::stringWithString(url)}}));
    if (ex.insecureRedirect)
        return NSError::errorWithDomain(
            NSURLErrorDomain, NSURLErrorAppTransportSecurityRequiresSecureConnection,
            NSDictionary::dictionaryWithEntries(
                {{NSLocalizedDescriptionKey,
                  NSString::stringWithString("A secure request was redirected to an address that is not secure")},
                 {"NSErrorFailingURLStringKey", NSString::stringWithString(url)}}));
    const CURLcode code = ex.code;
    long ns = NSURLErrorUnknown;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: ns = NSURLErrorTimedOut; break;
        case CURLE_COULDNT_RESOLVE_HOST: ns = NSURLErrorCannotFindHost; break;
        case CURLE_COULDNT_CONNECT: ns = NSURLErrorCannotConnectToHost; break;
        case CURLE_URL_MALFORMAT: ns = NSURLErrorBadURL; break;
        case CURLE_UNSUPPORTED_PROTOCOL: ns = NSURLErrorUnsupportedURL; break;
        case CURLE_TOO_MANY_REDIRECTS: ns = NSURLErrorHTTPTooManyRedirects; break;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING: ns = NSURLErrorNetworkConnectionLost; break;
        case CURLE_WEIRD_SERVER_REPLY: ns = NSURLErrorBadServerResponse; break;
        case CURLE_ABORTED_BY_CALLBACK:
        case CURLE_WRITE_ERROR: ns = NSURLErrorCancelled; break;
        default: break;
    }
    return NSError::errorWithDomain(
        NSURLErrorDomain, ns,
        NSDictionary::dictionaryWithEntries({{NSLocalizedDescriptionKey, NSString::stringWithString(curl_easy_strerror(code))},
                                             {"NSErrorFailingURLStringKey", NSString::stringWithString(url)}}));
}

NSHTTPURLResponse* responseFor(const Head& head) {
    return NSMakeAutoreleased<NSHTTPURLResponse>(
        [&](NSHTTPURLResponse* r) { return r->initWithURL(head.url, head.status, head.headers); });
}

std::string challengeOf(const Head& head) {
    if (head.status != 401) return "";
    for (auto& [name, value] : head.headers)
        if (strcasecmp(name.c_str(), "WWW-Authenticate") == 0) return value;
    return "";
}
}  // namespace

// start() takes a reference of its own, so the load goes on even if the caller keeps no hold on
// the result.
NSURLConnection* NSURLConnection::connectionWithRequest(const NSURLRequest* request, NSURLConnectionDelegate* delegate) {
    return NSMakeAutoreleased<NSURLConnection>(
        [&](NSURLConnection* c) { return c->initWithRequest(request, delegate, true); });
}

bool NSURLConnection::initWithRequest(const NSURLRequest* request, NSURLConnectionDelegate* delegate,
                                      bool startImmediately) {
    if (!request) return false;
    request_ = Ref<NSURLRequest>::adopt(static_cast<NSURLRequest*>(request->copy()));
    delegate_ = delegate;
    // Null for a delegate that is no NSObject; its owner must then keep it alive until the last
    // callback or cancel().
    retainedDelegate_ = dynamic_cast<NSObject*>(delegate);
    if (startImmediately) start();
    return true;
}

NSURLConnection::~NSURLConnection() {
    if (transfer_) transfer_->cancelled = true;
}

void NSURLConnection::start() {
    if (started_) return;
    started_ = true;
    retain();  // alive until the last callback or cancel
    loop_ = NSRunLoop::currentRunLoop();
    transfer_ = std::make_shared<Transfer>();
    Ref<NSURLRequest> request = request_;
    // The transfer library's one-time set-up is done here, never on the
    // connection's own thread: a program may end while that thread still
    // runs, and its exit tears down what the set-up made.
    CurlGlobal::setUp();
    post_ = [this, loop = Ref<NSRunLoop>(loop_), transfer = transfer_](std::function<void()> event, bool last) {
        loop->perform([this, transfer, event = std::move(event), last] {
            // Comes before any use of this: cancel() may have released the connection while the
            // event was queued.
            if (transfer->cancelled.load()) return;
            // The delegate may cancel from within the event, which gives up the loading's
            // reference; this one keeps the object until the lambda ends.
            Ref<NSURLConnection> keep(this);
            if (last) {
                // Marked as finished before the event runs, so that a cancel() from the final
                // callback returns at once and the reference is not released twice.
                transfer->cancelled = true;
                done_ = true;
            }
            if (delegate_) event();
            if (last) {
                delegate_ = nullptr;
                retainedDelegate_ = nullptr;
                release();  // the reference the loading held
            }
        });
    };
    // The thread does not follow this itself; it only passes the pointer into events, which test
    // the cancel flag first. Request, transfer and post are its own copies.
    std::thread([this, request, transfer = transfer_, post = post_] {
        Exchange ex;
        ex.cancelled = &transfer->cancelled;
        ex.onHead = [this, post](const Head& head) {
            // False keeps the body in ex.body, to be delivered only after the delegate has
            // answered the challenge.
            if (!challengeOf(head).empty()) return false;
            post([this, head] { delegate_->connectionDidReceiveResponse(this, responseFor(head)); }, false);
            return true;
        };
        ex.onData = [this, post](const char* bytes, size_t n) {
            // The bytes are libcurl's and valid only during this call, so the event carries a
            // copy.
            std::string piece(bytes, n);
            post([this, piece] {
                delegate_->connectionDidReceiveData(this, NSData::dataWithBytes(piece.data(), piece.size()));
            }, false);
        };
        ex.run(request);
        // cancel() has already released the loading's reference, so no final event is due.
        if (transfer->cancelled.load()) return;
        if (ex.code != CURLE_OK) {
            Failure failure(ex);
            std::string url = request->URL();
            post([this, failure, url] { delegate_->connectionDidFailWithError(this, errorFor(failure, url)); }, true);
            return;
        }
        // A run that ends without error has gone through sendHead(), so the status and headers are
        // complete here.
        std::string challenge = challengeOf(ex.head);
        if (challenge.empty()) {
            post([this] { delegate_->connectionDidFinishLoading(this); }, true);
            return;
        }
        Head head = ex.head;
        std::string body = std::move(ex.body);
        // The challenge and everything that follows from it form one last event, so the delegate
        // has to answer before its callback returns.
        post([this, head, body, challenge, transfer] {
            auto* c = NSMakeAutoreleased<NSURLAuthenticationChallenge>(
                [&](NSURLAuthenticationChallenge* ch) { return ch->initWithChallenge(challenge, 0); });
            delegate_->connectionDidReceiveAuthenticationChallenge(this, c);
            if (!delegate_) return;
            // An unanswered challenge takes the same path as continuing without a credential.
            if (c->answer() == NSURLAuthenticationChallenge::Answer::Cancel) {
                auto* error = NSError::errorWithDomain(
                    NSURLErrorDomain, NSURLErrorUserCancelledAuthentication,
                    NSDictionary::dictionaryWithObject(NSString::stringWithString("authentication was cancelled"),
                                                       NSLocalizedDescriptionKey));
                delegate_->connectionDidFailWithError(this, error);
                return;
            }
            delegate_->connectionDidReceiveResponse(this, responseFor(head));
            if (!delegate_) return;
            if (!body.empty()) delegate_->connectionDidReceiveData(this, NSData::dataWithBytes(body.data(), body.size()));
            if (!delegate_) return;
            delegate_->connectionDidFinishLoading(this);
        }, true);
    }).detach();
}

void NSURLConnection::cancel() {
    // Before start() or after the end there is no loading reference to give back.
    if (!started_ || done_ || !transfer_) return;
    transfer_->cancelled = true;
    done_ = true;
    delegate_ = nullptr;
    retainedDelegate_ = nullptr;
    // Comes last, because it may destroy this object.
    release();
}

NSData* NSURLConnection::sendSynchronousRequest(const NSURLRequest* request, NSHTTPURLResponse** response,
                                                NSError** error) {
    if (response) *response = nullptr;
    if (error) *error = nullptr;
    if (!request) return nullptr;
    // With no hooks and no cancel flag, the body is gathered in memory while the calling thread
    // waits. A 401 or 404 is returned as a normal reply with its body; an error means that the
    // exchange itself failed.
    Exchange ex;
    ex.run(request);
    if (ex.code != CURLE_OK) {
        if (error) *error = errorFor(Failure(ex), request->URL());
        return nullptr;
    }
    if (response) *response = responseFor(ex.head);
    return NSData::dataWithBytes(ex.body.data(), ex.body.size());
}
