// The scheduler's tick with N per-frame update targets, and with N targets
// holding one interval timer each. The time per element must not grow with N.
#include <benchmark/benchmark.h>

#include <vector>

#include "CCScheduler.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"

namespace {

class BenchTarget : public NSObject, public CCUpdateProtocol {
    NS_CLASS(BenchTarget, NSObject)
    float total = 0;
    void update(float dt) override { total += dt; }
    void tick(float dt) { total += dt; }
};

}  // namespace

NS_IMPLEMENT_CLASS(BenchTarget, NSObject, cls.method("tick:", &BenchTarget::tick);)

namespace {

std::vector<Ref<BenchTarget>> makeTargets(int n) {
    std::vector<Ref<BenchTarget>> targets;
    targets.reserve(n);
    for (int i = 0; i < n; ++i) targets.push_back(Ref<BenchTarget>::adopt(new BenchTarget()));
    return targets;
}

void BM_TickUpdates(benchmark::State& state) {
    NSAutoreleasePool pool;
    const int n = static_cast<int>(state.range(0));
    auto targets = makeTargets(n);
    CCScheduler* scheduler = CCScheduler::sharedScheduler();
    // Mixed priorities, as a game has them.
    for (int i = 0; i < n; ++i) scheduler->scheduleUpdateForTarget(targets[i], (i % 3) - 1, false);
    for (auto _ : state) scheduler->tick(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
    CCScheduler::purgeSharedScheduler();
}

void BM_TickIntervalTimers(benchmark::State& state) {
    NSAutoreleasePool pool;
    const int n = static_cast<int>(state.range(0));
    auto targets = makeTargets(n);
    CCScheduler* scheduler = CCScheduler::sharedScheduler();
    for (int i = 0; i < n; ++i) scheduler->scheduleSelector(sel("tick:"), targets[i], 0.05f, false);
    for (auto _ : state) scheduler->tick(1.0f / 60);  // each timer fires every third tick
    state.SetItemsProcessed(state.iterations() * n);
    CCScheduler::purgeSharedScheduler();
}

// Registration and removal of every target, for the hash tables' sake.
void BM_ScheduleAndUnschedule(benchmark::State& state) {
    NSAutoreleasePool pool;
    const int n = static_cast<int>(state.range(0));
    auto targets = makeTargets(n);
    CCScheduler* scheduler = CCScheduler::sharedScheduler();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            scheduler->scheduleUpdateForTarget(targets[i], i % 5, false);
            scheduler->scheduleSelector(sel("tick:"), targets[i], 0.1f, false);
        }
        for (int i = 0; i < n; ++i) scheduler->unscheduleAllSelectorsForTarget(targets[i]);
    }
    state.SetItemsProcessed(state.iterations() * n);
    CCScheduler::purgeSharedScheduler();
}

}  // namespace

BENCHMARK(BM_TickUpdates)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(BM_TickIntervalTimers)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(BM_ScheduleAndUnschedule)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
