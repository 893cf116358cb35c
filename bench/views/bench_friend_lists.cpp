// The friends list and the friend picker, each with 10,000 followed players,
// scrolled in the middle of the list over a game frame: the client's own
// screens, "User" rows and art from the bundle, in a navigation stack turned
// a quarter turn inside the portrait screen, composited over a full-screen
// game frame, against the floor: raw OpenGL ES drawing the same textured
// quads with the same fills (ViewBenchListFloor.h). The ratio of CPU per
// frame is printed for each list (medians of interleaved rounds); at most
// 1.2 is wanted.
//
// With LP_NUM_THREADS=0 (set here unless given) the driver draws on the
// calling thread, so the CPU time is what the frame costs.
//
//   ./build/rel/bench/bench_friend_lists
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "GLTestContext.h"
#include "ViewBenchGameFrame.h"
#include "ViewBenchListFloor.h"
#include "OFControllerLoaderObjC.h"
#include "OFFriendPickerController.h"
#include "OFFriendsController.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFPaginatedSeries.h"
#include "OFUser.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

namespace {

constexpr int kW = 320, kH = 480;  // the portrait screen, one pixel per point
constexpr int kFrames = 600;
constexpr long kRows = 10000;
constexpr float kSpeed = 6;  // points a frame: a steady flick, 360 points a second

// The client's bundle, as the game ships it, for the run.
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

// Followed players by name, every third one online, with their last game.
OFPaginatedSeries* followedPlayers(long rows) {
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFUser* u = NSCreate<OFUser>();
        u->setResourceId(std::to_string(1000 + i));
        u->setName("Flyer " + std::to_string(100000 + i));
        u->setGamerScore(static_cast<int>(120 + i % 9000));
        u->setLastPlayedGameName(i % 2 ? "Bird Cave" : "Harbour Lights");
        u->setOnline(i % 3 == 0);
        u->setFollowedByLocalUser(true);
        u->setFollowsLocalUser(i % 4 == 0);
        p->addObject(u);
    }
    return p;
}

// A list screen in a navigation stack where the dashboard sits, its answer
// given, scrolled to the middle of its rows.
struct ListScreen {
    Ref<UIWindow> window;
    Ref<UINavigationController> nav;
    OFTableControllerHelper* list = nullptr;
    float start = 0;

    explicit ListScreen(bool picker) {
        NSAutoreleasePool pool;
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
        window->makeVisible();
        UIView* landscape = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, kH, kW)); });
        landscape->setCenter(CGPointMake(kW / 2.0f, kH / 2.0f));
        landscape->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
        window->addSubview(landscape);
        UIViewController* root = nullptr;
        if (picker) {
            auto* p = dynamic_cast<OFFriendPickerController*>(OFControllerLoaderObjC::loader()->load("FriendPicker"));
            p->setTitle(OFFriendPickerController::kDefaultPrompt);
            p->setPromptText("Whom do you want to compare with?");
            list = p;
            root = p;
        } else {
            auto* f = dynamic_cast<OFFriendsController*>(OFControllerLoaderObjC::loader()->load("Friends"));
            f->setTitle("Friends");
            list = f;
            root = f;
        }
        nav = NSMakeAutoreleased<UINavigationController>(
            [&](UINavigationController* n) { return n->initWithRootViewController(root); });
        landscape->addSubview(nav->view());
        nav->view()->setFrame(landscape->bounds());
        // The answer as it arrives from the server, before the screen shows,
        // so that showing it starts no request.
        list->_onDataLoadedWrapper(followedPlayers(kRows));
        window->layoutIfNeeded();
        UITableView* table = list->tableView();
        start = table->maximumContentOffset().y / 2;
        scrollTo(0);
    }
    ~ListScreen() { window->setHidden(true); }

    void scrollTo(int frame) {
        UITableView* table = list->tableView();
        table->setContentOffset(CGPointMake(0, start + static_cast<float>(frame % (kFrames + 1)) * kSpeed));
        window->layoutIfNeeded();
    }
};

using viewbench::Floor;
using viewbench::GameFrame;

void compositeRun(benchmark::State& state, bool picker) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    NSAutoreleasePool pool;
    GameFrame game;
    ListScreen screen(picker);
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

void floorRun(benchmark::State& state, bool picker) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    NSAutoreleasePool pool;
    GameFrame game;
    Floor floor;
    {
        ListScreen screen(picker);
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

constexpr int kRounds = 5;  // interleaved, so that a busy spell of the machine falls on both sides

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);
    NSAutoreleasePool pool;
    ClientBundle bundle;
    const struct {
        const char* name;
        bool picker;
    } lists[] = {{"friends list", false}, {"friend picker", true}};
    for (int round = 0; round < kRounds; ++round)
        for (const auto& l : lists) {
            const bool picker = l.picker;
            benchmark::RegisterBenchmark((std::string(l.name) + ", composited").c_str(),
                                         [picker](benchmark::State& s) { compositeRun(s, picker); })
                ->Iterations(kFrames)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((std::string(l.name) + ", raw GL").c_str(),
                                         [picker](benchmark::State& s) { floorRun(s, picker); })
                ->Iterations(kFrames)
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::Initialize(&argc, argv);
    viewbench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const auto& l : lists) {
        const auto views = reporter.cpuPerFrame.find(std::string(l.name) + ", composited");
        const auto raw = reporter.cpuPerFrame.find(std::string(l.name) + ", raw GL");
        if (views == reporter.cpuPerFrame.end() || raw == reporter.cpuPerFrame.end()) continue;
        const double v = viewbench::median(views->second), r = viewbench::median(raw->second);
        if (!(r > 0)) continue;
        std::printf("%s, %ld rows, scrolling: compositor %.1f us, raw GL %.1f us per frame (medians of %zu rounds): "
                    "ratio %.2f (at most 1.2 wanted)\n",
                    l.name, kRows, v, r, views->second.size(), v / r);
    }
    benchmark::Shutdown();
    return 0;
}
