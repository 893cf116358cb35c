// The web view beside a minimal program that drives the engine alone, the
// same page at the same size in the same run:
// - start-up: a new view loads the page, to the first frame that shows it
//   (for the web view: composited by the view layer into GL and read back;
//   for the bare engine: in its exported buffer);
// - script change: a script changes the page's colour, to the first frame
//   that shows the change (the web view's script is its synchronous
//   evaluation).
// Both wait as a frame loop does: blocked until the engine's next event (the
// bare program in GLib's own loop, the web view in the main run loop), and
// the web view's frame is composited whenever its layer got a new one.
// Rounds interleave the two (the order turns every round) so that the load
// of the machine falls on both alike; medians, quartiles and the ratio of
// the medians are printed, and the ratio's spread over blocks of rounds.
//
//   ./build/rel/bench/bench_webview [--startups 12] [--changes 400]
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>
#include <wpe/wpe.h>
#include <wayland-server.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSRunLoop.h"
#include "GLTestContext.h"
#include "Network/NSURLRequest.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"
#include "WebKit/UIWebView.h"

namespace {

constexpr int kW = 360, kH = 240;
constexpr int kProbeX = 300, kProbeY = 200;  // in the page's background, away from its block and link
constexpr double kBound = 30;

std::string pageURL() { return std::string("file://") + BIRD_SOURCE_DIR + "/tests/fixtures/web/page.html"; }

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string colourScript(int g) {
    return "document.documentElement.style.background = document.body.style.background = 'rgb(0," +
           std::to_string(g) + ",0)'";
}

// ---- the bare engine ------------------------------------------------------

struct Bare {
    wpe_view_backend_exportable_fdo* exportable = nullptr;
    WebKitWebView* view = nullptr;
    uint8_t probe[4] = {};  // B, G, R, A of the last frame at the probe

    static void exportShm(void* data, wpe_fdo_shm_exported_buffer* buffer) {
        auto* self = static_cast<Bare*>(data);
        wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
        wl_shm_buffer_begin_access(shm);
        const auto* src = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
        if (wl_shm_buffer_get_width(shm) > kProbeX && wl_shm_buffer_get_height(shm) > kProbeY)
            std::copy_n(src + kProbeY * wl_shm_buffer_get_stride(shm) + kProbeX * 4, 4, self->probe);
        wl_shm_buffer_end_access(shm);
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(self->exportable, buffer);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(self->exportable);
    }

    explicit Bare(WebKitWebContext* context) {
        static const wpe_view_backend_exportable_fdo_client client = {nullptr, nullptr, &exportShm, nullptr, nullptr};
        exportable = wpe_view_backend_exportable_fdo_create(&client, this, kW, kH);
        wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(exportable);
        WebKitWebViewBackend* vb = webkit_web_view_backend_new(
            backend, [](gpointer e) { wpe_view_backend_exportable_fdo_destroy(static_cast<wpe_view_backend_exportable_fdo*>(e)); },
            exportable);
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", vb, "web-context", context, nullptr));
        wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                                         wpe_view_activity_state_in_window);
    }
    ~Bare() {
        webkit_web_view_try_close(view);
        g_object_unref(view);
    }
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
    bool red() const { return probe[2] == 255 && probe[1] == 0 && probe[0] == 0; }
};

WebKitWebContext* bareContext() {
    static WebKitWebContext* context = webkit_web_context_new_ephemeral();
    return context;
}

// GLib's loop, blocked until its next event, until done or the bound.
bool iterateUntil(const std::function<bool()>& done) {
    bool late = false;
    guint bound = g_timeout_add(static_cast<guint>(kBound * 1000), [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
    }, &late);
    while (!done() && !late) g_main_context_iteration(nullptr, TRUE);
    if (!late) g_source_remove(bound);
    return !late;
}

double bareStartUp() {
    auto start = Clock::now();
    Bare bare(bareContext());
    webkit_web_view_load_uri(bare.view, pageURL().c_str());
    if (!iterateUntil([&] { return bare.red(); })) return -1;
    return msSince(start);
}

double bareChange(Bare& bare, int g) {
    auto start = Clock::now();
    webkit_web_view_run_javascript(bare.view, colourScript(g).c_str(), nullptr, nullptr, nullptr);
    if (!iterateUntil([&] { return bare.probe[1] == g && bare.probe[2] == 0; })) return -1;
    return msSince(start);
}

// ---- the web view -----------------------------------------------------------

struct Screen {
    GLTestContext gl{kW, kH};
    UIWindow* window = nullptr;
    UIView* game = nullptr;
    Screen() {
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
        window->retain();
        window->makeVisible();
        game = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, kW, kH)); });
        window->addSubview(game);
    }
    // The composited frame's pixel at the probe (R, G, B).
    void probe(uint8_t* rgba) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        UIViewCompositor::shared().compositeOver(game, kW, kH);
        glReadPixels(kProbeX, kH - 1 - kProbeY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
};

Screen& screen() {
    static Screen s;
    return s;
}

UIWebView* makeView() {
    UIWebView* web = NSMakeAutoreleased<UIWebView>([](UIWebView* v) { return v->initWithFrame(CGRectMake(0, 0, kW, kH)); });
    screen().window->addSubview(web);
    web->loadRequest(NSURLRequest::requestWithURL(pageURL()));
    return web;
}

