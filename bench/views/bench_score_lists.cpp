// The high scores, the leaderboards list and the player's achievements (each
// row a progression row with its bar), each with 10,000 rows, scrolled in the
// middle of the list over a game frame: the client's own screens,
// cells and art from the bundle, in a navigation stack turned a quarter turn
// inside the portrait screen, composited over a full-screen game frame
// (scroll, layout, the rows that come in configured and rendered, textures
// filled, the quads drawn), against the floor: raw OpenGL ES drawing the
// same textured quads (the same layers' contents at the same screen
// rectangles, cut to the same clips, with the same alpha and blending, the
// same texture fills where a layer's contents changed) over the same game
// frame. The quads and fills of each frame are taken beforehand from the
// same screen scrolled the same way. The ratio of CPU per frame is printed
// for each list (medians of interleaved rounds); at most 1.2 is wanted.
//
// With LP_NUM_THREADS=0 (set here unless given) the driver draws on the
// calling thread, so the CPU time is what the frame costs.
//
//   ./build/rel/bench/bench_score_lists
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
#include "OFAchievement.h"
#include "OFAchievementListController.h"
#include "ViewBenchListFloor.h"
#include "OFControllerLoaderObjC.h"
#include "OFHighScore.h"
#include "OFHighScoreController.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardController.h"
#include "OFPaginatedSeries.h"
#include "OFTableSectionDescription.h"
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

OFUser* player(long i) {
    OFUser* u = NSCreate<OFUser>();
    u->setResourceId(std::to_string(1000 + i));
    u->setName("Flyer " + std::to_string(i + 1));
    return u;
}

// The scores' answer: the player's own score, two friends, then everyone.
OFPaginatedSeries* scoreSections(long rows) {
    auto page = [](long from, long count) {
        OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
        for (long i = from; i < from + count; ++i) {
            OFHighScore* s = NSCreate<OFHighScore>();
            s->setResourceId(std::to_string(i + 1));
            s->rank = static_cast<int>(i + 1);
            s->score = 500000 - i * 7;
            s->setDisplayText(std::to_string(s->score) + " m");
            s->setUser(player(i));
            p->addObject(s);
        }
        return p;
    };
    OFPaginatedSeries* sections = OFPaginatedSeries::paginatedSeries();
    sections->addObject(OFTableSectionDescription::sectionWithTitle("My Score", page(31, 1)));
    sections->addObject(OFTableSectionDescription::sectionWithTitle("Friends", page(0, 2)));
    sections->addObject(OFTableSectionDescription::sectionWithTitle("Everyone", page(0, rows)));
    return sections;
}

OFPaginatedSeries* leaderboards(long rows) {
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFLeaderboard* b = NSCreate<OFLeaderboard>();
        b->setResourceId(std::to_string(800000 + i));
        b->setName("Cave " + std::to_string(i + 1));
        p->addObject(b);
    }
    return p;
}

// The player's achievements, each partly done, so that every row shows its bar.
OFPaginatedSeries* achievements(long rows) {
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFAchievement* a = NSCreate<OFAchievement>();
        a->setResourceId(std::to_string(974000 + i));
        a->title = "Fly " + std::to_string((i + 1) * 100) + " metres";
        a->description = "Fly " + std::to_string((i + 1) * 100) + " metres in all";
        a->gamerscore = static_cast<unsigned>(10 + i % 5 * 10);
        a->percentComplete = 5 + static_cast<double>(i % 90);
        p->addObject(a);
    }
    return p;
}

enum class List { HighScores, Leaderboards, Achievements };

// A list screen in a navigation stack where the dashboard sits, its answer
// given, scrolled to the middle of its rows.
struct ListScreen {
    Ref<UIWindow> window;
    Ref<UINavigationController> nav;
    OFTableControllerHelper* list = nullptr;
    float start = 0;

    explicit ListScreen(List kind) {
        NSAutoreleasePool pool;
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
        window->makeVisible();
        UIView* landscape = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, kH, kW)); });
        landscape->setCenter(CGPointMake(kW / 2.0f, kH / 2.0f));
        landscape->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
        window->addSubview(landscape);
        UIViewController* root = nullptr;
        if (kind == List::HighScores) {
            auto* s = dynamic_cast<OFHighScoreController*>(OFControllerLoaderObjC::loader()->load("HighScore"));
            OFLeaderboard* board = NSCreate<OFLeaderboard>();
            board->setResourceId("834956");
            board->setName("Cave Run");
            s->setLeaderboard(board);
            s->setTitle("Cave Run");
            list = s;
            root = s;
        } else if (kind == List::Leaderboards) {
            auto* l = dynamic_cast<OFLeaderboardController*>(OFControllerLoaderObjC::loader()->load("Leaderboard"));
            list = l;
            root = l;
        } else {
            // The player's own list, as the game's Achievements button pushes it.
            auto* l = dynamic_cast<OFAchievementListController*>(OFControllerLoaderObjC::loader()->load("AchievementList"));
            list = l;
            root = l;
        }
        nav = NSMakeAutoreleased<UINavigationController>(
            [&](UINavigationController* n) { return n->initWithRootViewController(root); });
        landscape->addSubview(nav->view());
        nav->view()->setFrame(landscape->bounds());
        // The answer as it arrives from the server, before the screen shows,
        // so that showing it starts no request.
        list->_onDataLoadedWrapper(kind == List::HighScores     ? scoreSections(kRows)
                                   : kind == List::Leaderboards ? leaderboards(kRows)
                                                                : achievements(kRows));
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

void compositeRun(benchmark::State& state, List kind) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    NSAutoreleasePool pool;
    GameFrame game;
    ListScreen screen(kind);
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

void floorRun(benchmark::State& state, List kind) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    NSAutoreleasePool pool;
    GameFrame game;
    Floor floor;
    {
        ListScreen screen(kind);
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
        List kind;
    } lists[] = {{"high scores", List::HighScores}, {"leaderboards", List::Leaderboards}, {"achievements", List::Achievements}};
    for (int round = 0; round < kRounds; ++round)
        for (const auto& l : lists) {
            const List kind = l.kind;
            benchmark::RegisterBenchmark((std::string(l.name) + ", composited").c_str(),
                                         [kind](benchmark::State& s) { compositeRun(s, kind); })
                ->Iterations(kFrames)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((std::string(l.name) + ", raw GL").c_str(),
                                         [kind](benchmark::State& s) { floorRun(s, kind); })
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
