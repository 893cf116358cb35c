#include "WebKit/UIWebView.h"

#include <wpe/fdo.h>
#include <wpe/wpe.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>
#include <wayland-server.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSURL.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "Network/NSURLConnection.h"
#include "Network/NSURLRequest.h"
#include "CoreGraphics/CGImage.h"
#include "QuartzCore/CADisplayLink.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

NS_IMPLEMENT_CLASS(UIWebView, UIView)

const char* const WebKitErrorDomain = "WebKitErrorDomain";

namespace {

// Evaluations that get no answer within this many seconds answer "".
double g_scriptAnswerWait = [] {
    const char* v = std::getenv("BIRD_WEBVIEW_SCRIPT_WAIT");
    const double s = v ? std::strtod(v, nullptr) : 0;
    return s > 0 && s <= 600 ? s : 2.0;
}();
// GLib dispatches done per run-loop turn at most, so that a busy page
// cannot hold the frame loop.
constexpr int kIterationsPerTurn = 64;

struct Shared {
    bool tried = false;
    bool available = false;
    WebKitWebContext* context = nullptr;
    // A live view later views are made related to, so that they share its
    // web process where the engine allows; cleared when it goes.
    WebKitWebView* first = nullptr;
};

Shared& shared() {
    static Shared s;
    return s;
}

bool dispatchEngineEvents() {
    GMainContext* ctx = g_main_context_default();
    bool did = false;
    for (int i = 0; i < kIterationsPerTurn && g_main_context_iteration(ctx, FALSE); ++i) did = true;
    return did;
}

// The descriptors GLib would poll now (the engine's sockets among them),
// mirrored into the main run loop's sources; a ready one dispatches the
// engine's events from the loop's wait.
void watchEngineDescriptors() {
    struct Watched {
        int fd;
        short events;
        int source;
    };
    static std::vector<Watched> watched;
    static std::vector<GPollFD> fds(16);
    GMainContext* ctx = g_main_context_default();
    if (!g_main_context_acquire(ctx)) return;
    gint priority = 0, timeout = 0;
    g_main_context_prepare(ctx, &priority);
    gint n = 0;
    while ((n = g_main_context_query(ctx, priority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size()))
        fds.resize(static_cast<size_t>(n));
    // Nothing polled: only sources ready without a descriptor are dispatched.
    for (gint i = 0; i < n; ++i) fds[static_cast<size_t>(i)].revents = 0;
    if (g_main_context_check(ctx, priority, fds.data(), n)) g_main_context_dispatch(ctx);
    g_main_context_release(ctx);

    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    std::vector<Watched> now;
    for (gint i = 0; i < n; ++i) {
        const GPollFD& f = fds[static_cast<size_t>(i)];
        const auto events = static_cast<short>(f.events);
        auto same = std::find_if(now.begin(), now.end(), [&](const Watched& w) { return w.fd == f.fd; });
        if (same != now.end()) {
            same->events = static_cast<short>(same->events | events);
            continue;
        }
        now.push_back({f.fd, events, 0});
    }
    for (Watched& w : now) {
        auto old = std::find_if(watched.begin(), watched.end(), [&](const Watched& o) { return o.fd == w.fd; });
        if (old == watched.end()) {
            w.source = loop->addFileDescriptorSource(w.fd, w.events, [](short) { dispatchEngineEvents(); });
            continue;
        }
        w.source = old->source;
        if (old->events != w.events) loop->setFileDescriptorEvents(w.source, w.events);
        old->source = 0;
    }
    for (const Watched& o : watched)
        if (o.source) loop->removeFileDescriptorSource(o.source);
    watched = std::move(now);
}

// Schemes the client's pages answer through: taken as secure, so that a
// page served over https still names itself (its Referer) when it asks.
constexpr const char* kAnswerSchemes[] = {"vuzovedev", "fbconnect"};

// Made on first use: the game's start-up does not pay for the engine.
bool startEngine() {
    Shared& s = shared();
    if (s.tried) return s.available;
    s.tried = true;
    if (const char* off = std::getenv("BIRD_WEB_ENGINE"); off && std::string(off) == "none") return false;
    if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1")) return false;
    if (!wpe_fdo_initialize_shm()) return false;
    s.context = webkit_web_context_new_ephemeral();
    if (!s.context) return false;
    if (WebKitSecurityManager* security = webkit_web_context_get_security_manager(s.context))
        for (const char* scheme : kAnswerSchemes) webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    s.available = true;
    // The engine's events are the main run loop's: dispatched on every turn,
    // never waited for; its descriptors are watched by the run loop, so that
    // a frame or an answer wakes a waiting loop at once.
    NSRunLoop::mainRunLoop()->addTurnHook([] {
        const bool did = dispatchEngineEvents();
        watchEngineDescriptors();
        return did;
    });
    return true;
}

NSError* makeError(const std::string& domain, long code, const std::string& text) {
    NSDictionary* info = NSDictionary::dictionaryWithObject(NSString::stringWithString(text), NSLocalizedDescriptionKey);
    return NSError::errorWithDomain(domain, code, info);
}

// The platform's error for the engine's.
NSError* translateError(const GError* e) {
    std::string text = e && e->message ? e->message : "load failed";
    if (!e) return makeError(NSURLErrorDomain, NSURLErrorUnknown, text);
    if (e->domain == WEBKIT_NETWORK_ERROR) {
        switch (e->code) {
        case WEBKIT_NETWORK_ERROR_CANCELLED: return makeError(NSURLErrorDomain, NSURLErrorCancelled, text);
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return makeError(NSURLErrorDomain, NSURLErrorUnsupportedURL, text);
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return makeError(NSURLErrorDomain, -1100, text);
        default: return makeError(NSURLErrorDomain, NSURLErrorUnknown, text);
        }
    }
    if (e->domain == WEBKIT_POLICY_ERROR) return makeError(WebKitErrorDomain, e->code, text);
    if (e->domain == G_IO_ERROR) {
        switch (e->code) {
        case G_IO_ERROR_CANCELLED: return makeError(NSURLErrorDomain, NSURLErrorCancelled, text);
        case G_IO_ERROR_CONNECTION_REFUSED: return makeError(NSURLErrorDomain, NSURLErrorCannotConnectToHost, text);
        case G_IO_ERROR_TIMED_OUT: return makeError(NSURLErrorDomain, NSURLErrorTimedOut, text);
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_HOST_UNREACHABLE: return makeError(NSURLErrorDomain, -1009, text);
        default: return makeError(NSURLErrorDomain, NSURLErrorNetworkConnectionLost, text);
        }
    }
    if (e->domain == G_RESOLVER_ERROR) return makeError(NSURLErrorDomain, NSURLErrorCannotFindHost, text);
    return makeError(NSURLErrorDomain, NSURLErrorUnknown, text);
}

struct Evaluation {
    bool done = false;
    std::string answer;
};

// Cookie exchanges with the engine are waited for at most this long.
constexpr double kCookieTimeout = 2.0;

// Turns the engine's context until the flag is set or the bound passes;
// answers whether it was set.
bool iterateUntil(const bool& done, double bound) {
    bool timedOut = false;
    guint timer = g_timeout_add(static_cast<guint>(bound * 1000),
                                [](gpointer flag) -> gboolean {
                                    *static_cast<bool*>(flag) = true;
                                    return G_SOURCE_REMOVE;
                                },
                                &timedOut);
    GMainContext* ctx = g_main_context_default();
    while (!done && !timedOut) g_main_context_iteration(ctx, TRUE);
    if (!timedOut) g_source_remove(timer);
    return done;
}

// One asynchronous cookie call; kept alive by its callback when its waiter gave up.
struct CookieCall {
    bool done = false;
    GList* cookies = nullptr;
    ~CookieCall() { g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free)); }
};

