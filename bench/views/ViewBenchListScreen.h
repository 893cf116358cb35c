#pragma once
// What the list benchmarks share besides the floor: the client's bundle as
// the game ships it, pictures as if downloaded before, a screen in a
// navigation stack turned a quarter turn inside the portrait screen (where
// the dashboard sits), a list given its answer and scrolled from the middle
// of its rows, the composited and raw GL runs over a game frame, and the
// interleaved rounds with the printed ratio of each subject.
//
// With LP_NUM_THREADS=0 (the rounds set it unless given) the driver
// draws on the calling thread, so the CPU time is what the frame costs.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdlib.h>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "GLTestContext.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFPaginatedSeries.h"
#include "OFTableControllerHelper.h"
#include "OFUser.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"
#include "ViewBenchGameFrame.h"
#include "ViewBenchListFloor.h"
#include "VuzoVedev.h"

namespace viewbench {

constexpr int kFrames = 600;
constexpr float kSpeed = 6;  // points a frame: a steady flick, 360 points a second
constexpr int kRounds = 5;   // interleaved, so that a busy spell of the machine falls on both sides

// The client's bundle, as the game ships it, and the client started with
// the game's settings, offline as the project's game is without a server,
// in a home folder of its own, for the run.
class ClientBundle {
public:
    ClientBundle() {
        OFImageCache::initializeCache();
        NSBundle::setMainBundlePath(std::string(BIRD_SOURCE_DIR) + "/resources");
        NSBundle* bundle = VuzoVedev::getResourceBundle();
        OFImageLoader::registerResourceBundle(bundle);
        OFControllerLoaderObjC::registerResourceBundle(bundle);
        OFControllerLoaderObjC::setClassNamePrefix("OF");
        OFControllerLoaderObjC::setAssetFileSuffix("Of");
        char folder[] = "/tmp/bird_list_bench.XXXXXX";
        if (mkdtemp(folder)) home_ = folder;
        std::error_code ignored;
        std::filesystem::create_directories(home_ + "/Library/Preferences", ignored);
        NSSetHomeDirectory(home_);
        NSMutableDictionary* settings = NSMutableDictionary::dictionary();
        settings->setObject(NSNumber::numberWithInt(3), "DashboardOrientation");
        settings->setObject(NSNumber::numberWithInt(0), "VuzoVedevSettingDevelopmentMode");
        VuzoVedev::initializeWithProductKey("k3yK3yk3yK3yk3yK3yk3yK", "s3cr3tS3cr3ts3cr3tS3cr3ts3cr3tS3cr3ts3cr3",
                                            "Bird Game", settings, nullptr);
    }
    ~ClientBundle() {
        VuzoVedev::shutdown();
        // Written now, not at exit into a folder gone by then.
        NSUserDefaults::resetStandardUserDefaults();
        std::error_code ignored;
        if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
    }

private:
    std::string home_;
};

// Addresses of pictures already in the image cache, as if downloaded when
// the list was first shown: rows that show server pictures show them
// without a request.
inline std::vector<std::string> cachedPictures() {
    static const char* const names[] = {"AchievementIcon_974032.jpg", "AchievementIcon_974052.jpg",
                                        "AchievementIcon_974072.jpg", "AchievementIcon_974092.jpg",
                                        "AchievementIcon_974112.jpg", "AchievementIcon_974122.jpg"};
    std::vector<std::string> urls;
    for (const char* name : names) {
        const std::string url = std::string("https://pictures.vuzovedev.test/") + name;
        if (UIImage* image = OFImageLoader::loadImage(name)) OFImageCache::sharedInstance()->store(image, url);
        urls.push_back(url);
    }
    return urls;
}

// A player of a list: named by number, every third one online, with the
// last game played.
inline OFUser* listPlayer(long i) {
    OFUser* u = NSCreate<OFUser>();
    u->setResourceId(std::to_string(1000 + i));
    u->setName("Flyer " + std::to_string(100000 + i));
    u->setGamerScore(static_cast<int>(120 + i % 9000));
    u->setLastPlayedGameName(i % 2 ? "Bird Cave" : "Harbour Lights");
    u->setOnline(i % 3 == 0);
    return u;
}

// What the runs draw: a window over the portrait screen, scrolled to each
// frame.
class Screen {
public:
    virtual ~Screen() { window->setHidden(true); }
    virtual void scrollTo(int frame) = 0;
    Ref<UIWindow> window;

protected:
    Screen() {
        window = NSMakeAutoreleased<UIWindow>(
            [](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kFrameW, kFrameH)); });
        window->makeVisible();
    }
    // How far the scroll has gone by that frame.
    static float travel(int frame) { return static_cast<float>(frame % (kFrames + 1)) * kSpeed; }
};

// A screen at the root of a navigation stack where the dashboard sits: the
// phone held on its side.
class StackScreen : public Screen {
protected:
    explicit StackScreen(UIViewController* root) {
        NSAutoreleasePool pool;
        UIView* landscape =
            NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, kFrameH, kFrameW)); });
        landscape->setCenter(CGPointMake(kFrameW / 2.0f, kFrameH / 2.0f));
        landscape->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
        window->addSubview(landscape);
        nav = NSMakeAutoreleased<UINavigationController>(
            [&](UINavigationController* n) { return n->initWithRootViewController(root); });
        landscape->addSubview(nav->view());
        nav->view()->setFrame(landscape->bounds());
    }
    Ref<UINavigationController> nav;
};

