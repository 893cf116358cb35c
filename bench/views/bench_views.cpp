// The view layer over a game frame: a dashboard-like screen (a 480 x 320
// background turned a quarter turn inside the portrait screen, a bar with a
// title, and a clipped list of six rows of two labels) composited over a
// full-screen game frame while the list scrolls (only positions change),
// against raw OpenGL ES drawing the same textured quads (same textures, same
// screen rectangles, same blending) over the same game frame in the same run.
// The ratio of the two follows the table; beside it, the cost of a frame in
// which every layer is rendered again.
//
// With LP_NUM_THREADS=0 (set here unless given) the driver draws on the
// calling thread, so the CPU time is what the frame costs.
//
//   ./build/rel/bench/bench_views
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "GLTestContext.h"
#include "ViewBenchGameFrame.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"

namespace {

constexpr int kW = 320, kH = 480;  // the portrait screen, one pixel per point
constexpr int kFrames = 600;
constexpr int kScrollPeriod = 120;  // frames for one sweep of the list

std::map<std::string, double> g_cpuPerFrame;  // microseconds

template <class V = UIView>
V* makeView(CGRect frame, UIColor* background) {
    V* v = NSMakeAutoreleased<V>([&](V* x) { return x->initWithFrame(frame); });
    v->setBackgroundColor(background);
    return v;
}

// The screen, kept for the run.
struct Dashboard {
    Ref<UIWindow> window;
    UIView* list = nullptr;
    std::vector<UIView*> all;

    Dashboard() {
        NSAutoreleasePool pool;
        window = makeView<UIWindow>(CGRectMake(0, 0, kW, kH), nullptr);
        window->makeVisible();
        UIView* root = makeView(CGRectZero, UIColor::colorWithRed(0.15f, 0.2f, 0.3f, 1));
        root->setBounds(CGRectMake(0, 0, 480, 320));
        root->setCenter(CGPointMake(160, 240));
        root->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
        window->addSubview(root);
        UIView* bar = makeView(CGRectMake(0, 0, 480, 44), UIColor::colorWithRed(0.2f, 0.31f, 0.52f, 1));
        root->addSubview(bar);
        UILabel* title = makeView<UILabel>(CGRectMake(140, 7, 200, 30), nullptr);
        title->setText("High Scores");
        title->setFont(UIFont::boldSystemFontOfSize(20));
        title->setTextColor(UIColor::whiteColor());
        title->setOpaque(false);
        bar->addSubview(title);
        list = makeView(CGRectMake(0, 44, 480, 276), nullptr);
        list->setClipsToBounds(true);
        list->setOpaque(false);
        root->addSubview(list);
        for (int i = 0; i < 6; ++i) {
            UIView* row = makeView(CGRectMake(0, static_cast<float>(i) * 60, 480, 59),
                                   UIColor::colorWithWhite(i % 2 ? 0.93f : 0.97f, 1));
            list->addSubview(row);
            UILabel* name = makeView<UILabel>(CGRectMake(12, 10, 300, 40), nullptr);
            name->setText("Player " + std::to_string(i + 1));
            name->setFont(UIFont::boldSystemFontOfSize(17));
            name->setOpaque(false);
            UILabel* score = makeView<UILabel>(CGRectMake(330, 10, 138, 40), nullptr);
            score->setText(std::to_string(12000 - i * 1375));
            score->setFont(UIFont::systemFontOfSize(15));
            score->setOpaque(false);
            row->addSubview(name);
            row->addSubview(score);
        }
        collect(window.get());
    }
    ~Dashboard() { window->setHidden(true); }

    void collect(UIView* v) {
        all.push_back(v);
        for (UIView* s : v->subviews()) collect(s);
    }

    void scrollTo(int frame) {
        const float y = static_cast<float>(frame % kScrollPeriod) * (84.0f / kScrollPeriod);
        list->setBounds(CGRectMake(0, y, 480, 276));
    }
};

using viewbench::GameFrame;
using viewbench::powerOfTwo;

void BM_Composite(benchmark::State& state) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    GameFrame game;
    Dashboard screen;
    UIViewCompositor& c = UIViewCompositor::shared();
    screen.scrollTo(0);
    game.draw();
    c.compositeOver(nullptr, kW, kH);
    const uint64_t rendered = c.layersRendered(), filled = c.texturesFilled();
    int frame = 0, drawn = 0;
    for (auto _ : state) {
        screen.scrollTo(++frame);
        game.draw();
        drawn = c.compositeOver(nullptr, kW, kH);
        glFinish();
    }
    state.counters["quads"] = drawn;
    state.counters["layers rendered"] = static_cast<double>(c.layersRendered() - rendered);
    state.counters["textures filled"] = static_cast<double>(c.texturesFilled() - filled);
    screen.window->setHidden(true);
    c.compositeOver(nullptr, kW, kH);
}

void BM_RenderEveryLayer(benchmark::State& state) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    GameFrame game;
    Dashboard screen;
    UIViewCompositor& c = UIViewCompositor::shared();
    int frame = 0;
    for (auto _ : state) {
        for (UIView* v : screen.all) v->setNeedsDisplay();
        screen.scrollTo(++frame);
        game.draw();
        c.compositeOver(nullptr, kW, kH);
        glFinish();
    }
    screen.window->setHidden(true);
    c.compositeOver(nullptr, kW, kH);
}