void cookiesGot(GObject* source, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<std::shared_ptr<CookieCall>*>(data);
    (*holder)->cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    (*holder)->done = true;
    delete holder;
}

void cookieAdded(GObject* source, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<std::shared_ptr<CookieCall>*>(data);
    webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    (*holder)->done = true;
    delete holder;
}

void cookieDeleted(GObject* source, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<std::shared_ptr<CookieCall>*>(data);
    webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    (*holder)->done = true;
    delete holder;
}

bool isHTTP(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// "scheme://host:port" of a web address, the scheme's port filled in; "" for
// any other address.
std::string webOrigin(const std::string& url) {
    if (!isHTTP(url)) return "";
    GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return "";
    std::string scheme = g_uri_get_scheme(parsed) ? g_uri_get_scheme(parsed) : "";
    std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    int port = g_uri_get_port(parsed);
    g_uri_unref(parsed);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host.empty()) return "";
    if (port < 0) port = scheme == "https" ? 443 : 80;
    return scheme + "://" + host + ":" + std::to_string(port);
}

// Every frame inside a page tells, from a script world of its own that the
// page's scripts cannot reach, which document it holds and when that goes;
// the main frame tells the links its own document follows (a frame of
// another host cannot click in it). The engine's questions about addresses
// that are not the web's name no asker: a page without frames, or a link
// the main document followed, is what tells it.
constexpr const char* kFrameWorld = "bird-frames";
constexpr const char* kFrameHandler = "birdFrame";
constexpr const char* kFrameScript =
    "(function () {"
    "  var h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.birdFrame;"
    "  if (!h) return;"
    "  var say = function (message) { try { h.postMessage(message); } catch (e) {} };"
    "  if (window === window.top) {"
    "    window.addEventListener('click', function (e) {"
    "      if (e.defaultPrevented) return;"
    "      for (var n = e.target; n; n = n.parentNode) {"
    "        if ((n.localName === 'a' || n.localName === 'area') && typeof n.href === 'string' && n.href) {"
    "          say({state: 'tap', url: n.href});"
    "          return;"
    "        }"
    "      }"
    "    });"
    "    return;"
    "  }"
    "  var id = String(Math.random()).slice(2) + '.' + Date.now();"
    "  var tell = function (state) { say({id: id, url: String(location.href), state: state}); };"
    "  tell('here');"
    "  window.addEventListener('pageshow', function (e) { if (e.persisted) tell('here'); });"
    "  window.addEventListener('pagehide', function () { tell('gone'); });"
    "})();";


std::string bareDomain(const std::string& d) { return !d.empty() && d[0] == '.' ? d.substr(1) : d; }

SoupCookie* toSoup(const NSHTTPCookie* c) {
    SoupCookie* sc = soup_cookie_new(c->name().c_str(), c->value().c_str(), c->domain().c_str(), c->path().c_str(), -1);
    if (c->expiresDate() > 0) {
        GDateTime* t = g_date_time_new_from_unix_utc(static_cast<gint64>(c->expiresDate()));
        soup_cookie_set_expires(sc, t);
        g_date_time_unref(t);
    }
    soup_cookie_set_secure(sc, c->isSecure());
    soup_cookie_set_http_only(sc, c->isHTTPOnly());
    return sc;
}