// The main run loop, each turn blocked until its next event, compositing
// whenever the view's layer got a frame after the one it had at `since`,
// until the probe shows the colour (R, G, B) or the bound.
bool untilComposited(UIWebView* web, const uint8_t want[3], uint64_t since) {
    const auto until = Clock::now() + std::chrono::duration<double>(kBound);
    uint64_t seen = since;
    uint8_t p[4] = {};
    for (;;) {
        // A frame that came while the script's answer was awaited is already in.
        if (web->layer()->contentsVersion() != seen) {
            seen = web->layer()->contentsVersion();
            screen().probe(p);
            if (p[0] == want[0] && p[1] == want[1] && p[2] == want[2]) return true;
        }
        if (Clock::now() > until) return false;
        NSAutoreleasePool pool;
        NSRunLoop::mainRunLoop()->runOnce(0.1);
    }
}

double webStartUp() {
    NSAutoreleasePool pool;
    auto start = Clock::now();
    UIWebView* web = makeView();
    const uint8_t red[3] = {255, 0, 0};
    const bool ok = untilComposited(web, red, web->layer()->contentsVersion());
    const double ms = msSince(start);
    web->removeFromSuperview();
    return ok ? ms : -1;
}

double webChange(UIWebView* web, int g) {
    const uint64_t since = web->layer()->contentsVersion();
    auto start = Clock::now();
    web->stringByEvaluatingJavaScriptFromString(colourScript(g));
    const uint8_t want[3] = {0, static_cast<uint8_t>(g), 0};
    if (!untilComposited(web, want, since)) return -1;
    return msSince(start);
}

// Both engines left alone for a while between two timings, so that neither
// times its change while the other's processes still finish theirs.
void settle() {
    const auto until = Clock::now() + std::chrono::milliseconds(20);
    while (Clock::now() < until) {
        NSAutoreleasePool pool;
        NSRunLoop::mainRunLoop()->runOnce(0.005);
    }
}

// ---- figures ----------------------------------------------------------------

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const auto i = static_cast<size_t>(at);
    return i + 1 < v.size() ? v[i] + (at - static_cast<double>(i)) * (v[i + 1] - v[i]) : v[i];
}

void report(const char* what, const std::vector<double>& bare, const std::vector<double>& web, size_t blocks) {
    std::printf("%s (%zu rounds)\n", what, bare.size());
    std::printf("  bare engine  median %7.2f ms  quartiles %7.2f - %7.2f\n", quantile(bare, 0.5), quantile(bare, 0.25),
                quantile(bare, 0.75));
    std::printf("  web view     median %7.2f ms  quartiles %7.2f - %7.2f\n", quantile(web, 0.5), quantile(web, 0.25),
                quantile(web, 0.75));
    std::printf("  ratio of the medians %.2f", quantile(web, 0.5) / quantile(bare, 0.5));
    // The same ratio over consecutive blocks of rounds: how steady it is.
    std::vector<double> ratios;
    const size_t per = bare.size() / blocks;
    for (size_t b = 0; per > 0 && b < blocks; ++b) {
        std::vector<double> bb(bare.begin() + b * per, bare.begin() + (b + 1) * per);
        std::vector<double> wb(web.begin() + b * per, web.begin() + (b + 1) * per);
        ratios.push_back(quantile(wb, 0.5) / quantile(bb, 0.5));
    }
    if (!ratios.empty())
        std::printf("; over %zu blocks of %zu rounds: %.2f - %.2f", ratios.size(), per,
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    setenv("NO_AT_BRIDGE", "1", 1);
    int startups = 12, changes = 400;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--startups")) startups = std::max(2, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--changes")) changes = std::max(2, std::atoi(argv[++i]));
    }
    if (!UIWebView::engineAvailable()) {
        std::fprintf(stderr, "the web engine is not available\n");
        return 1;
    }
    // Both engines started before anything is timed: the web view's shared
    // context and the bare one's each pay their first process start here.
    if (bareStartUp() < 0 || webStartUp() < 0) {
        std::fprintf(stderr, "no first frame\n");
        return 1;
    }

    std::vector<double> bareUp, webUp;
    for (int r = 0; r < startups; ++r) {
        double b = 0, w = 0;
        if (r % 2 == 0) {
            b = bareStartUp();
            settle();
            w = webStartUp();
        } else {
            w = webStartUp();
            settle();
            b = bareStartUp();
        }
        settle();
        if (b < 0 || w < 0) {
            std::fprintf(stderr, "no first frame in round %d\n", r);
            return 1;
        }
        bareUp.push_back(b);
        webUp.push_back(w);
    }

    std::vector<double> bareChanges, webChanges;
    {
        NSAutoreleasePool pool;
        Bare bare(bareContext());
        webkit_web_view_load_uri(bare.view, pageURL().c_str());
        UIWebView* web = makeView();
        const uint8_t red[3] = {255, 0, 0};
        if (!iterateUntil([&] { return bare.red(); }) || !untilComposited(web, red, 0)) {
            std::fprintf(stderr, "no first frame\n");
            return 1;
        }
        for (int r = 0; r < changes; ++r) {
            const int g = (r % 2) ? 200 : 100;
            double b = 0, w = 0;
            if (r % 4 < 2) {
                b = bareChange(bare, g);
                settle();
                w = webChange(web, g);
            } else {
                w = webChange(web, g);
                settle();
                b = bareChange(bare, g);
            }
            settle();
            if (b < 0 || w < 0) {
                std::fprintf(stderr, "no change in round %d\n", r);
                return 1;
            }
            bareChanges.push_back(b);
            webChanges.push_back(w);
        }
        web->removeFromSuperview();
    }
    report("start-up to the first frame that shows the page", bareUp, webUp, 3);
    report("script change to the frame that shows it", bareChanges, webChanges, 4);
    return 0;
}
