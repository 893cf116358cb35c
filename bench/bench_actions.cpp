// The action manager's pass with N running actions spread over M targets.
// The time per action must not grow with N or M.
#include <benchmark/benchmark.h>

#include <vector>

#include "CCAction.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCNode.h"
#include "CCScheduler.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"

namespace {

void BM_ActionManagerPass(benchmark::State& state) {
    NSAutoreleasePool pool;
    const int actions = static_cast<int>(state.range(0));
    const int targets = static_cast<int>(state.range(1));
    std::vector<Ref<CCNode>> nodes;
    nodes.reserve(targets);
    for (int i = 0; i < targets; ++i) nodes.push_back(Ref<CCNode>::adopt(new CCNode()));
    CCActionManager* manager = CCActionManager::sharedManager();
    for (int i = 0; i < actions; ++i) {
        // Moves that never end, so every pass steps every action.
        CCMoveBy* move = CCMoveBy::actionWithDuration(1.0f, CGPointMake(1, 1));
        manager->addAction(CCRepeatForever::actionWithAction(move), nodes[static_cast<size_t>(i % targets)], false);
    }
    for (auto _ : state) manager->update(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * actions);
    manager->removeAllActions();
    CCActionManager::purgeSharedManager();
    CCScheduler::purgeSharedScheduler();
}

}  // namespace

BENCHMARK(BM_ActionManagerPass)
    ->ArgsProduct({{10, 100, 1000, 10000}, {10, 100, 1000}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