// The engine's cookie as the platform's, through the header it stands for;
// a host-only cookie stays host-only.
NSHTTPCookie* fromSoup(SoupCookie* sc, const std::string& host) {
    std::string header = std::string(soup_cookie_get_name(sc)) + "=" + soup_cookie_get_value(sc);
    const char* domain = soup_cookie_get_domain(sc);
    if (domain && domain[0] == '.') header += std::string("; Domain=") + domain;
    header += std::string("; Path=") + (soup_cookie_get_path(sc) ? soup_cookie_get_path(sc) : "/");
    if (GDateTime* expires = soup_cookie_get_expires(sc)) {
        long left = static_cast<long>(g_date_time_to_unix(expires) - static_cast<gint64>(NSClock::now()));
        header += "; Max-Age=" + std::to_string(std::max(0L, left));
    }
    if (soup_cookie_get_secure(sc)) header += "; Secure";
    if (soup_cookie_get_http_only(sc)) header += "; HttpOnly";
    return NSHTTPCookie::cookieFromSetCookieValue(header, host, soup_cookie_get_path(sc) ? soup_cookie_get_path(sc) : "/");
}

// The platform's store is the only store: before a load the engine's cookies
// for the URL become the store's (deletions passed on, the store's added).
void cookiesToEngine(const std::string& url) {
    WebKitCookieManager* manager = webkit_web_context_get_cookie_manager(shared().context);
    NSURL* nsurl = NSURL::URLWithString(url);
    if (!manager || !nsurl) return;
    NSArray* ours = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(nsurl);
    auto get = std::make_shared<CookieCall>();
    webkit_cookie_manager_get_cookies(manager, url.c_str(), nullptr, &cookiesGot, new std::shared_ptr<CookieCall>(get));
    if (!iterateUntil(get->done, kCookieTimeout)) {
        NSLog("UIWebView: the engine did not answer for its cookies");
        return;
    }
    for (GList* l = get->cookies; l; l = l->next) {
        auto* sc = static_cast<SoupCookie*>(l->data);
        bool kept = false;
        for (unsigned i = 0; ours && i < ours->count() && !kept; ++i) {
            auto* c = static_cast<NSHTTPCookie*>(ours->objectAtIndex(i));
            kept = c->name() == soup_cookie_get_name(sc) && bareDomain(c->domain()) == bareDomain(soup_cookie_get_domain(sc)) &&
                   c->path() == soup_cookie_get_path(sc);
        }
        if (kept) continue;
        auto del = std::make_shared<CookieCall>();
        webkit_cookie_manager_delete_cookie(manager, sc, nullptr, &cookieDeleted, new std::shared_ptr<CookieCall>(del));
        iterateUntil(del->done, kCookieTimeout);
    }
    for (unsigned i = 0; ours && i < ours->count(); ++i) {
        SoupCookie* sc = toSoup(static_cast<NSHTTPCookie*>(ours->objectAtIndex(i)));
        auto add = std::make_shared<CookieCall>();
        webkit_cookie_manager_add_cookie(manager, sc, nullptr, &cookieAdded, new std::shared_ptr<CookieCall>(add));
        soup_cookie_free(sc);
        if (!iterateUntil(add->done, kCookieTimeout)) NSLog("UIWebView: a cookie did not reach the engine");
    }
}

}  // namespace

// A page's alert() or confirm() shown as an alert and answered by it.
struct PageDialog : UIAlertViewDelegate {
    WebKitScriptDialog* dialog = nullptr;
    Ref<UIAlertView> alert;
    bool confirm = false;
    std::function<void()> ended;

    void alertViewClickedButtonAtIndex(UIAlertView* view, int index) override {
        if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, index != view->cancelButtonIndex());
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView*, int) override { close(); }
    void close() {
        if (!dialog) return;
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
        dialog = nullptr;
        if (ended) ended();
    }
};

// A navigation question waiting for the delegate; one never answered (the
// view went first) is refused when let go.
struct PendingDecision {
    explicit PendingDecision(WebKitPolicyDecision* d) : decision(WEBKIT_POLICY_DECISION(g_object_ref(d))) {}
    ~PendingDecision() {
        if (!answered) webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
    PendingDecision(const PendingDecision&) = delete;
    PendingDecision& operator=(const PendingDecision&) = delete;
    WebKitPolicyDecision* decision;
    bool answered = false;
};

struct UIWebView::Engine {
    // What the engine's frames are handed to. The web engine may keep the view,
    // and with it the exportable, after ours is gone (its close is asynchronous),
    // and still send a frame: the target outlives the engine, goes with the
    // exportable, and a frame for an engine gone is only given back.
    struct ExportTarget {
        Engine* engine = nullptr;
        wpe_view_backend_exportable_fdo* exportable = nullptr;
    };

    UIWebView* owner = nullptr;
    wpe_view_backend_exportable_fdo* exportable = nullptr;
    ExportTarget* target = nullptr;  // cleared when the engine goes
    WebKitWebView* view = nullptr;
    std::shared_ptr<PageDialog> dialog;  // the one shown now
    uint64_t frames = 0;
    std::vector<uint8_t> spare;  // the next frame's pixels, handed back by the layer
    uint64_t generation = 0;  // tells a later engine at the same address from this one
    bool failed = false;      // the current load reported a failure
    std::string refused;      // a navigation the delegate refused
    WebKitUserContentManager* content = nullptr;  // the frames' script and their messages
    std::string committed;    // the main document's address, in the engine's order
    std::string asked;        // the address the application last asked to load, until asked about
    std::map<std::string, std::string> inner;  // frames inside the page: their document's address
    std::deque<std::string> taps;  // links the main document followed, not yet asked about
    int width = 0, height = 0;
    float scale = 0;

