// What a whole frame costs: the director's frame (scheduler tick, scene walk,
// present) against a raw OpenGL ES baseline drawing into the same window in
// the same run, at a 480 × 320 window (phone) and a 960 × 640 one (Retina
// phone), both landscape and headless.
//
// - Fixed cost: the director's frame with an empty scene and with one sprite,
//   against the baseline's clear and swap.
// - 1,000 moving sprites: the director's frame with 1,000 sprites of a batch
//   node moved by a scheduled update, against the baseline moving the same
//   quads in one prebuilt array and drawing them with one call.
//
// Every frame ends with glFinish; with LP_NUM_THREADS=0 (set here unless
// given) the driver draws on the calling thread, so the CPU time reported is
// what the frame costs. The engine's view is RGBA8 without depth buffer, so
// at one window pixel per frame pixel it draws straight into the window; the
// engine565 runs use an RGB565 view as the game makes it, whose frame the
// window cannot hold, so it draws into a texture shown in the window; the
// engine565_copied runs draw the same view into its colour renderbuffer,
// which presenting copies into a texture first (the way that needs no
// texture framebuffer).
// A summary of the ratios follows the table.
//
//   ./build/rel/bench/bench_frame --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchMovingSprites.h"
#include "CCDirector.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"
#include "GL/EAGLContext.h"
#include "GL/GLDisplay.h"
#include "GL/GLScreenshot.h"
#include "Platforms/EAGLView.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "ccContentScale.h"
#include "ccTypes.h"

namespace {

constexpr int kSprites = 1000;
constexpr float kSide = 16;  // sprite side in points


// Moves its batch node's sprites every tick, as game code does.
class MovingSprites : public CCNode {
    NS_CLASS(MovingSprites, CCNode)

    void setUp(CCTexture2D* texture, int n) {
        batch_ = CCSpriteBatchNode::batchNodeWithTexture(texture, unsigned(n));
        addChild(batch_);
        movers_ = bench::makeMovers(n);
        for (int i = 0; i < n; ++i) {
            CCSprite* s = CCSprite::spriteWithTexture(
                texture, CGRectMake(float(16 * (i % 2)), float(16 * (i / 2 % 2)), kSide, kSide));
            batch_->addChild(s);
            sprites_.push_back(s);
        }
    }
    void onEnter() override {
        CCNode::onEnter();
        scheduleUpdate();
    }
    void update(float) override {
        for (size_t i = 0; i < sprites_.size(); ++i) {
            movers_[i].step();
            sprites_[i]->setPosition(CGPointMake(movers_[i].x, movers_[i].y));
        }
    }

private:
    CCSpriteBatchNode* batch_ = nullptr;
    std::vector<CCSprite*> sprites_;
    std::vector<bench::Mover> movers_;
};

}  // namespace

NS_IMPLEMENT_CLASS(MovingSprites, CCNode)

namespace {

// One display opened for a device profile, with the director's view and the
// baseline's own context on the same window.
struct World {
    std::string profile;
    std::string format;
    bool intoRenderbuffer = false;
    std::unique_ptr<NSAutoreleasePool> pool;
    EAGLView* view = nullptr;
    Ref<CCTexture2D> texture;
    Ref<CCScene> empty, oneSprite, sprites;
    SDL_GLContext raw = nullptr;
    int width = 0, height = 0;  // window pixels, landscape
    float scale = 1;
    std::string error;

    ~World() {
        if (raw) GLDisplay::shared().destroyContext(raw);
        texture = nullptr;
        empty = oneSprite = sprites = nullptr;
        if (CCDirector* director = CCDirector::sharedDirector(); director->openGLView()) director->end();
        CCDirector::purgeSharedDirector();
        EAGLContext::setCurrentContext(nullptr);
        pool.reset();
        GLDisplay::shared().close();
    }

    bool open(const std::string& name, const std::string& colorFormat, bool intoRenderbuffer) {
        profile = name;
        format = colorFormat;
        if (!UIDevice::selectProfile(name)) return fail("no device profile " + name);
        pool = std::make_unique<NSAutoreleasePool>();
        CCDirectorIOS* director = CCDirector::sharedDirector();
        director->setDeviceOrientation(kCCOrientationPortrait);
        view = EAGLView::viewWithFrame(UIScreen::mainScreen()->bounds(), format, 0, false, nullptr, false, 0);
        if (!view) return fail("no GL view: " + GLDisplay::shared().lastError());
        view->layoutIfNeeded();
        director->setOpenGLView(view);
        director->setProjection(kCCProjection2D);
        director->setDeviceOrientation(kCCOrientationLandscapeLeft);
        director->enableRetinaDisplay(true);
        view->layoutIfNeeded();
        scale = effectiveContentScaleFactor();
        SDL_GL_GetDrawableSize(GLDisplay::shared().window(), &width, &height);
        if (intoRenderbuffer)
            glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<ES1Renderer*>(view->renderer())->defaultFrameBuffer());
        else if (!view->drawsIntoWindow())
            std::fprintf(stderr, "note: the %s %s view does not draw into the window%s\n", format.c_str(), name.c_str(),
                         view->drawsIntoTexture() ? " but into a texture" : "");

