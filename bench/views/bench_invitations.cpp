// The received invitations list with 10,000 rows, scrolled in the middle of
// the list over a game frame: the client's own screen, cells and art from
// the bundle, in a navigation stack turned a quarter turn inside the
// portrait screen, composited over a full-screen game frame, against the
// floor: raw OpenGL ES drawing the same textured quads over the same game
// frame (ViewBenchListFloor.h). Every other invitation is new, so that the rows
// that come in differ. The ratio of CPU per frame is printed (medians of
// interleaved rounds); at most 1.2 is wanted.
//
// With LP_NUM_THREADS=0 (set here unless given) the driver draws on the
// calling thread, so the CPU time is what the frame costs.
//
//   ./build/rel/bench/bench_invitations
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "GLTestContext.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFInvitationsController.h"
#include "OFInvite.h"
#include "OFPaginatedSeries.h"
#include "OFUser.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"
#include "ViewBenchGameFrame.h"
#include "ViewBenchListFloor.h"
#include "VuzoVedev.h"

namespace {

constexpr int kW = 320, kH = 480;  // the portrait screen, one pixel per point
constexpr int kFrames = 600;
constexpr long kRows = 10000;
constexpr float kSpeed = 6;  // points a frame: a steady flick, 360 points a second
constexpr int kRounds = 5;   // interleaved, so that a busy spell of the machine falls on both sides

std::vector<double> g_composited, g_raw;  // CPU microseconds per frame, one a round

struct ClientBundle {
    ClientBundle() {
        OFImageCache::initializeCache();
        NSBundle::setMainBundlePath(std::string(BIRD_SOURCE_DIR) + "/resources");
        NSBundle* bundle = VuzoVedev::getResourceBundle();
        OFImageLoader::registerResourceBundle(bundle);
        OFControllerLoaderObjC::registerResourceBundle(bundle);
        OFControllerLoaderObjC::setClassNamePrefix("OF");
        OFControllerLoaderObjC::setAssetFileSuffix("Of");
    }
};

OFPaginatedSeries* invitations(long rows) {
    static const char* const games[] = {"Bird Cave", "Cave Racer", "Moth Flight", "Deep Glide"};
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFUser* sender = NSCreate<OFUser>();
        sender->setResourceId(std::to_string(1000 + i));
        sender->setName("Flyer " + std::to_string(i + 1));
        OFInvite* invite = NSCreate<OFInvite>();
        invite->setResourceId(std::to_string(500000 + i));
        invite->setSenderUser(sender);
        invite->setClientApplicationName(games[i % 4]);
        invite->setUserMessage("Bet you can't beat " + std::to_string(1000 + i * 7) + " m!");
        invite->setState(i % 2 ? "viewed" : "unviewed");
        p->addObject(invite);
    }
    return p;
}

// The list in a navigation stack where the dashboard sits, its answer given,
// scrolled to the middle of its rows.
struct InvitationsScreen {
    Ref<UIWindow> window;
    Ref<UINavigationController> nav;
    OFInvitationsController* list = nullptr;
    float start = 0;

    InvitationsScreen() {
        NSAutoreleasePool pool;
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
        window->makeVisible();
        UIView* landscape = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, kH, kW)); });
        landscape->setCenter(CGPointMake(kW / 2.0f, kH / 2.0f));
        landscape->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
        window->addSubview(landscape);
        list = dynamic_cast<OFInvitationsController*>(OFControllerLoaderObjC::loader()->load("Invitations"));
        nav = NSMakeAutoreleased<UINavigationController>(
            [&](UINavigationController* n) { return n->initWithRootViewController(list); });
        landscape->addSubview(nav->view());
        nav->view()->setFrame(landscape->bounds());
        // The answer as it arrives from the server, before the screen shows,
        // so that showing it starts no request.
        list->_onDataLoadedWrapper(invitations(kRows));
        window->layoutIfNeeded();
        start = list->tableView()->maximumContentOffset().y / 2;
        scrollTo(0);
    }
    ~InvitationsScreen() { window->setHidden(true); }

    void scrollTo(int frame) {
        list->tableView()->setContentOffset(
            CGPointMake(0, start + static_cast<float>(frame % (kFrames + 1)) * kSpeed));
        window->layoutIfNeeded();
    }
};

void compositeRun(benchmark::State& state) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    NSAutoreleasePool pool;
    viewbench::GameFrame game;
    InvitationsScreen screen;
    UIViewCompositor& c = UIViewCompositor::shared();
    game.draw();
    c.compositeOver(nullptr, kW, kH);
    const uint64_t rendered = c.layersRendered(), filled = c.texturesFilled();
    int frame = 0, drawn = 0;
    for (auto _ : state) {
        NSAutoreleasePool each;
        screen.scrollTo(++frame);
        game.draw();
        drawn = c.compositeOver(nullptr, kW, kH);
        glFinish();
    }
    state.counters["quads"] = drawn;
    state.counters["layers rendered"] = static_cast<double>(c.layersRendered() - rendered) / state.iterations();
    state.counters["textures filled"] = static_cast<double>(c.texturesFilled() - filled) / state.iterations();
    screen.window->setHidden(true);
    c.compositeOver(nullptr, kW, kH);
}

void floorRun(benchmark::State& state) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    NSAutoreleasePool pool;
    viewbench::GameFrame game;
    viewbench::Floor floor;
    {
        InvitationsScreen screen;
        floor.take(screen, kFrames);
    }
    size_t quads = 0;
    int frame = 0;
    for (auto _ : state) {
        game.draw();
        quads = floor.draw(++frame);
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["textures filled"] = static_cast<double>(floor.fillsPerPass()) / kFrames;
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations == 0) continue;
            const double us = r.cpu_accumulated_time / static_cast<double>(r.iterations) * 1e6;
            (r.run_name.function_name.find("raw GL") != std::string::npos ? g_raw : g_composited).push_back(us);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);
    NSAutoreleasePool pool;
    ClientBundle bundle;
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("invitations, composited", compositeRun)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("invitations, raw GL", floorRun)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!g_composited.empty() && !g_raw.empty()) {
        const double v = median(g_composited), r = median(g_raw);
        if (r > 0)
            std::printf("\ninvitations, %ld rows, scrolling: compositor %.1f us, raw GL %.1f us per frame (medians of %zu "
                        "rounds): ratio %.2f (at most 1.2 wanted)\n",
                        kRows, v, r, g_composited.size(), v / r);
    }
    benchmark::Shutdown();
    return 0;
}