    Engine() {
        static uint64_t made = 0;
        generation = ++made;
        engines().push_back(this);
    }
    ~Engine() { std::erase(engines(), this); }

    static void exportShm(void* data, wpe_fdo_shm_exported_buffer* buffer) {
        auto* target = static_cast<ExportTarget*>(data);
        Engine* self = target->engine;
        wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
        if (self && shm) {
            wl_shm_buffer_begin_access(shm);
            const int w = wl_shm_buffer_get_width(shm), h = wl_shm_buffer_get_height(shm);
            const int stride = wl_shm_buffer_get_stride(shm);
            const bool opaqueFormat = wl_shm_buffer_get_format(shm) == WL_SHM_FORMAT_XRGB8888;
            const auto* src = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
            // Filled in one pass into the buffer the layer handed back last
            // time: no allocation, no clearing, no second pass for opacity.
            std::vector<uint8_t>& rgba = self->spare;
            rgba.resize(static_cast<size_t>(w) * h * 4);
            uint8_t alphas = 255;
            // Memory order B, G, R, A (premultiplied) to the layer's R, G, B, A.
            for (int y = 0; y < h; ++y) {
                const uint8_t* s = src + static_cast<size_t>(y) * stride;
                uint8_t* d = rgba.data() + static_cast<size_t>(y) * w * 4;
                if (opaqueFormat) {
                    for (int x = 0; x < w; ++x, s += 4, d += 4) {
                        d[0] = s[2];
                        d[1] = s[1];
                        d[2] = s[0];
                        d[3] = 255;
                    }
                } else {
                    for (int x = 0; x < w; ++x, s += 4, d += 4) {
                        d[0] = s[2];
                        d[1] = s[1];
                        d[2] = s[0];
                        d[3] = s[3];
                        alphas &= s[3];
                    }
                }
            }
            wl_shm_buffer_end_access(shm);
            if (self->owner && self->owner->layer()) self->owner->layer()->exchangeContents(rgba, w, h, alphas == 255);
            ++self->frames;
        }
        // Released at once, whatever the nesting: the engine draws the next frame into it.
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(target->exportable, buffer);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(target->exportable);
    }

    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        auto* self = static_cast<Engine*>(data);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* req = webkit_navigation_action_get_request(action);
        std::string uri = webkit_uri_request_get_uri(req) ? webkit_uri_request_get_uri(req) : "";
        const char* method = webkit_uri_request_get_http_method(req);
        UIWebViewNavigation navigation = self->whoAsks(action, req, uri);
        auto held = std::make_shared<PendingDecision>(decision);
        self->owner->post([self, held, uri, navigation, m = std::string(method ? method : "GET")] {
            WebKitPolicyDecision* decision = held->decision;
            held->answered = true;
            Ref<NSMutableURLRequest> request(NSMutableURLRequest::requestWithURL(uri));
            request->setHTTPMethod(m);
            bool go = true;
            if (self->owner->delegate_) {
                UIWebView* owner = self->owner;
                owner->askedRequest_ = request.get();
                owner->askedNavigation_ = navigation;
                go = owner->delegate_->webViewShouldStartLoadWithRequest(owner, request.get(), navigation.type);
                owner->askedRequest_ = nullptr;
            }
            if (go) {
                webkit_policy_decision_use(decision);
            } else {
                self->refused = uri;
                webkit_policy_decision_ignore(decision);
            }
        });
        return TRUE;
    }

    // Told at the question, in the engine's order: the frames and the main
    // document are those of that moment, whatever is delivered before the
    // delegate hears of it.
    UIWebViewNavigation whoAsks(WebKitNavigationAction* action, WebKitURIRequest* req, const std::string& uri) {
        UIWebViewNavigation navigation;
        navigation.type = static_cast<UIWebViewNavigationType>(webkit_navigation_action_get_navigation_type(action));
        navigation.redirect = webkit_navigation_action_is_redirect(action);
        SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(req);
        const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
        const std::string asker = referer ? referer : "";
        if (asker.empty() && !navigation.redirect && !asked.empty() && uri == asked) {
            // The application's own load.
            asked.clear();
            navigation.mainFrame = true;
            return navigation;
        }
        if (!navigation.redirect) {
            auto tap = std::find(taps.begin(), taps.end(), uri);
            if (tap != taps.end()) {
                // A link of the main document.
                taps.erase(tap);
                navigation.mainFrame = true;
                navigation.documentURL = asker.empty() ? committed : asker;
                return navigation;
            }
        }
        if (!asker.empty()) {
            // The asking document names itself (its origin at least); the main
            // frame asks when the main document is of that origin and no
            // frame inside the page is.
            const std::string origin = webOrigin(asker);
            bool shared = false;
            for (const auto& [id, address] : inner) shared = shared || webOrigin(address) == origin;
            navigation.documentURL = asker;
            navigation.mainFrame = !origin.empty() && origin == webOrigin(committed) && !shared;
            return navigation;
        }
        // Nothing names the asker: only a page without frames can tell it.
        navigation.mainFrame = inner.empty();
        if (navigation.mainFrame) navigation.documentURL = committed;
        return navigation;
    }

