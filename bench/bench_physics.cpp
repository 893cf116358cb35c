// One game tick of the physics world (two Box2D steps of 1/120 s, then every
// object's sprite follows its body) for N moving bodies, with contacts: round
// bodies bounce elastically inside a walled arena whose area grows with N, so
// that each body meets about as many others at every size. The cost per body
// should stay flat from 10 to 1,000 bodies.
//
//   ./build/rel/bench/bench_physics --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "CCNode.h"
#include "CCSprite.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"

namespace {

// Counts the begin-contacts it hears.
struct Ball : GameEnginePhysicObject {
    long* contacts = nullptr;
    void collidesWith(GameEnginePhysicObject*, b2Contact*) override { ++*contacts; }
};

// Points of arena per body: a body of radius 4 points on a 24-point grid.
constexpr float kSpacing = 24;

void BM_PhysicsTick(benchmark::State& state) {
    NSAutoreleasePool pool;
    const int n = static_cast<int>(state.range(0));
    // The arena holds exactly n cells' area; bodies start on a grid of
    // side × side places across it.
    const float extent = std::sqrt(static_cast<float>(n)) * kSpacing;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));

    Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPointZero);
    world->setStepsPerTick(2);
    Ref<CCNode> layer = CCNode::node();
    Ref<GameEnginePhysicObject> walls = NSCreate<GameEnginePhysicObject>();
    walls->createRawBodyInWorld(world, CGPointZero);
    const CGPoint corners[] = {{0, 0}, {extent, 0}, {extent, extent}, {0, extent}, {0, 0}};
    for (int i = 0; i < 4; ++i) walls->addEdgeFrom(corners[i], corners[i + 1], false, 0, 0, 1, false);

    long contacts = 0;
    std::vector<Ref<Ball>> balls;
    srandom(11);
    for (int i = 0; i < n; ++i) {
        Ref<Ball> ball = Ref<Ball>::adopt(new Ball());
        ball->init();
        ball->contacts = &contacts;
        const float place = extent / static_cast<float>(side);
        const CGPoint p = CGPointMake(place * (static_cast<float>(i % side) + 0.5f),
                                      place * (static_cast<float>(i / side) + 0.5f));
        ball->createCircleBody(world, p, 4, 1, 0, 1, false, false);
        CCSprite* sprite = CCSprite::node();
        layer->addChild(sprite);
        ball->setSprite(sprite);
        balls.push_back(ball);
    }
    // Contacts drain the gas slowly (slow impacts do not bounce, and bodies
    // at rest sleep): it is stirred anew every ten seconds of play, untimed.
    auto stir = [&] {
        for (Ref<Ball>& ball : balls) {
            const float angle = static_cast<float>(random() % 360) * 0.0174532924f;
            ball->setVelocity(CGPointMake(4 * std::cos(angle), 4 * std::sin(angle)));
        }
    };
    stir();
    for (int i = 0; i < 120; ++i) world->tick(1.0f / 60);  // mixed before timing

    contacts = 0;
    long ticks = 0;
    for (auto _ : state) {
        world->tick(1.0f / 60);
        if (++ticks % 600 == 0) {
            state.PauseTiming();
            stir();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    // Time per body and tick, printed with its unit (e.g. "950ns").
    state.counters["per_body"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["contacts_per_body_tick"] =
        static_cast<double>(contacts) / (static_cast<double>(state.iterations()) * n);
}

}  // namespace

BENCHMARK(BM_PhysicsTick)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Arg(1000);
BENCHMARK_MAIN();