        texture = Ref<CCTexture2D>::adopt(bench::makeCellTexture());
        empty = CCScene::node();
        oneSprite = CCScene::node();
        CCSprite* sprite = CCSprite::spriteWithTexture(texture, CGRectMake(0, 0, kSide, kSide));
        sprite->setPosition(CGPointMake(240, 160));
        oneSprite->addChild(sprite);
        sprites = CCScene::node();
        MovingSprites* moving = NSCreate<MovingSprites>();
        moving->setUp(texture, kSprites);
        sprites->addChild(moving);
        director->pushScene(empty);
        director->drawScene();

        raw = GLDisplay::shared().createContext();
        if (!raw) return fail("no baseline context: " + GLDisplay::shared().lastError());
        return true;
    }

    bool fail(const std::string& what) {
        error = what;
        return false;
    }

    // The director's frame; the scene switch happens at the first frame.
    void showScene(CCScene* scene) {
        EAGLContext::setCurrentContext(view->context());
        CCDirector* director = CCDirector::sharedDirector();
        if (director->runningScene() != scene) {
            director->replaceScene(scene);
            director->drawScene();
        }
    }

    void makeRawCurrent() { SDL_GL_MakeCurrent(GLDisplay::shared().window(), raw); }
};

World* g_world = nullptr;

World* worldFor(const std::string& profile, benchmark::State& state,
               const std::string& format = kEAGLColorFormatRGBA8, bool intoRenderbuffer = false) {
    if (!g_world || g_world->profile != profile || g_world->format != format ||
        g_world->intoRenderbuffer != intoRenderbuffer) {
        delete g_world;
        g_world = new World();
        g_world->intoRenderbuffer = intoRenderbuffer;
        if (!g_world->open(profile, format, intoRenderbuffer)) {
            state.SkipWithError(g_world->error.c_str());
            return nullptr;
        }
    }
    if (!g_world->error.empty()) {
        state.SkipWithError(g_world->error.c_str());
        return nullptr;
    }
    return g_world;
}

void engineFrame(benchmark::State& state, const std::string& profile, int which,
                 const std::string& format = kEAGLColorFormatRGBA8, bool intoRenderbuffer = false) {
    World* world = worldFor(profile, state, format, intoRenderbuffer);
    if (!world) return;
    CCScene* scene = which == 0 ? world->empty.get() : which == 1 ? world->oneSprite.get() : world->sprites.get();
    world->showScene(scene);
    CCDirector* director = CCDirector::sharedDirector();
    for (auto _ : state) {
        director->drawScene();
        glFinish();
    }
    // BIRD_FRAME_PNG=prefix writes each engine frame's last picture, to look at.
    if (const char* prefix = std::getenv("BIRD_FRAME_PNG"))
        writeFramebufferPNG(std::string(prefix) + "." + std::to_string(which) + "." + format +
                            (intoRenderbuffer ? ".copied." : ".") + profile + ".png");
}

void baselineClearSwap(benchmark::State& state, const std::string& profile) {
    World* world = worldFor(profile, state);
    if (!world) return;
    world->makeRawCurrent();
    glViewport(0, 0, world->width, world->height);
    glClearColor(0, 0, 0, 1);
    SDL_Window* window = GLDisplay::shared().window();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        glFinish();
    }
}

void baselineSprites(benchmark::State& state, const std::string& profile) {
    World* world = worldFor(profile, state);
    if (!world) return;
    world->makeRawCurrent();
    const float s = world->scale;
    glViewport(0, 0, world->width, world->height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, float(world->width), 0, float(world->height), -1024, 1024);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);

    std::vector<bench::Mover> movers = bench::makeMovers(kSprites);
    std::vector<ccV3F_C4B_T2F_Quad> quads(kSprites);
    std::vector<GLushort> indices(size_t(kSprites) * 6);
    for (int i = 0; i < kSprites; ++i) {
        const float u = 0.5f * float(i % 2), v = 0.5f * float(i / 2 % 2);
        ccV3F_C4B_T2F_Quad& q = quads[size_t(i)];
        const ccColor4B white{255, 255, 255, 255};
        q.tl = {{0, 0, 0}, white, {u, v}};
        q.bl = {{0, 0, 0}, white, {u, v + 0.5f}};
        q.tr = {{0, 0, 0}, white, {u + 0.5f, v}};
        q.br = {{0, 0, 0}, white, {u + 0.5f, v + 0.5f}};
        const GLushort b = GLushort(i * 4);
        GLushort* idx = &indices[size_t(i) * 6];
        idx[0] = b, idx[1] = GLushort(b + 1), idx[2] = GLushort(b + 2);
        idx[3] = GLushort(b + 3), idx[4] = GLushort(b + 2), idx[5] = GLushort(b + 1);
    }
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    const float side = kSide * s;
    SDL_Window* window = GLDisplay::shared().window();
    for (auto _ : state) {
        for (int i = 0; i < kSprites; ++i) {
            bench::Mover& m = movers[size_t(i)];
            m.step();
            ccV3F_C4B_T2F_Quad& q = quads[size_t(i)];
            const float x = (m.x - kSide / 2) * s, y = (m.y - kSide / 2) * s;
            q.bl.vertices = {x, y, 0};
            q.br.vertices = {x + side, y, 0};
            q.tl.vertices = {x, y + side, 0};
            q.tr.vertices = {x + side, y + side, 0};
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, world->texture->name());
        const auto* base = reinterpret_cast<const char*>(quads.data());
        glVertexPointer(3, GL_FLOAT, stride, base + offsetof(ccV3F_C4B_T2F, vertices));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(ccV3F_C4B_T2F, colors));
        glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(ccV3F_C4B_T2F, texCoords));
        glDrawElements(GL_TRIANGLES, GLsizei(kSprites * 6), GL_UNSIGNED_SHORT, indices.data());
        SDL_GL_SwapWindow(window);
        glFinish();
    }
}