    static void frameMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        auto* self = static_cast<Engine*>(data);
        JSCValue* message = result ? webkit_javascript_result_get_js_value(result) : nullptr;
        if (!message || !jsc_value_is_object(message)) return;
        auto field = [message](const char* name) {
            std::string text;
            JSCValue* v = jsc_value_object_get_property(message, name);
            if (v && jsc_value_is_string(v)) {
                char* s = jsc_value_to_string(v);
                if (s) text = s;
                g_free(s);
            }
            if (v) g_object_unref(v);
            return text;
        };
        const std::string state = field("state");
        if (state == "tap") {
            // Kept for the question it leads to; a few at most.
            self->taps.push_back(field("url"));
            if (self->taps.size() > 8) self->taps.pop_front();
            return;
        }
        const std::string id = field("id");
        if (id.empty()) return;
        if (state == "gone")
            self->inner.erase(id);
        else
            self->inner[id] = field("url");
    }

    static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<Engine*>(data);
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->failed = false;
            self->owner->post([self] {
                if (self->owner->delegate_) self->owner->delegate_->webViewDidStartLoad(self->owner);
            });
            break;
        case WEBKIT_LOAD_COMMITTED: {
            std::string uri = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
            // A new main document: its frames are yet to come.
            self->committed = uri;
            self->inner.clear();
            self->taps.clear();
            WebKitWebResource* main = webkit_web_view_get_main_resource(view);
            WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
            const int status = response && isHTTP(uri) ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
            self->owner->post([self, uri, status] {
                self->owner->request_ = NSURLRequest::requestWithURL(uri);
                self->owner->httpStatus_ = status;
            });
            break;
        }
        case WEBKIT_LOAD_FINISHED: {
            if (self->failed) break;
            std::string uri = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
            if (!isHTTP(uri)) {
                self->owner->post([self] { self->owner->finishLoad(); });
                break;
            }
            // The page's cookies go to the platform's store before the delegate hears of the load.
            auto* context = new CookieRead{self, uri, self->generation};
            webkit_cookie_manager_get_cookies(webkit_web_context_get_cookie_manager(shared().context), uri.c_str(),
                                              nullptr, &Engine::cookiesRead, context);
            break;
        }
        default: break;
        }
    }

    struct CookieRead {
        Engine* engine;
        std::string uri;
        uint64_t generation;
    };

    static void cookiesRead(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<CookieRead> read(static_cast<CookieRead*>(data));
        GList* cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
        Engine* self = liveEngine(read->engine, read->generation);
        if (self) {
            GUri* parsed = g_uri_parse(read->uri.c_str(), G_URI_FLAGS_NONE, nullptr);
            std::string host = parsed && g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
            if (parsed) g_uri_unref(parsed);
            NSHTTPCookieStorage* store = NSHTTPCookieStorage::sharedHTTPCookieStorage();
            for (GList* l = cookies; l; l = l->next)
                if (NSHTTPCookie* c = fromSoup(static_cast<SoupCookie*>(l->data), host)) store->setCookie(c);
            self->owner->post([self] { self->owner->finishLoad(); });
        }
        g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    }

    // The engine a callback was started for, when it still lives.
    static Engine* liveEngine(Engine* e, uint64_t generation) {
        for (Engine* live : engines())
            if (live == e && live->generation == generation) return live;
        return nullptr;
    }
    static std::vector<Engine*>& engines() {
        static std::vector<Engine*> all;
        return all;
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<Engine*>(data);
        self->failed = true;
        // A navigation the delegate refused loads nothing and reports nothing.
        if (error && error->domain == WEBKIT_POLICY_ERROR &&
            error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE && uri && self->refused == uri)
            return TRUE;
        Ref<NSError> e(translateError(error));
        self->owner->post([self, e] { self->owner->failLoad(e.get()); });
        return TRUE;  // no error page
    }

    static gboolean scriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
        auto* self = static_cast<Engine*>(data);
        const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
        if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
            return TRUE;
        }
        // One dialog at a time; one that comes while another is up, and a
        // prompt (no text field here), are answered "cancel" at once.
        bool oneUp = false;
        for (Engine* e : engines()) oneUp = oneUp || e->dialog;
        if (oneUp || (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)) {
            if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
            return TRUE;
        }
        auto page = std::make_shared<PageDialog>();
        page->dialog = webkit_script_dialog_ref(dialog);
        page->confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
        const char* message = webkit_script_dialog_get_message(dialog);
        page->alert = UIAlertView::alertWithTitle("", message ? message : "", page.get(),
                                                  page->confirm ? "Cancel" : "OK",
                                                  page->confirm ? std::vector<std::string>{"OK"} : std::vector<std::string>{});
        // Dropped on the next turn: the alert is still calling it when it ends.
        page->ended = [self] { NSRunLoop::mainRunLoop()->perform([d = std::move(self->dialog)] {}); };
        self->dialog = page;
        page->alert->show();
        return TRUE;
    }

    void closeDialog() {
        if (!dialog) return;
        std::shared_ptr<PageDialog> d = std::move(dialog);
        d->ended = nullptr;
        d->alert->setDelegate(nullptr);
        d->alert->dismissWithClickedButtonIndex(d->alert->cancelButtonIndex(), false);
        d->close();
    }

    static void processTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
        auto* self = static_cast<Engine*>(data);
        self->failed = true;
        NSLog("UIWebView: the web process ended");
        self->closeDialog();
        Ref<NSError> e(makeError(WebKitErrorDomain, 1, "web process ended"));
        self->owner->post([self, e] { self->owner->failLoad(e.get()); });
    }

    static void evaluated(GObject* source, GAsyncResult* result, gpointer data) {
        auto* holder = static_cast<std::shared_ptr<Evaluation>*>(data);
        GError* error = nullptr;
        WebKitJavascriptResult* js = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::string answer;
        if (js) {
            JSCValue* v = webkit_javascript_result_get_js_value(js);
            if (v && !jsc_value_is_undefined(v) && !jsc_value_is_null(v)) {
                char* s = jsc_value_to_string(v);
                if (s) answer = s;
                g_free(s);
            }
            webkit_javascript_result_unref(js);
        }
        if (error) g_error_free(error);
        (*holder)->answer = answer;
        (*holder)->done = true;
        delete holder;
    }
};

