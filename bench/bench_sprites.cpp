// One frame of N moving sprites drawn through a sprite batch node, against a
// raw OpenGL ES baseline that moves the same quads in one prebuilt array and
// draws them with one call. Both draw into a 480 × 320 pbuffer of a headless
// GL ES 1.1 context and wait for the frame (glFinish), so the time reported
// (this thread's CPU time) is what the frame costs the caller.
//
//   ./build/rel/bench/bench_sprites --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "BenchMovingSprites.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "Foundation/NSAutoreleasePool.h"
#include "GLTestContext.h"
#include "Foundation/Ref.h"
#include "UIKit/UIImage.h"
#include "ccTypes.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

// The context is created on the first call and never deleted, so both benchmarks draw through the
// same one; later calls only repeat its status.
bool makeContext() {
    static GLTestContext* context = new GLTestContext(kWidth, kHeight, true);
    return context->ok();
}

void setUp2D() { glSetUpFrame2D(kWidth, kHeight); }


// The batch, its texture and the sprites are built before the timed loop. An iteration then covers
// stepping the movers, passing each position to its sprite and one visit of the batch.
void BM_BatchedSprites(benchmark::State& state) {
    if (!makeContext()) {
        state.SkipWithError("no headless GL ES 1.1 context");
        return;
    }
    NSAutoreleasePool pool;
    setUp2D();
    const int n = static_cast<int>(state.range(0));
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(bench::makeCellTexture());
    Ref<CCSpriteBatchNode> batch = CCSpriteBatchNode::batchNodeWithTexture(texture, unsigned(n));
    std::vector<bench::Mover> movers = bench::makeMovers(n);
    std::vector<CCSprite*> sprites;
    for (int i = 0; i < n; ++i) {
        // The index walks a 2 × 2 block of 16-pixel cells: sprites 0 to 3 take (0, 0), (16, 0),
        // (0, 16) and (16, 16), and sprite 4 starts over.
        CCSprite* s = CCSprite::spriteWithTexture(texture, CGRectMake(float(16 * (i % 2)), float(16 * (i / 2 % 2)), 16, 16));
        batch->addChild(s);
        sprites.push_back(s);
    }
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            movers[size_t(i)].step();
            sprites[size_t(i)]->setPosition(CGPointMake(movers[size_t(i)].x, movers[size_t(i)].y));
        }
        glClear(GL_COLOR_BUFFER_BIT);
        batch->visit();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Does the same work per frame without nodes: the movers write straight into the vertex array.
// Colours, texture coordinates and indices are filled in once, since only the positions change.
void BM_RawQuads(benchmark::State& state) {
    if (!makeContext()) {
        state.SkipWithError("no headless GL ES 1.1 context");
        return;
    }
    NSAutoreleasePool pool;
    setUp2D();
    const int n = static_cast<int>(state.range(0));
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(bench::makeCellTexture());
    std::vector<bench::Mover> movers = bench::makeMovers(n);
    std::vector<ccV3F_C4B_T2F_Quad> quads(static_cast<size_t>(n));
    std::vector<GLushort> indices(static_cast<size_t>(n) * 6);
    for (int i = 0; i < n; ++i) {
        // The same cycle of four cells in texture coordinates; i = 3 gives u = 0.5, v = 0.5. The
        // top corners get the smaller v.
        const float u = 0.5f * float(i % 2), v = 0.5f * float(i / 2 % 2);
        ccV3F_C4B_T2F_Quad& q = quads[size_t(i)];
        const ccColor4B white{255, 255, 255, 255};
        q.tl = {{0, 16, 0}, white, {u, v}};
        q.bl = {{0, 0, 0}, white, {u, v + 0.5f}};
        q.tr = {{16, 16, 0}, white, {u + 0.5f, v}};
        q.br = {{16, 0, 0}, white, {u + 0.5f, v + 0.5f}};
        // Indices are 16 bits wide, so n may not exceed 16,384 quads. The largest run, 10,000,
        // ends at index 39,999.
        const GLushort b = GLushort(i * 4);
        GLushort* idx = &indices[size_t(i) * 6];
        // Two triangles share the edge from b + 1 to b + 2; quad 2 yields 8, 9, 10 and 11, 10, 9.
        idx[0] = b, idx[1] = GLushort(b + 1), idx[2] = GLushort(b + 2);
        idx[3] = GLushort(b + 3), idx[4] = GLushort(b + 2), idx[5] = GLushort(b + 1);
    }
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            bench::Mover& m = movers[size_t(i)];
            m.step();
            ccV3F_C4B_T2F_Quad& q = quads[size_t(i)];
            // A mover's position is the centre of its 16-point square: x = 100 spans 92 to 108.
            const float x = m.x - 8, y = m.y - 8;
            q.bl.vertices = {x, y, 0};
            q.br.vertices = {x + 16, y, 0};
            q.tl.vertices = {x, y + 16, 0};
            q.tr.vertices = {x + 16, y + 16, 0};
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, texture->name());
        const auto* base = reinterpret_cast<const char*>(quads.data());
        // These are addresses in client memory, so no array buffer may be bound here, or GL would
        // read them as offsets into it. The stride steps over one whole interleaved vertex, four
        // to a quad.
        glVertexPointer(3, GL_FLOAT, stride, base + offsetof(ccV3F_C4B_T2F, vertices));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(ccV3F_C4B_T2F, colors));
        glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(ccV3F_C4B_T2F, texCoords));
        glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, indices.data());
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_BatchedSprites)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawQuads)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