// The same quads drawn by hand: each layer's contents as a texture of the
// same size, at the same screen rectangle cut to the same clip.
void BM_RawQuads(benchmark::State& state) {
    GLTestContext gl(kW, kH);
    if (!gl.ok()) return state.SkipWithError("no GL context");
    GameFrame game;
    Dashboard screen;
    struct Quad {
        GLuint texture;
        int width, height;
    };
    std::vector<Quad> quads;
    std::vector<UIView*> drawnViews;
    for (UIView* v : screen.all) {
        v->displayLayerIfNeeded();
        CALayer* l = v->layer();
        if (l->contentsWidth() <= 0) continue;
        Quad q{0, powerOfTwo(l->contentsWidth()), powerOfTwo(l->contentsHeight())};
        glGenTextures(1, &q.texture);
        glBindTexture(GL_TEXTURE_2D, q.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, q.width, q.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, l->contentsWidth(), l->contentsHeight(), GL_RGBA, GL_UNSIGNED_BYTE,
                        l->contents().data());
        quads.push_back(q);
        drawnViews.push_back(v);
    }
    // Every frame's vertices and texture coordinates, worked out beforehand.
    std::vector<std::vector<GLfloat>> vertices(kScrollPeriod), texCoords(kScrollPeriod);
    for (int f = 0; f < kScrollPeriod; ++f) {
        screen.scrollTo(f);
        const CGRect clip = screen.list->convertRectToView(screen.list->bounds(), nullptr);
        for (size_t i = 0; i < drawnViews.size(); ++i) {
            UIView* v = drawnViews[i];
            CALayer* l = v->layer();
            const CGRect b = v->bounds();
            CGRect r = v->convertRectToView(b, nullptr);
            float s0 = 0, s1 = static_cast<float>(l->contentsWidth()) / static_cast<float>(quads[i].width);
            float t0 = 0, t1 = static_cast<float>(l->contentsHeight()) / static_cast<float>(quads[i].height);
            if (v->isDescendantOfView(screen.list) && v != screen.list) {
                // Cut to the list, along the screen's x (the list's y, turned).
                const float x0 = std::max(r.origin.x, clip.origin.x);
                const float x1 = std::min(r.origin.x + r.size.width, clip.origin.x + clip.size.width);
                const float full = r.size.width;
                if (x1 <= x0) {
                    r.size.width = 0;
                } else {
                    // The turned quad: screen x runs against the layer's rows.
                    const float cutRight = (r.origin.x + full - x1) / full, cutLeft = (x0 - r.origin.x) / full;
                    t0 = cutRight * t1;
                    t1 = (1 - cutLeft) * t1;
                    r.origin.x = x0;
                    r.size.width = x1 - x0;
                }
            }
            // Corners: the layer's top left is at the screen's top right (a quarter turn).
            const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
            vertices[f].insert(vertices[f].end(), {x + w, y, x + w, y + h, x, y, x, y + h});
            texCoords[f].insert(texCoords[f].end(), {s0, t0, s1, t0, s0, t1, s1, t1});
        }
    }
    screen.window->setHidden(true);
    int frame = 0;
    for (auto _ : state) {
        const int f = ++frame % kScrollPeriod;
        game.draw();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (size_t i = 0; i < quads.size(); ++i) {
            glBindTexture(GL_TEXTURE_2D, quads[i].texture);
            glVertexPointer(2, GL_FLOAT, 0, vertices[f].data() + 8 * i);
            glTexCoordPointer(2, GL_FLOAT, 0, texCoords[f].data() + 8 * i);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(quads.size());
    for (const Quad& q : quads) glDeleteTextures(1, &q.texture);
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                g_cpuPerFrame[r.run_name.function_name] =
                    r.cpu_accumulated_time / static_cast<double>(r.iterations) * 1e6;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);
    NSAutoreleasePool pool;
    benchmark::RegisterBenchmark("dashboard composited, scrolling", BM_Composite)
        ->Iterations(kFrames)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("raw GL, same quads", BM_RawQuads)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("every layer rendered again", BM_RenderEveryLayer)
        ->Iterations(kFrames / 4)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto views = g_cpuPerFrame.find("dashboard composited, scrolling");
    const auto raw = g_cpuPerFrame.find("raw GL, same quads");
    const auto all = g_cpuPerFrame.find("every layer rendered again");
    if (views != g_cpuPerFrame.end() && raw != g_cpuPerFrame.end() && raw->second > 0) {
        std::printf("\nCPU per frame: compositor %.1f us, raw GL %.1f us: ratio %.2f (at most 1.2 wanted)\n",
                    views->second, raw->second, views->second / raw->second);
        if (all != g_cpuPerFrame.end())
            std::printf("Rendering every layer again: %.1f us per frame (%.1f times a composited frame)\n",
                        all->second, all->second / views->second);
    }
    benchmark::Shutdown();
    return 0;
}