UIWebView::UIWebView() = default;

bool UIWebView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    hook_ = NSRunLoop::mainRunLoop()->addTurnHook([this] {
        bool any = !held_.empty();
        deliverHeld();
        return any;
    });
    if (!startEngine()) return true;
    engine_ = std::make_unique<Engine>();
    engine_->owner = this;
    static const wpe_view_backend_exportable_fdo_client client = {
        nullptr, nullptr, &Engine::exportShm, nullptr, nullptr,
    };
    engine_->width = std::max(1, static_cast<int>(std::lround(frame.size.width)));
    engine_->height = std::max(1, static_cast<int>(std::lround(frame.size.height)));
    auto* target = new Engine::ExportTarget{engine_.get(), nullptr};
    engine_->exportable =
        wpe_view_backend_exportable_fdo_create(&client, target, engine_->width, engine_->height);
    if (!engine_->exportable) {
        delete target;
        engine_.reset();
        return true;
    }
    target->exportable = engine_->exportable;
    engine_->target = target;
    wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(engine_->exportable);
    // The exportable and its target belong to the engine's backend object and go with it.
    WebKitWebViewBackend* viewBackend = webkit_web_view_backend_new(
        backend,
        [](gpointer data) {
            auto* gone = static_cast<Engine::ExportTarget*>(data);
            wpe_view_backend_exportable_fdo_destroy(gone->exportable);
            delete gone;
        },
        target);
    Shared& s = shared();
    engine_->content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_in_world(engine_->content, kFrameHandler, kFrameWorld);
    WebKitUserScript* frameScript =
        webkit_user_script_new_for_world(kFrameScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kFrameWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(engine_->content, frameScript);
    webkit_user_script_unref(frameScript);
    g_signal_connect(engine_->content, (std::string("script-message-received::") + kFrameHandler).c_str(),
                     G_CALLBACK(&Engine::frameMessage), engine_.get());
    engine_->view = s.first ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "related-view",
                                                           s.first, "user-content-manager", engine_->content, nullptr))
                            : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "web-context",
                                                           s.context, "user-content-manager", engine_->content, nullptr));
    if (!s.first) {
        s.first = engine_->view;
        g_object_add_weak_pointer(G_OBJECT(s.first), reinterpret_cast<gpointer*>(&s.first));
    }
    wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                                     wpe_view_activity_state_in_window);
    g_signal_connect(engine_->view, "decide-policy", G_CALLBACK(&Engine::decidePolicy), engine_.get());
    g_signal_connect(engine_->view, "load-changed", G_CALLBACK(&Engine::loadChanged), engine_.get());
    g_signal_connect(engine_->view, "load-failed", G_CALLBACK(&Engine::loadFailed), engine_.get());
    g_signal_connect(engine_->view, "script-dialog", G_CALLBACK(&Engine::scriptDialog), engine_.get());
    g_signal_connect(engine_->view, "web-process-terminated", G_CALLBACK(&Engine::processTerminated), engine_.get());
    applySize();
    return true;
}

UIWebView::~UIWebView() {
    *alive_ = nullptr;
    NSRunLoop::mainRunLoop()->removeTurnHook(hook_);
    // Cleared before the view is let go: letting it go may free the target.
    if (engine_ && engine_->target) engine_->target->engine = nullptr;
    if (engine_ && engine_->view) {
        g_signal_handlers_disconnect_by_data(engine_->view, engine_.get());
        engine_->closeDialog();
        held_.clear();  // questions never answered are refused now, while the view lives
        webkit_web_view_try_close(engine_->view);
        g_object_unref(engine_->view);
    }
    if (engine_ && engine_->content) {
        g_signal_handlers_disconnect_by_data(engine_->content, engine_.get());
        g_object_unref(engine_->content);
    }
}

bool UIWebView::engineAvailable() { return startEngine(); }

uint64_t UIWebView::framesReceived() const { return engine_ ? engine_->frames : 0; }

void UIWebView::post(std::function<void()> event) { held_.push_back(std::move(event)); }

// Delivered in order, never from inside the engine's dispatch nor while a
// synchronous evaluation waits.
void UIWebView::deliverHeld() {
    if (delivering_ || evaluating_ > 0) return;
    delivering_ = true;
    Ref<UIWebView> keep(this);
    while (!held_.empty() && evaluating_ == 0) {
        auto event = std::move(held_.front());
        held_.pop_front();
        event();
    }
    delivering_ = false;
}

void UIWebView::finishLoad() {
    if (delegate_) delegate_->webViewDidFinishLoad(this);
}

void UIWebView::failLoad(NSError* error) {
    if (delegate_) delegate_->webViewDidFailLoadWithError(this, error);
}

void UIWebView::loadRequest(NSURLRequest* request) {
    if (!request) return;
    if (!engine_) {
        Ref<NSError> e(makeError(WebKitErrorDomain, 0, "web engine unavailable"));
        post([this, e] { failLoad(e.get()); });
        return;
    }
    if (isHTTP(request->URL())) cookiesToEngine(request->URL());
    WebKitURIRequest* req = webkit_uri_request_new(request->URL().c_str());
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(req))
        for (auto& [name, value] : request->allHTTPHeaderFields())
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
    engine_->asked = request->URL();
    webkit_web_view_load_request(engine_->view, req);
    g_object_unref(req);
}

void UIWebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    if (!engine_) {
        Ref<NSError> e(makeError(WebKitErrorDomain, 0, "web engine unavailable"));
        post([this, e] { failLoad(e.get()); });
        return;
    }
    engine_->asked = baseURL.empty() ? "about:blank" : baseURL;
    webkit_web_view_load_html(engine_->view, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void UIWebView::stopLoading() {
    if (engine_) webkit_web_view_stop_loading(engine_->view);
}

void UIWebView::reload() {
    if (!engine_) return;
    engine_->asked = engine_->committed;
    webkit_web_view_reload(engine_->view);
}

double UIWebView::scriptAnswerWait() { return g_scriptAnswerWait; }
void UIWebView::setScriptAnswerWait(double seconds) { g_scriptAnswerWait = seconds > 0 ? seconds : 2.0; }

bool UIWebView::isLoading() const { return engine_ && webkit_web_view_is_loading(engine_->view); }

NSURLRequest* UIWebView::request() const { return request_.get(); }

UIWebViewNavigation UIWebView::navigationOf(const NSURLRequest* request) const {
    if (request && request == askedRequest_.get()) return askedNavigation_;
    UIWebViewNavigation shown;
    shown.documentURL = request_ ? request_->URL() : std::string();
    return shown;
}

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    if (!engine_) return "";
    auto evaluation = std::make_shared<Evaluation>();
    GCancellable* cancel = g_cancellable_new();
    webkit_web_view_run_javascript(engine_->view, script.c_str(), cancel, &Engine::evaluated,
                                   new std::shared_ptr<Evaluation>(evaluation));
    ++evaluating_;
    bool timedOut = false;
    guint timer = g_timeout_add(static_cast<guint>(UIWebView::scriptAnswerWait() * 1000),
                                [](gpointer flag) -> gboolean {
                                    *static_cast<bool*>(flag) = true;
                                    return G_SOURCE_REMOVE;
                                },
                                &timedOut);
    // The game's frames go on while the page thinks: the wait wakes at
    // every refresh and lets the display links fire (only them: nothing
    // else of the run loop runs inside this call).
    guint refresh = g_timeout_add(static_cast<guint>(CADisplayLink::kRefreshPeriod * 1000), [](gpointer) -> gboolean {
        return G_SOURCE_CONTINUE;
    }, nullptr);
    GMainContext* ctx = g_main_context_default();
    while (!evaluation->done && !timedOut) {
        g_main_context_iteration(ctx, TRUE);
        if (!evaluation->done && !timedOut) CADisplayLink::refreshIfDue();
    }
    g_source_remove(refresh);
    if (!timedOut) g_source_remove(timer);
    --evaluating_;
    if (!evaluation->done) {
        NSLog("UIWebView: no answer to a script within %g seconds", UIWebView::scriptAnswerWait());
        g_cancellable_cancel(cancel);
    }
    g_object_unref(cancel);
    return evaluation->done ? evaluation->answer : std::string();
}

void UIWebView::setOpaque(bool opaque) {
    opaque_ = opaque;
    layer()->setOpaque(opaque);
    if (!engine_) return;
    // A page that leaves its background unset shows what lies behind.
    WebKitColor color = {1, 1, 1, opaque ? 1.0 : 0.0};
    webkit_web_view_set_background_color(engine_->view, &color);
}

void UIWebView::terminateWebProcessForTesting() {
    if (engine_) webkit_web_view_terminate_web_process(engine_->view);
}

// type: 0 motion, 1 press, 2 release, 3 motion with the button held.
void UIWebView::pointer(UITouchSet* touches, int type) {
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    if (!engine_ || !touch) return;
    wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(engine_->exportable);
    const CGPoint p = touch->locationInView(this);
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    const auto time = static_cast<uint32_t>(touch->timestamp() * 1000);
    wpe_input_pointer_event motion = {wpe_input_pointer_event_type_motion, time, x, y, 0, 0,
                                      type == 3 || type == 2 ? static_cast<uint32_t>(wpe_input_pointer_modifier_button1) : 0u};
    wpe_view_backend_dispatch_pointer_event(backend, &motion);
    if (type == 1 || type == 2) {
        wpe_input_pointer_event button = {wpe_input_pointer_event_type_button, time, x, y, 1, type == 1 ? 1u : 0u,
                                          type == 1 ? static_cast<uint32_t>(wpe_input_pointer_modifier_button1) : 0u};
        wpe_view_backend_dispatch_pointer_event(backend, &button);
    }
}

void UIWebView::touchesBegan(UITouchSet* touches, UIEvent*) { pointer(touches, 1); }
void UIWebView::touchesMoved(UITouchSet* touches, UIEvent*) { pointer(touches, 3); }
void UIWebView::touchesEnded(UITouchSet* touches, UIEvent*) {
    pointer(touches, 2);
    if (!engine_) return;
    becomeFirstResponder();
    // The page handles the click in its own process a little later: ask at
    // once and again after it has surely landed; the last answer holds.
    askWhetherAFieldHasTheFocus();
    for (guint ms : {150u, 500u}) {
        g_timeout_add(ms,
                      [](gpointer data) -> gboolean {
                          std::unique_ptr<std::weak_ptr<UIWebView*>> holder(static_cast<std::weak_ptr<UIWebView*>*>(data));
                          std::shared_ptr<UIWebView*> alive = holder->lock();
                          if (alive && *alive && (*alive)->engine_) (*alive)->askWhetherAFieldHasTheFocus();
                          return G_SOURCE_REMOVE;
                      },
                      new std::weak_ptr<UIWebView*>(alive_));
    }
}