// Prints the table as usual and keeps each run's CPU time for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median stands for the run.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            cpu[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }
    std::map<std::string, double> cpu;
};

struct Size {
    const char* label;
    const char* profile;
};
constexpr Size kSizes[] = {{"480x320", "iphone"}, {"960x640", "iphone-retina"}};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "0", 0);
    for (const Size& size : kSizes) {
        const std::string p = size.profile, at = std::string("/") + size.label;
        benchmark::RegisterBenchmark(("baseline_clear_swap" + at).c_str(),
                                     [p](benchmark::State& s) { baselineClearSwap(s, p); });
        benchmark::RegisterBenchmark(("engine_empty" + at).c_str(),
                                     [p](benchmark::State& s) { engineFrame(s, p, 0); });
        benchmark::RegisterBenchmark(("engine_one_sprite" + at).c_str(),
                                     [p](benchmark::State& s) { engineFrame(s, p, 1); });
        benchmark::RegisterBenchmark(("baseline_1000_sprites" + at).c_str(),
                                     [p](benchmark::State& s) { baselineSprites(s, p); });
        benchmark::RegisterBenchmark(("engine_1000_sprites" + at).c_str(),
                                     [p](benchmark::State& s) { engineFrame(s, p, 2); });
        for (bool copied : {false, true}) {
            for (int which = 0; which < 3; ++which) {
                const char* names[] = {"_empty", "_one_sprite", "_1000_sprites"};
                const std::string name = std::string(copied ? "engine565_copied" : "engine565") + names[which] + at;
                benchmark::RegisterBenchmark(name.c_str(), [p, which, copied](benchmark::State& s) {
                    engineFrame(s, p, which, kEAGLColorFormatRGB565, copied);
                });
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    delete g_world;
    g_world = nullptr;
    for (const Size& size : kSizes) {
        const std::string at = std::string("/") + size.label;
        auto get = [&](const std::string& name) {
            auto it = reporter.cpu.find(name + at);
            return it == reporter.cpu.end() ? 0.0 : it->second;
        };
        const double base = get("baseline_clear_swap"), empty = get("engine_empty"), one = get("engine_one_sprite");
        const double rawSprites = get("baseline_1000_sprites"), sprites = get("engine_1000_sprites");
        if (base > 0 && empty > 0 && one > 0)
            std::printf("%s fixed cost: engine %.4f ms empty, %.4f ms one sprite; baseline clear and swap %.4f ms; "
                        "ratio %.2f / %.2f\n",
                        size.label, empty / 1e6, one / 1e6, base / 1e6, empty / base, one / base);
        if (rawSprites > 0 && sprites > 0)
            std::printf("%s 1,000 moving sprites: engine %.4f ms, baseline %.4f ms; ratio %.3f\n", size.label,
                        sprites / 1e6, rawSprites / 1e6, sprites / rawSprites);
        for (const char* route : {"engine565", "engine565_copied"}) {
            const std::string r = route;
            const double empty565 = get(r + "_empty"), one565 = get(r + "_one_sprite");
            const double sprites565 = get(r + "_1000_sprites");
            if (base > 0 && empty565 > 0 && one565 > 0)
                std::printf("%s fixed cost, %s: %.4f ms empty, %.4f ms one sprite; ratio %.2f / %.2f\n", size.label,
                            route, empty565 / 1e6, one565 / 1e6, empty565 / base, one565 / base);
            if (rawSprites > 0 && sprites565 > 0)
                std::printf("%s 1,000 moving sprites, %s: %.4f ms; ratio %.3f\n", size.label, route,
                            sprites565 / 1e6, sprites565 / rawSprites);
        }
    }
    benchmark::Shutdown();
    return 0;
}
