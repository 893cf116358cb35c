// The high scores and the leaderboards list, each with 10,000 rows, scrolled
// in the middle of the list over a game frame: the client's own screens,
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

std::map<std::string, std::vector<double>> g_cpuPerFrame;  // microseconds, one a round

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

// A list screen in a navigation stack where the dashboard sits, its answer
// given, scrolled to the middle of its rows.
struct ListScreen {
    Ref<UIWindow> window;
    Ref<UINavigationController> nav;
    OFTableControllerHelper* list = nullptr;
    float start = 0;

    explicit ListScreen(bool scores) {
        NSAutoreleasePool pool;
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
        window->makeVisible();
        UIView* landscape = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, kH, kW)); });
        landscape->setCenter(CGPointMake(kW / 2.0f, kH / 2.0f));
        landscape->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
        window->addSubview(landscape);
        UIViewController* root = nullptr;
        if (scores) {
            auto* s = dynamic_cast<OFHighScoreController*>(OFControllerLoaderObjC::loader()->load("HighScore"));
            OFLeaderboard* board = NSCreate<OFLeaderboard>();
            board->setResourceId("834956");
            board->setName("Cave Run");
            s->setLeaderboard(board);
            s->setTitle("Cave Run");
            list = s;
            root = s;
        } else {
            auto* l = dynamic_cast<OFLeaderboardController*>(OFControllerLoaderObjC::loader()->load("Leaderboard"));
            list = l;
            root = l;
        }
        nav = NSMakeAutoreleased<UINavigationController>(
            [&](UINavigationController* n) { return n->initWithRootViewController(root); });
        landscape->addSubview(nav->view());
        nav->view()->setFrame(landscape->bounds());
        // The answer as it arrives from the server, before the screen shows,
        // so that showing it starts no request.
        list->_onDataLoadedWrapper(scores ? scoreSections(kRows) : leaderboards(kRows));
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

using viewbench::GameFrame;
using viewbench::powerOfTwo;

// One layer's contents as the floor keeps them: its texture and, for a
// frame that fills it, the bytes.
struct Contents {
    GLuint texture = 0;
    int width = 0, height = 0;          // the contents
    int texWidth = 0, texHeight = 0;    // allocated
    std::vector<uint8_t> bytes;
};

struct Quad {
    int contents;  // index into the floor's contents
    float alpha;
    bool replaces;
    GLfloat vertices[8], texCoords[8];
};

struct Frame {
    std::vector<int> fills;  // contents refilled before drawing
    std::vector<Quad> quads;
};

// What the screen shows in each frame, as quads in tree order: every shown
// view with contents, at its place on the screen, cut to its clipping
// ancestors, skipped when an opaque view above covers it wholly.
class Floor {
public:
    void take(ListScreen& screen) {
        std::unordered_map<uint64_t, std::pair<uint64_t, int>> current;  // layer serial -> (version, contents)
        // Frame 0 is on the screen before the run; the run draws frames 1 to kFrames.
        frames_.resize(kFrames + 1);
        for (int f = 0; f <= kFrames; ++f) {
            screen.scrollTo(f);
            std::vector<Placed> placed;
            collect(screen.window.get(), 1, false, CGRectZero, false, placed);
            Frame& frame = frames_[static_cast<size_t>(f)];
            for (size_t i = 0; i < placed.size(); ++i) {
                const Placed& p = placed[i];
                if (coveredLater(placed, i)) continue;
                CALayer* l = p.view->layer();
                auto it = current.find(l->serial());
                int index;
                if (it == current.end() || it->second.first != l->contentsVersion()) {
                    index = static_cast<int>(contents_.size());
                    Contents c;
                    c.width = l->contentsWidth();
                    c.height = l->contentsHeight();
                    c.texWidth = powerOfTwo(c.width);
                    c.texHeight = powerOfTwo(c.height);
                    c.bytes = l->contents();
                    contents_.push_back(std::move(c));
                    current[l->serial()] = {l->contentsVersion(), index};
                    // The first frame's textures are there before the run, as the compositor's are.
                    if (f > 0) frame.fills.push_back(index);
                } else {
                    index = it->second.second;
                }
                // Opaque contents drawn whole replace what lies under them, unblended.
                Quad q{index, p.alpha, p.alpha >= 1 && !p.faded && l->contentsAreOpaque(), {}, {}};
                if (cut(p, contents_[static_cast<size_t>(index)], q)) frame.quads.push_back(q);
            }
        }
        for (Contents& c : contents_) {
            glGenTextures(1, &c.texture);
            glBindTexture(GL_TEXTURE_2D, c.texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, c.texWidth, c.texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, c.bytes.data());
        }
    }
    ~Floor() {
        for (const Contents& c : contents_) glDeleteTextures(1, &c.texture);
    }

