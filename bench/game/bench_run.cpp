// One minute of a run (3,600 frames of the fixed step), headless at 480 × 320:
// the play layer steered like a player over the real bundle, a fixed seed, a
// new run whenever the bird dies. Per frame the engine's CPU time covers the
// game's step, the scheduler (actions, particles) and the drawing submitted
// and finished; the baseline draws the quads of one frame from the middle of
// the run (each as an upright rectangle of the same place and size on the
// screen, so the same pixels are filled) from the same sprite-sheet texture,
// blended, in one raw OpenGL ES call. Drawing in the software driver is
// nearly all of a frame's cost, so matching the area matters more than the
// count. The ratio follows the table.
//
// With LP_NUM_THREADS=0 (set here unless given) the driver draws on the
// calling thread, so the CPU time is what the frame costs.
//
//   ./build/rel/bench/bench_run
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CCAtlasNode.h"
#include "CCLayer.h"
#include "CCParticleSystemQuad.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/Ref.h"
#include "GLTestContext.h"
#include "GameEngineAudio.h"
#include "GameEngineBase.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"
#include "GamePilot.h"
#include "LrGame.h"

namespace {

constexpr int kWidth = 480, kHeight = 320;
constexpr int kFrames = 60 * 60;

std::map<std::string, double> g_cpuPerFrame;  // microseconds
double g_quadsPerFrame = 0;
std::vector<CGRect> g_midRunQuads;

// The quads a frame draws, as screen rectangles (the bounding box of each
// quad's corners, clipped to the screen): the batches' quads, the labels'
// characters, every live particle and each sprite drawn on its own. A batch's
// sprites are its quads, so they are not counted again.
void quadRects(CCNode* node, std::vector<CGRect>& out) {
    const CGAffineTransform toScreen = node->nodeToWorldTransform();
    // Sprite quads (3D vertices) and particle quads (2D) alike.
    auto add = [&](const auto& q) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto* corner : {&q.bl, &q.br, &q.tl, &q.tr}) {
            const CGPoint p =
                CGPointApplyAffineTransform(CGPointMake(corner->vertices.x, corner->vertices.y), toScreen);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f);
        x1 = std::min(x1, static_cast<float>(kWidth)), y1 = std::min(y1, static_cast<float>(kHeight));
        out.push_back(x1 > x0 && y1 > y0 ? CGRectMake(x0, y0, x1 - x0, y1 - y0) : CGRectZero);
    };
    auto addQuads = [&](CCTextureAtlas* atlas) {
        if (!atlas) return;
        for (unsigned i = 0; i < atlas->totalQuads(); ++i) add(atlas->quads()[i]);
    };
    if (!node->visible()) return;
    if (auto* batch = dynamic_cast<CCSpriteBatchNode*>(node)) {
        addQuads(batch->textureAtlas());
        return;
    }
    if (auto* atlasNode = dynamic_cast<CCAtlasNode*>(node)) {
        addQuads(atlasNode->textureAtlas());
    } else if (auto* particles = dynamic_cast<CCParticleSystemQuad*>(node)) {
        for (unsigned i = 0; i < particles->particleCount(); ++i) add(particles->quads()[i]);
    } else if (auto* sprite = dynamic_cast<CCSprite*>(node); sprite && !sprite->usesBatchNode()) {
        add(sprite->quad());
    }
    if (CCArray* children = node->children())
        for (unsigned i = 0; i < children->count(); ++i)
            quadRects(static_cast<CCNode*>(children->objectAtIndex(i)), out);
}

class World {
public:
    World() : gl_(kWidth, kHeight) {
        char tmpl[] = "/tmp/bench-run-XXXXXX";
        if (mkdtemp(tmpl)) home_ = tmpl;
        NSSetHomeDirectory(home_);
        NSBundle::setMainBundlePath(std::string(BIRD_SOURCE_DIR) + "/resources");
        if (!gl_.ok()) return;
        sheet_ = GameEngineSpriteSheet::spriteSheetWithFile("gameEngineSpriteSheetDefault");
        GameEngineBase::setSpriteSheet(sheet_.get());
        GameEngineBase::setPhysicWorld(GameEnginePhysicWorld::worldWithGravity(CGPointZero));
        GameEngineAudio::Instance()->setDisabled(true);
        GameHelper::setFixedSeed(14);
        srandom(14);
        game_ = NSCreate<LrGame>();
        stage_ = CCLayer::node();
        CCSprite* paper = CCSprite::spriteWithFile("back_l4.pvr");
        if (paper) {
            paper->setPosition(CGPointMake(240, 160));
            stage_->addChild(paper);
        }
        stage_->addChild(game_.get());
        stage_->onEnter();
        game_->unschedule(sel("tick:"));  // stepped by the frame below
        game_->showNest(false);
        game_->hideMenu();
        pilot_ = std::make_unique<gametest::Pilot>(game_.get());
        ok_ = sheet_ && game_;
    }
    ~World() {
        if (!home_.empty()) std::filesystem::remove_all(home_);
    }
    bool ok() const { return ok_; }