// A list screen with its answer as it arrives from the server, given before
// the screen shows so that showing it starts no request, scrolled down from
// the middle of its rows.
class ListScreen : public StackScreen {
public:
    ListScreen(OFTableControllerHelper* list, OFPaginatedSeries* answer) : StackScreen(list), list_(list) {
        NSAutoreleasePool pool;
        list_->_onDataLoadedWrapper(answer);
        window->layoutIfNeeded();
        start_ = list_->tableView()->maximumContentOffset().y / 2;
        scrollTo(0);
    }
    void scrollTo(int frame) override {
        list_->tableView()->setContentOffset(CGPointMake(0, start_ + travel(frame)));
        window->layoutIfNeeded();
    }

private:
    OFTableControllerHelper* list_;
    float start_ = 0;
};

using MakeScreen = std::function<std::unique_ptr<Screen>()>;

// With BIRD_BENCH_PICTURE=DIR set, the first frame of each subject goes to
// DIR/NAME.ppm, upright, so that what a run measures can be looked at.
inline void writePicture(const std::string& name) {
    const char* dir = std::getenv("BIRD_BENCH_PICTURE");
    if (!dir) return;
    std::vector<uint8_t> rgba(static_cast<size_t>(kFrameW) * kFrameH * 4);
    glReadPixels(0, 0, kFrameW, kFrameH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", kFrameW, kFrameH);
        for (int y = kFrameH - 1; y >= 0; --y)
            for (int x = 0; x < kFrameW; ++x) std::fwrite(&rgba[(static_cast<size_t>(y) * kFrameW + x) * 4], 1, 3, f);
        std::fclose(f);
    }
}

// The compositor's frame: the scroll, layout, the rows that come in
// configured and rendered, textures filled, the quads drawn.
inline void compositeRun(benchmark::State& state, const MakeScreen& make, const std::string& name) {
    GLTestContext gl(kFrameW, kFrameH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    NSAutoreleasePool pool;
    GameFrame game;
    std::unique_ptr<Screen> screen = make();
    UIViewCompositor& c = UIViewCompositor::shared();
    game.draw();
    c.compositeOver(nullptr, kFrameW, kFrameH);
    writePicture(name);
    const uint64_t rendered = c.layersRendered(), filled = c.texturesFilled();
    int frame = 0, drawn = 0;
    for (auto _ : state) {
        NSAutoreleasePool each;
        screen->scrollTo(++frame);
        game.draw();
        drawn = c.compositeOver(nullptr, kFrameW, kFrameH);
        glFinish();
    }
    state.counters["quads"] = drawn;
    state.counters["layers rendered"] = static_cast<double>(c.layersRendered() - rendered) / state.iterations();
    state.counters["textures filled"] = static_cast<double>(c.texturesFilled() - filled) / state.iterations();
    screen->window->setHidden(true);
    c.compositeOver(nullptr, kFrameW, kFrameH);
}

// The floor: the same quads and fills, taken beforehand from the same screen
// scrolled the same way, drawn by raw GL.
inline void floorRun(benchmark::State& state, const MakeScreen& make) {
    GLTestContext gl(kFrameW, kFrameH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    NSAutoreleasePool pool;
    GameFrame game;
    Floor floor;
    {
        std::unique_ptr<Screen> screen = make();
        floor.take(*screen, kFrames);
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

struct Subject {
    std::string name;
    MakeScreen make;
};

// Both runs of every subject in kRounds interleaved rounds, then the ratio
// of CPU per frame of each (medians of the rounds); `size` says how long
// the lists are ("10000 rows").
inline int runInterleaved(int argc, char** argv, const std::vector<Subject>& subjects, const std::string& size) {
    setenv("LP_NUM_THREADS", "0", 0);
    // glibc moves its trim and mmap thresholds after a large block is freed
    // (the client's start frees some), and the software GL's per-frame
    // buffers then give their pages back and fault them in again each frame:
    // that cost, not the drawing, tripled the raw GL runs. Fixed thresholds
    // keep the allocator the same for both runs, whatever ran before.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    for (int round = 0; round < kRounds; ++round)
        for (const Subject& s : subjects) {
            const MakeScreen make = s.make;
            const std::string name = s.name;
            benchmark::RegisterBenchmark((s.name + ", composited").c_str(),
                                         [make, name](benchmark::State& st) { compositeRun(st, make, name); })
                ->Iterations(kFrames)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((s.name + ", raw GL").c_str(),
                                         [make](benchmark::State& st) { floorRun(st, make); })
                ->Iterations(kFrames)
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const Subject& s : subjects) {
        const auto views = reporter.cpuPerFrame.find(s.name + ", composited");
        const auto raw = reporter.cpuPerFrame.find(s.name + ", raw GL");
        if (views == reporter.cpuPerFrame.end() || raw == reporter.cpuPerFrame.end()) continue;
        const double v = median(views->second), r = median(raw->second);
        if (!(r > 0)) continue;
        std::printf("%s, %s, scrolling: compositor %.1f us, raw GL %.1f us per "
                    "frame (medians of %zu rounds): "
                    "ratio %.2f (at most 1.2 wanted)\n",
                    s.name.c_str(), size.c_str(), v, r, views->second.size(), v / r);
    }
    benchmark::Shutdown();
    return 0;
}

// A list benchmark's whole run: the client's bundle, then the rounds over
// lists of `rows` rows.
inline int runLists(int argc, char** argv, const std::vector<Subject>& subjects, long rows) {
    NSAutoreleasePool pool;
    ClientBundle bundle;
    return runInterleaved(argc, argv, subjects, std::to_string(rows) + " rows");
}

}  // namespace viewbench