// Asked without waiting: the answer is held and delivered like the
// delegate's callbacks, never from inside another wait.
void UIWebView::askWhetherAFieldHasTheFocus() {
    static const char* const kScript =
        "(function(){var e=document.activeElement;if(!e)return false;if(e.isContentEditable)return true;"
        "var t=e.tagName;if(t==='TEXTAREA')return !e.readOnly&&!e.disabled;"
        "if(t!=='INPUT')return false;"
        "return !e.readOnly&&!e.disabled&&!/^(button|checkbox|color|file|hidden|image|radio|range|reset|submit)$/i"
        ".test(e.type);})()";
    auto* weak = new std::weak_ptr<UIWebView*>(alive_);
    webkit_web_view_run_javascript(
        engine_->view, kScript, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::weak_ptr<UIWebView*>> holder(static_cast<std::weak_ptr<UIWebView*>*>(data));
            GError* error = nullptr;
            WebKitJavascriptResult* js = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            bool field = false;
            if (js) {
                JSCValue* v = webkit_javascript_result_get_js_value(js);
                field = v && jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
                webkit_javascript_result_unref(js);
            }
            if (error) g_error_free(error);
            std::shared_ptr<UIWebView*> alive = holder->lock();
            if (!alive || !*alive) return;
            UIWebView* view = *alive;
            view->post([view, field] {
                view->fieldFocused_ = field && view->isFirstResponder();
                UIKeyboard::update();
            });
        },
        weak);
}

bool UIWebView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!UIView::resignFirstResponder()) return false;
    fieldFocused_ = false;
    UIKeyboard::update();
    return true;
}

bool UIWebView::wheelTurned(float dxNotches, float dyNotches, CGPoint at) {
    if (!engine_) return false;
    wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(engine_->exportable);
    const auto time = static_cast<uint32_t>(NSClock::monotonic() * 1000);
    // One notch is 40 points, as for the scroll views; the engine's axes run
    // the other way (positive: towards the page's start).
    wpe_input_axis_2d_event event = {};
    event.base.type = static_cast<wpe_input_axis_event_type>(wpe_input_axis_event_type_mask_2d |
                                                             wpe_input_axis_event_type_motion_smooth);
    event.base.time = time;
    event.base.x = static_cast<int>(std::lround(at.x));
    event.base.y = static_cast<int>(std::lround(at.y));
    event.x_axis = -static_cast<double>(dxNotches) * 40.0;
    event.y_axis = -static_cast<double>(dyNotches) * 40.0;
    wpe_view_backend_dispatch_axis_event(backend, &event.base);
    return true;
}

UIImage* UIWebView::snapshot() const {
    const CALayer* l = layer();
    if (!l || l->contents().empty()) return nullptr;
    CGImageRef image = CGImageCreateWithRGBA(static_cast<size_t>(l->contentsWidth()),
                                             static_cast<size_t>(l->contentsHeight()), l->contents().data(),
                                             kCGImageAlphaPremultipliedLast, CGColorSpace::deviceRGB());
    if (!image) return nullptr;
    UIImage* shot = UIImage::imageWithCGImage(image, l->contentsScale() > 0 ? l->contentsScale() : 1.0f);
    CGImageRelease(image);
    return shot;
}
void UIWebView::touchesCancelled(UITouchSet* touches, UIEvent*) { pointer(touches, 2); }

void UIWebView::key(uint32_t keysym) {
    if (!engine_) return;
    wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(engine_->exportable);
    const auto time = static_cast<uint32_t>(NSClock::monotonic() * 1000);
    wpe_input_keyboard_event press = {time, keysym, 0, true, 0};
    wpe_view_backend_dispatch_keyboard_event(backend, &press);
    wpe_input_keyboard_event release = {time, keysym, 0, false, 0};
    wpe_view_backend_dispatch_keyboard_event(backend, &release);
}

void UIWebView::deleteBackward() { key(0xff08); }  // BackSpace

void UIWebView::insertReturn() { key(0xff0d); }  // Return

void UIWebView::insertText(std::string_view text) {
    if (!engine_) return;
    // UTF-8 to code points; a broken sequence is skipped a byte at a time.
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size()) {
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : c & (0x7f >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            ok = ok && (b >> 6) == 2;
            cp = (cp << 6) | (b & 0x3f);
        }
        i += ok ? len : 1;
        if (!ok) continue;
        key(cp == '\n' ? 0xff0d : wpe_unicode_to_key_code(cp));  // Return for a newline
    }
}

void UIWebView::layoutSubviews() {
    UIView::layoutSubviews();
    applySize();
}

void UIWebView::setContentScaleFactor(float scale) {
    UIView::setContentScaleFactor(scale);
    applySize();
}

void UIWebView::applySize() {
    if (!engine_) return;
    const int w = std::max(1, static_cast<int>(std::lround(bounds().size.width)));
    const int h = std::max(1, static_cast<int>(std::lround(bounds().size.height)));
    const float s = contentScaleFactor() > 0 ? contentScaleFactor() : 1.0f;
    wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(engine_->exportable);
    if (w != engine_->width || h != engine_->height) {
        engine_->width = w;
        engine_->height = h;
        wpe_view_backend_dispatch_set_size(backend, w, h);
    }
    if (s != engine_->scale) {
        engine_->scale = s;
        wpe_view_backend_dispatch_set_device_scale_factor(backend, s);
    }
}