    // Texture fills in a pass over the frames.
    size_t fillsPerPass() const {
        size_t n = 0;
        for (const Frame& f : frames_) n += f.fills.size();
        return n;
    }

    // One frame: its fills, then its quads.
    size_t draw(int f) {
        const Frame& frame = frames_[static_cast<size_t>(f % (kFrames + 1))];
        for (int i : frame.fills) {
            const Contents& c = contents_[static_cast<size_t>(i)];
            glBindTexture(GL_TEXTURE_2D, c.texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, c.bytes.data());
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        for (const Quad& q : frame.quads) {
            if (q.replaces) glDisable(GL_BLEND);
            glBindTexture(GL_TEXTURE_2D, contents_[static_cast<size_t>(q.contents)].texture);
            glColor4f(q.alpha, q.alpha, q.alpha, q.alpha);
            glVertexPointer(2, GL_FLOAT, 0, q.vertices);
            glTexCoordPointer(2, GL_FLOAT, 0, q.texCoords);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            if (q.replaces) glEnable(GL_BLEND);
        }
        return frame.quads.size();
    }

private:
    struct Placed {
        UIView* view;
        float alpha;
        CGPoint corner[3];  // the contents' top left, top right and bottom left on the screen
        CGRect screen;      // the contents on the screen
        CGRect area;        // the bounds on the screen, cut to the clip
        bool clipped;
        CGRect clip;
        bool faded;         // under a clipping view that fades its right edge
    };

    static void collect(UIView* v, float parentAlpha, bool clipped, CGRect clip, bool faded, std::vector<Placed>& out) {
        if (v->isHidden() || !(v->alpha() > 0)) return;
        const float alpha = parentAlpha * v->alpha();
        const CGRect b = v->bounds();
        v->displayLayerIfNeeded();
        CALayer* l = v->layer();
        CGRect area = v->convertRectToView(b, nullptr);
        if (clipped) area = CGRectIntersection(area, clip);
        if (b.size.width > 0 && b.size.height > 0 && l->contentsWidth() > 0) {
            // Where the contents go in the bounds, as the view's content mode places them.
            const float scale = l->contentsScale() > 0 ? l->contentsScale() : 1;
            CGSize size = CGSizeMake(static_cast<float>(l->contentsWidth()) / scale,
                                     static_cast<float>(l->contentsHeight()) / scale);
            if (size.width < b.size.width - 1 || size.height < b.size.height - 1) size = b.size;
            const CGRect r = UIView::contentRect(v->contentMode(), b, size);
            Placed p{v, alpha, {}, v->convertRectToView(r, nullptr), area, clipped, clip, faded};
            p.corner[0] = v->convertPointToView(CGPointMake(CGRectGetMinX(r), CGRectGetMinY(r)), nullptr);
            p.corner[1] = v->convertPointToView(CGPointMake(CGRectGetMaxX(r), CGRectGetMinY(r)), nullptr);
            p.corner[2] = v->convertPointToView(CGPointMake(CGRectGetMinX(r), CGRectGetMaxY(r)), nullptr);
            out.push_back(p);
        }
        if (v->clipsToBounds()) {
            const CGRect own = v->convertRectToView(b, nullptr);
            clip = clipped ? CGRectIntersection(clip, own) : own;
            clipped = true;
            faded = faded || v->rightEdgeFade() > 0;
            if (CGRectIsEmpty(clip)) return;
        }
        for (UIView* s : v->subviews()) collect(s, alpha, clipped, clip, faded, out);
    }

    static CGRect visible(const Placed& p) { return p.clipped ? CGRectIntersection(p.screen, p.clip) : p.screen; }

    // Under an opaque view drawn later whose contents fill its bounds.
    static bool coveredLater(const std::vector<Placed>& placed, size_t i) {
        const CGRect mine = placed[i].area;
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& o = placed[j];
            CALayer* l = o.view->layer();
            if (!o.view->isOpaque() || o.alpha < 1 || o.faded || !l->contentsAreOpaque() || CGRectIsEmpty(o.area)) continue;
            if (!CGRectContainsRect(o.screen, o.view->convertRectToView(o.view->bounds(), nullptr))) continue;
            if (CGRectContainsRect(o.area, mine)) return true;
        }
        return false;
    }

