// Setting up a sprite batch node: N sprites added to one batch node of the
// default capacity (so the atlas grows on the way), the common case of each
// new child having the highest z. The sprites are made before the clock
// runs; what is timed is the adding. Items per second should not fall as N
// grows: the cost per sprite is meant to be flat.
//
// A second case adds each sprite below all the others (z falling), which
// moves every quad after it: that one is linear per sprite by nature and is
// measured only at the small sizes.
//
//   ./build/rel/bench/bench_batchnode
//   BENCH_FRESH_PAGES=1 ./build/rel/bench/bench_batchnode   (freed memory goes back to the system)
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"
#include "GLTestContext.h"
#include "UIKit/UIImage.h"

namespace {

// Freed blocks stay with the allocator between runs, so that every size
// measures the adding and not the kernel handing out fresh pages (which the
// small sizes would be spared by reuse).
[[maybe_unused]] const bool kKeepFreedMemory = [] {
    if (getenv("BENCH_FRESH_PAGES")) return false;
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

bool makeContext() {
    static GLTestContext* context = new GLTestContext(64, 64);
    return context->ok();
}

// A 32 × 32 opaque texture.
CCTexture2D* makeTexture() {
    std::vector<uint8_t> rgba(32 * 32 * 4, 255);
    Ref<CGImage> image =
        Ref<CGImage>::adopt(CGImageCreateWithRGBA(32, 32, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    return NSMake<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImage(UIImage::imageWithCGImage(image)); });
}

void addSprites(benchmark::State& state, bool falling) {
    if (!makeContext()) {
        state.SkipWithError("no headless GL ES 1.1 context");
        return;
    }
    NSAutoreleasePool pool;
    const int n = static_cast<int>(state.range(0));
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(makeTexture());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Ref<CCSprite>> sprites;
        sprites.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            Ref<CCSprite> s = Ref<CCSprite>::adopt(
                NSMake<CCSprite>([&](CCSprite* p) { return p->initWithTexture(texture.get(), CGRectMake(0, 0, 16, 16)); }));
            s->setPosition(CGPointMake(float(i % 480), float(i / 480 % 320)));
            sprites.push_back(s);
        }
        Ref<CCSpriteBatchNode> batch = Ref<CCSpriteBatchNode>::adopt(
            NSMake<CCSpriteBatchNode>([&](CCSpriteBatchNode* b) { return b->initWithTexture(texture.get(), 29); }));
        state.ResumeTiming();

        for (int i = 0; i < n; ++i) batch->addChild(sprites[size_t(i)].get(), falling ? -i : 0);

        state.PauseTiming();
        if (batch->textureAtlas()->totalQuads() != unsigned(n)) state.SkipWithError("sprites were lost");
        batch = nullptr;
        sprites.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_BatchNodeAddOnTop(benchmark::State& state) { addSprites(state, false); }
void BM_BatchNodeAddBelow(benchmark::State& state) { addSprites(state, true); }

}  // namespace

BENCHMARK(BM_BatchNodeAddOnTop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchNodeAddBelow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
