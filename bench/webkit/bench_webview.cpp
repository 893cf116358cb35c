// The web view beside a minimal program that drives the engine alone, the
// same page at the same size in the same run: start-up to the first frame
// that shows the page, and a script change to the frame that shows it (for
// the web view: composited by the view layer into GL and read back; for the
// bare engine: in its exported buffer).
#include <benchmark/benchmark.h>

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>
#include <wpe/wpe.h>
#include <wayland-server.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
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

std::string pageURL() { return "file://" BIRD_SOURCE_DIR "/tests/fixtures/web/page.html"; }

using Clock = std::chrono::steady_clock;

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
    bool red() const { return probe[2] == 255 && probe[1] == 0 && probe[0] == 0; }
};

WebKitWebContext* bareContext() {
    static WebKitWebContext* context = webkit_web_context_new_ephemeral();
    return context;
}

bool iterateUntil(const std::function<bool()>& done) {
    auto until = Clock::now() + std::chrono::duration<double>(kBound);
    while (!done()) {
        if (Clock::now() > until) return false;
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

void BM_BareEngineStartToFirstPageFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto start = Clock::now();
        Bare bare(bareContext());
        webkit_web_view_load_uri(bare.view, pageURL().c_str());
        if (!iterateUntil([&] { return bare.red(); })) state.SkipWithError("no frame");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

void BM_BareEngineScriptToFrame(benchmark::State& state) {
    Bare bare(bareContext());
    webkit_web_view_load_uri(bare.view, pageURL().c_str());
    if (!iterateUntil([&] { return bare.red(); })) state.SkipWithError("no frame");
    int i = 0;
    for (auto _ : state) {
        const int g = (++i % 2) ? 200 : 100;
        std::string script = "document.documentElement.style.background = document.body.style.background = 'rgb(0," +
                             std::to_string(g) + ",0)'";
        auto start = Clock::now();
        webkit_web_view_run_javascript(bare.view, script.c_str(), nullptr, nullptr, nullptr);
        if (!iterateUntil([&] { return bare.probe[1] == g && bare.probe[2] == 0; })) state.SkipWithError("no change");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// ---- the web view -----------------------------------------------------------

bool spinUntil(const std::function<bool()>& done) {
    double until = NSClock::monotonic() + kBound;
    while (!done()) {
        if (NSClock::monotonic() > until) return false;
        NSAutoreleasePool pool;
        NSRunLoop::mainRunLoop()->runOnce(0);
    }
    return true;
}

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

void BM_WebViewStartToFirstPageFrame(benchmark::State& state) {
    for (auto _ : state) {
        NSAutoreleasePool pool;
        auto start = Clock::now();
        UIWebView* web = makeView();
        uint8_t p[4] = {};
        uint64_t seen = 0;
        if (!spinUntil([&] {
                if (web->layer()->contentsVersion() == seen) return false;
                seen = web->layer()->contentsVersion();
                screen().probe(p);
                return p[0] == 255 && p[1] == 0 && p[2] == 0;
            }))
            state.SkipWithError("no frame");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        web->removeFromSuperview();
    }
}

void BM_WebViewScriptToCompositedFrame(benchmark::State& state) {
    NSAutoreleasePool pool;
    UIWebView* web = makeView();
    uint8_t p[4] = {};
    if (!spinUntil([&] { screen().probe(p); return p[0] == 255 && p[1] == 0 && p[2] == 0; })) state.SkipWithError("no frame");
    int i = 0;
    double evaluation = 0;
    for (auto _ : state) {
        const int g = (++i % 2) ? 200 : 100;
        std::string script = "document.documentElement.style.background = document.body.style.background = 'rgb(0," +
                             std::to_string(g) + ",0)'";
        auto start = Clock::now();
        web->stringByEvaluatingJavaScriptFromString(script);
        evaluation += std::chrono::duration<double>(Clock::now() - start).count();
        // Composited as the frame loop does: when the layer got a new frame.
        uint64_t seen = 0;
        if (!spinUntil([&] {
                if (web->layer()->contentsVersion() == seen) return false;
                seen = web->layer()->contentsVersion();
                screen().probe(p);
                return p[1] == g && p[0] == 0;
            }))
            state.SkipWithError("no change");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // Of which the synchronous answer to the script.
    state.counters["evaluation_ms"] = 1000 * evaluation / std::max<int64_t>(1, state.iterations());
    web->removeFromSuperview();
}

// Both engines started before anything is timed: the web view's shared
// context and the bare one's each pay their first process start here.
void warmUp() {
    if (!UIWebView::engineAvailable()) return;
    Bare bare(bareContext());
    webkit_web_view_load_uri(bare.view, pageURL().c_str());
    iterateUntil([&] { return bare.red(); });
    NSAutoreleasePool pool;
    UIWebView* web = makeView();
    uint8_t p[4] = {};
    spinUntil([&] { screen().probe(p); return p[0] == 255; });
    web->removeFromSuperview();
}

}  // namespace

BENCHMARK(BM_BareEngineStartToFirstPageFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_WebViewStartToFirstPageFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_BareEngineScriptToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_WebViewScriptToCompositedFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char** argv) {
    setenv("NO_AT_BRIDGE", "1", 1);
    benchmark::Initialize(&argc, argv);
    warmUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