    // The quad of the view's bounds cut to its clip, with the texture
    // coordinates of the cut corners.
    static bool cut(const Placed& p, const Contents& c, Quad& q) {
        const CGRect r = visible(p);
        if (CGRectIsEmpty(r)) return false;
        const float s1 = static_cast<float>(c.width) / static_cast<float>(c.texWidth);
        const float t1 = static_cast<float>(c.height) / static_cast<float>(c.texHeight);
        // screen = o + u * du + v * dv, for u and v across the bounds from 0 to 1.
        const CGPoint o = p.corner[0];
        const float dux = p.corner[1].x - o.x, duy = p.corner[1].y - o.y;
        const float dvx = p.corner[2].x - o.x, dvy = p.corner[2].y - o.y;
        const float det = dux * dvy - duy * dvx;
        if (det == 0) return false;
        const CGPoint corners[4] = {{CGRectGetMinX(r), CGRectGetMinY(r)},
                                    {CGRectGetMaxX(r), CGRectGetMinY(r)},
                                    {CGRectGetMinX(r), CGRectGetMaxY(r)},
                                    {CGRectGetMaxX(r), CGRectGetMaxY(r)}};
        for (int k = 0; k < 4; ++k) {
            const float x = corners[k].x - o.x, y = corners[k].y - o.y;
            const float u = (x * dvy - y * dvx) / det, v = (dux * y - duy * x) / det;
            q.vertices[2 * k] = corners[k].x;
            q.vertices[2 * k + 1] = corners[k].y;
            q.texCoords[2 * k] = u * s1;
            q.texCoords[2 * k + 1] = v * t1;
        }
        return true;
    }

    std::vector<Contents> contents_;
    std::vector<Frame> frames_;
};

void compositeRun(benchmark::State& state, bool scores) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    NSAutoreleasePool pool;
    GameFrame game;
    ListScreen screen(scores);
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

void floorRun(benchmark::State& state, bool scores) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    NSAutoreleasePool pool;
    GameFrame game;
    Floor floor;
    {
        ListScreen screen(scores);
        floor.take(screen);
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

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                g_cpuPerFrame[r.run_name.function_name].push_back(r.cpu_accumulated_time /
                                                                  static_cast<double>(r.iterations) * 1e6);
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
    const struct {
        const char* name;
        bool scores;
    } lists[] = {{"high scores", true}, {"leaderboards", false}};
    for (int round = 0; round < kRounds; ++round)
        for (const auto& l : lists) {
            const bool scores = l.scores;
            benchmark::RegisterBenchmark((std::string(l.name) + ", composited").c_str(),
                                         [scores](benchmark::State& s) { compositeRun(s, scores); })
                ->Iterations(kFrames)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((std::string(l.name) + ", raw GL").c_str(),
                                         [scores](benchmark::State& s) { floorRun(s, scores); })
                ->Iterations(kFrames)
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const auto& l : lists) {
        const auto views = g_cpuPerFrame.find(std::string(l.name) + ", composited");
        const auto raw = g_cpuPerFrame.find(std::string(l.name) + ", raw GL");
        if (views == g_cpuPerFrame.end() || raw == g_cpuPerFrame.end()) continue;
        const double v = median(views->second), r = median(raw->second);
        if (!(r > 0)) continue;
        std::printf("%s, %ld rows, scrolling: compositor %.1f us, raw GL %.1f us per frame (medians of %zu rounds): "
                    "ratio %.2f (at most 1.2 wanted)\n",
                    l.name, kRows, v, r, views->second.size(), v / r);
    }
    benchmark::Shutdown();
    return 0;
}