    // One frame of play, drawn and finished; a dead bird's run starts again
    // once the summary would show.
    void frame() {
        NSAutoreleasePool pool;
        if (game_->gameState() == kLrGameStateAfterGame) game_->reset(true);
        if (game_->gameState() <= kLrGameStateFlying) pilot_->step();
        game_->tick(1.0f / 60);
        CCScheduler::sharedScheduler()->tick(1.0f / 60);
        glSetUpFrame2D(kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        stage_->visit();
        glFinish();
    }
    std::vector<CGRect> quads() const {
        std::vector<CGRect> rects;
        quadRects(stage_.get(), rects);
        return rects;
    }
    CCTexture2D* sheetTexture() const { return sheet_->spriteBatchNode()->texture(); }

private:
    GLTestContext gl_;
    std::string home_;
    Ref<GameEngineSpriteSheet> sheet_;
    Ref<LrGame> game_;
    Ref<CCLayer> stage_;
    std::unique_ptr<gametest::Pilot> pilot_;
    bool ok_ = false;
};

World* world() {
    static World* w = new World;
    return w;
}

void BM_EngineRun(benchmark::State& state) {
    World* w = world();
    if (!w->ok()) {
        state.SkipWithError("no headless GL context or no bundle");
        return;
    }
    double quads = 0;
    int64_t done = 0;
    for (auto _ : state) {
        w->frame();
        state.PauseTiming();
        std::vector<CGRect> rects = w->quads();
        quads += static_cast<double>(rects.size());
        // The baseline draws the rectangles of a frame from the middle of the run.
        if (++done == state.max_iterations / 2) g_midRunQuads = std::move(rects);
        state.ResumeTiming();
    }
    g_quadsPerFrame = quads / static_cast<double>(state.iterations());
    state.counters["quads"] = g_quadsPerFrame;
}

void BM_BaselineQuads(benchmark::State& state) {
    World* w = world();
    if (!w->ok() || g_midRunQuads.empty()) {
        state.SkipWithError("the engine run must come first");
        return;
    }
    const int n = static_cast<int>(g_midRunQuads.size());
    // The engine's quads of one frame, as upright rectangles of the same place
    // and size, each showing the same corner of the sheet, blended.
    std::vector<GLfloat> vertices, texCoords;
    std::vector<GLubyte> colors;
    std::vector<GLushort> indices;
    for (int i = 0; i < n; ++i) {
        const CGRect r = g_midRunQuads[i];
        const float x = r.origin.x, y = r.origin.y, x1 = x + r.size.width, y1 = y + r.size.height;
        const GLfloat v[] = {x, y, x1, y, x, y1, x1, y1};
        const GLfloat t[] = {0, 0, 0.1f, 0, 0, 0.1f, 0.1f, 0.1f};
        vertices.insert(vertices.end(), v, v + 8);
        texCoords.insert(texCoords.end(), t, t + 8);
        for (int k = 0; k < 4; ++k) colors.insert(colors.end(), {255, 255, 255, 255});
        const GLushort b = static_cast<GLushort>(i * 4);
        indices.insert(indices.end(), {b, static_cast<GLushort>(b + 1), static_cast<GLushort>(b + 2),
                                       static_cast<GLushort>(b + 1), static_cast<GLushort>(b + 2),
                                       static_cast<GLushort>(b + 3)});
    }
    const GLuint name = w->sheetTexture()->name();
    for (auto _ : state) {
        // The frame set-up enables texturing, blending and the client arrays.
        glSetUpFrame2D(kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, name);
        glVertexPointer(2, GL_FLOAT, 0, vertices.data());
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        glFinish();
    }
    state.counters["quads"] = n;
}

// Keeps each benchmark's CPU time per frame for the summary.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                g_cpuPerFrame[r.benchmark_name()] = r.cpu_accumulated_time / static_cast<double>(r.iterations) * 1e6;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::RegisterBenchmark("engine run, 480x320", BM_EngineRun)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("raw GL, same quads", BM_BaselineQuads)
        ->Iterations(kFrames)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto engine = g_cpuPerFrame.find("engine run, 480x320/iterations:3600");
    const auto raw = g_cpuPerFrame.find("raw GL, same quads/iterations:3600");
    if (engine != g_cpuPerFrame.end() && raw != g_cpuPerFrame.end() && raw->second > 0)
        std::printf("\nCPU per frame: engine %.1f us, raw GL %.1f us for %.0f quads: ratio %.2f\n", engine->second,
                    raw->second, g_quadsPerFrame, engine->second / raw->second);
    benchmark::Shutdown();
    return 0;
}
