#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CCScheduler.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/Ref.h"
#include "SceneTestSupport.h"

namespace {

// A scheduling target that logs its callbacks ("A.update", "A.tick" ...) and
// can run a hook inside each.
class SchedProbe : public NSObject, public CCUpdateProtocol {
    NS_CLASS(SchedProbe, NSObject)

    std::string name;
    std::vector<std::string>* log = nullptr;
    std::vector<float> updateDts, tickDts, tockDts;
    std::function<void()> onUpdate, onTick, onTock;

    void update(float dt) override {
        record(".update");
        updateDts.push_back(dt);
        if (onUpdate) onUpdate();
    }
    void tick(float dt) {
        record(".tick");
        tickDts.push_back(dt);
        if (onTick) onTick();
    }
    void tock(float dt) {
        record(".tock");
        tockDts.push_back(dt);
        if (onTock) onTock();
    }

private:
    void record(const char* what) {
        if (log) log->push_back(name + what);
    }
};

// Reaches update: only through its registered selector.
class SelectorUpdater : public NSObject {
    NS_CLASS(SelectorUpdater, NSObject)
    std::vector<float> dts;
    void step(float dt) { dts.push_back(dt); }
};

// Registers nothing at all.
class Mute : public NSObject {
    NS_CLASS(Mute, NSObject)
};

}  // namespace

NS_IMPLEMENT_CLASS(SchedProbe, NSObject, cls.method("tick:", &SchedProbe::tick);
                   cls.method("tock:", &SchedProbe::tock);)
NS_IMPLEMENT_CLASS(SelectorUpdater, NSObject, cls.method("update:", &SelectorUpdater::step);)
NS_IMPLEMENT_CLASS(Mute, NSObject)

namespace {

class SchedulerTest : public SceneTest {
protected:
    SchedProbe* probe(const std::string& name) {
        auto* p = NSCreate<SchedProbe>();
        p->name = name;
        p->log = &log;
        return p;
    }
    CCScheduler* scheduler() { return CCScheduler::sharedScheduler(); }

    std::vector<std::string> log;
};

TEST_F(SchedulerTest, UpdatesRunByPriorityThenTimers) {
    SchedProbe* p5 = probe("p5");
    SchedProbe* n1 = probe("n1");
    SchedProbe* z1 = probe("z1");
    SchedProbe* n2 = probe("n2");
    SchedProbe* z2 = probe("z2");
    scheduler()->scheduleSelector(sel("tick:"), n1, 0, false);  // a timer runs after every update
    scheduler()->scheduleUpdateForTarget(p5, 5, false);
    scheduler()->scheduleUpdateForTarget(n1, -1, false);
    scheduler()->scheduleUpdateForTarget(z1, 0, false);
    scheduler()->scheduleUpdateForTarget(n2, -1, false);
    scheduler()->scheduleUpdateForTarget(z2, 0, false);

    tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"n1.update", "n2.update", "z1.update", "z2.update", "p5.update",
                                             "n1.tick"}));
}

// Many registrations and removals in mixed order: the calls stay a stable
// sort by priority of the registrations that remain.
TEST_F(SchedulerTest, UpdateOrderSurvivesManyInsertionsAndRemovals) {
    std::mt19937 random(7);
    std::vector<SchedProbe*> targets;
    std::vector<std::pair<int, int>> live;  // (priority, registration number)
    int registration = 0;
    for (int i = 0; i < 300; ++i) {
        SchedProbe* p = probe(std::to_string(i));
        targets.push_back(p);
        const int priority = static_cast<int>(random() % 7) - 3;
        scheduler()->scheduleUpdateForTarget(p, priority, false);
        live.emplace_back(priority, registration++);
        if (random() % 4 == 0) {
            // Drop a random earlier registration and register it again later.
            const size_t k = random() % live.size();
            SchedProbe* gone = targets[live[k].second];
            scheduler()->unscheduleUpdateForTarget(gone);
            live.erase(live.begin() + k);
            const int again = static_cast<int>(random() % 7) - 3;
            scheduler()->scheduleUpdateForTarget(gone, again, false);
            targets.push_back(gone);
            live.emplace_back(again, registration++);
        }
    }
    std::stable_sort(live.begin(), live.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string> expected;
    for (auto& [priority, number] : live) expected.push_back(targets[number]->name + ".update");
    tick(0.1f);
    EXPECT_EQ(log, expected);
}

TEST_F(SchedulerTest, TimersRunTargetByTargetInFirstTimerOrder) {
    SchedProbe* a = probe("a");
    SchedProbe* b = probe("b");
    scheduler()->scheduleSelector(sel("tick:"), b, 0, false);
    scheduler()->scheduleSelector(sel("tick:"), a, 0, false);
    scheduler()->scheduleSelector(sel("tock:"), b, 0, false);
    tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b.tick", "b.tock", "a.tick"}));
}

TEST_F(SchedulerTest, UpdateCallsThroughTheRegisteredSelectorToo) {
    auto* target = NSCreate<SelectorUpdater>();
    scheduler()->scheduleUpdateForTarget(target, 0, false);
    tick(0.25f);
    EXPECT_EQ(target->dts, std::vector<float>{0.25f});

    auto* mute = NSCreate<Mute>();
    EXPECT_EQ(assertionReason([&] { scheduler()->scheduleUpdateForTarget(mute, 0, false); }),
              "CCScheduler: Mute has no update: to call");
    EXPECT_EQ(assertionReason([&] { scheduler()->scheduleSelector(sel("tick:"), mute, 0, false); }),
              "CCTimer: Mute does not respond to tick: with one argument");
    EXPECT_FALSE(scheduler()->isUpdateScheduled(mute));
}

// Unscheduling from inside an update takes effect at once for the rest of the
// tick, frees the entry at the end of the tick, and a re-schedule in the same
// tick revives the entry with its old priority.
TEST_F(SchedulerTest, UpdateUnschedulingDuringTheTick) {
    SchedProbe* a = probe("a");
    SchedProbe* b = probe("b");
    SchedProbe* c = probe("c");
    scheduler()->scheduleUpdateForTarget(a, -5, false);
    scheduler()->scheduleUpdateForTarget(b, 0, false);
    scheduler()->scheduleUpdateForTarget(c, 7, false);
    const unsigned bRetains = b->retainCount();

    // a drops b (later in the lists) and itself.
    a->onUpdate = [&] {
        scheduler()->unscheduleUpdateForTarget(b);
        scheduler()->unscheduleUpdateForTarget(a);
        EXPECT_EQ(b->retainCount(), bRetains);  // only marked while the tick runs
    };
    tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "c.update"}));
    EXPECT_EQ(b->retainCount(), bRetains - 1);
    EXPECT_FALSE(scheduler()->isUpdateScheduled(a));

    // c unschedules itself and schedules again at another priority: it stays
    // where it was (after b's new entry at 3).
    log.clear();
    scheduler()->scheduleUpdateForTarget(b, 3, false);
    c->onUpdate = [&] {
        if (c->updateDts.size() > 2) return;  // only in the first of the next two ticks
        scheduler()->unscheduleUpdateForTarget(c);
        scheduler()->scheduleUpdateForTarget(c, -100, false);
    };
    tick(0.1f);
    tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b.update", "c.update", "b.update", "c.update"}));
    EXPECT_TRUE(scheduler()->isUpdateScheduled(c));
}

TEST_F(SchedulerTest, IntervalTimerFiresWithTheAccumulatedTime) {
    SchedProbe* a = probe("a");
    scheduler()->scheduleSelector(sel("tick:"), a, 0.5f, false);
    int tickNumber = 0;
    std::vector<int> firedOn;
    a->onTick = [&] { firedOn.push_back(tickNumber); };
    // The first tick only starts the clock; then 0.2 + 0.2 + 0.2 >= 0.5.
    for (tickNumber = 1; tickNumber <= 10; ++tickNumber) tick(0.2f);
    EXPECT_EQ(firedOn, (std::vector<int>{4, 7, 10}));
    ASSERT_EQ(a->tickDts.size(), 3u);
    for (float dt : a->tickDts) EXPECT_NEAR(dt, 0.6f, 1e-5f);
}

TEST_F(SchedulerTest, IntervalZeroFiresEveryTickStartingWithZero) {
    SchedProbe* a = probe("a");
    scheduler()->scheduleSelector(sel("tick:"), a, 0, false);
    tick(0.3f);
    tick(0.1f);
    EXPECT_EQ(a->tickDts, (std::vector<float>{0.0f, 0.1f}));
}

TEST_F(SchedulerTest, TimeScaleScalesUpdatesAndTimers) {
    SchedProbe* a = probe("a");
    scheduler()->setTimeScale(0.5f);
    scheduler()->scheduleUpdateForTarget(a, 0, false);
    scheduler()->scheduleSelector(sel("tick:"), a, 0.1f, false);
    for (int i = 0; i < 3; ++i) tick(0.1f);
    EXPECT_EQ(a->updateDts, (std::vector<float>{0.05f, 0.05f, 0.05f}));
    EXPECT_EQ(a->tickDts, std::vector<float>{0.1f});  // 0 (start), 0.05, 0.1: fired on the third tick
}

TEST_F(SchedulerTest, PauseSkipsBothKindsAndResumeKeepsElapsedTime) {
    SchedProbe* a = probe("a");
    scheduler()->scheduleUpdateForTarget(a, 0, false);
    scheduler()->scheduleSelector(sel("tick:"), a, 0.5f, false);
    tick(0.2f);  // starts the clock
    tick(0.2f);  // 0.2
    scheduler()->pauseTarget(a);
    EXPECT_TRUE(scheduler()->isTargetPaused(a));
    for (int i = 0; i < 5; ++i) tick(0.2f);
    EXPECT_EQ(a->updateDts.size(), 2u);
    EXPECT_NEAR(scheduler()->timerForSelector(sel("tick:"), a)->elapsed(), 0.2f, 1e-6f);

    scheduler()->resumeTarget(a);
    tick(0.2f);  // 0.4
    EXPECT_TRUE(a->tickDts.empty());
    tick(0.2f);  // 0.6: fires
    ASSERT_EQ(a->tickDts.size(), 1u);
    EXPECT_NEAR(a->tickDts[0], 0.6f, 1e-5f);
    EXPECT_EQ(a->updateDts.size(), 4u);

    // A second timer of a paused target must be scheduled paused.
    scheduler()->pauseTarget(a);
    EXPECT_EQ(assertionReason([&] { scheduler()->scheduleSelector(sel("tock:"), a, 0, false); }),
              "CCScheduler. Trying to schedule a selector with a pause value different than the target");
    EXPECT_EQ(assertionReason([&] { scheduler()->pauseTarget(nullptr); }), "target must be non nil");
    EXPECT_EQ(assertionReason([&] { scheduler()->resumeTarget(nullptr); }), "target must be non nil");
    scheduler()->pauseTarget(probe("unknown"));  // no registrations: nothing happens
}

TEST_F(SchedulerTest, SchedulingTheSameSelectorAgainOnlyChangesTheInterval) {
    SchedProbe* a = probe("a");
    scheduler()->scheduleSelector(sel("tick:"), a, 1.0f, false);
    CCTimer* timer = scheduler()->timerForSelector(sel("tick:"), a);
    tick(0.1f);
    tick(0.3f);
    scheduler()->scheduleSelector(sel("tick:"), a, 0.5f, false);
    EXPECT_EQ(scheduler()->timerForSelector(sel("tick:"), a), timer);
    EXPECT_EQ(timer->interval(), 0.5f);
    EXPECT_NEAR(timer->elapsed(), 0.3f, 1e-6f);
    tick(0.3f);
    EXPECT_EQ(a->tickDts.size(), 1u);  // one timer, fired once at 0.6
}

// A timer that unschedules itself stays alive until its call returns (the
// sanitizer sees any use after free), and the next timer still runs.
TEST_F(SchedulerTest, TimerRemovalDuringTheTimerRun) {
    SchedProbe* a = probe("a");
    SchedProbe* b = probe("b");
    scheduler()->scheduleSelector(sel("tick:"), a, 0, false);
    scheduler()->scheduleSelector(sel("tock:"), a, 0, false);
    scheduler()->scheduleSelector(sel("tick:"), b, 0, false);
    const unsigned aRetains = a->retainCount();

    a->onTick = [&] {
        CCTimer* self = scheduler()->timerForSelector(sel("tick:"), a);
        scheduler()->unscheduleSelector(sel("tick:"), a);
        EXPECT_EQ(self->selector(), sel("tick:"));
    };
    tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.tick", "a.tock", "b.tick"}));
    EXPECT_FALSE(scheduler()->isScheduled(sel("tick:"), a));

    // The last timer of a target going from its own callback: the target's
    // other timers of this run stop, the entry goes after the run.
    log.clear();
    scheduler()->scheduleSelector(sel("tick:"), a, 0, false);  // order now: tock, tick
    a->onTock = [&] { scheduler()->unscheduleAllSelectorsForTarget(a); };
    tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.tock", "b.tick"}));
    EXPECT_EQ(a->retainCount(), aRetains - 1);

    // Unscheduling another target's timers in the middle of the run.
    log.clear();
    SchedProbe* c = probe("c");
    scheduler()->scheduleSelector(sel("tick:"), c, 0, false);
    b->onTick = [&] { scheduler()->unscheduleSelector(sel("tick:"), c); };
    tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b.tick"}));

    // A timer added to the running target during its run is reached in the same tick.
    log.clear();
    b->onTick = [&] { scheduler()->scheduleSelector(sel("tock:"), b, 0, false); };
    tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b.tick", "b.tock"}));
}

TEST_F(SchedulerTest, RegistrationsRetainTheTargetUntilUnscheduled) {
    SchedProbe* a = probe("a");
    const unsigned base = a->retainCount();
    scheduler()->scheduleSelector(sel("tick:"), a, 0, false);
    scheduler()->scheduleSelector(sel("tock:"), a, 0, false);
    scheduler()->scheduleUpdateForTarget(a, 0, false);
    EXPECT_EQ(a->retainCount(), base + 2);
    scheduler()->unscheduleSelector(sel("tick:"), a);
    EXPECT_EQ(a->retainCount(), base + 2);
    scheduler()->unscheduleSelector(sel("tock:"), a);
    EXPECT_EQ(a->retainCount(), base + 1);
    scheduler()->unscheduleAllSelectorsForTarget(a);  // drops the update entry too
    EXPECT_EQ(a->retainCount(), base);

    // Harmless misuse is ignored.
    scheduler()->unscheduleSelector(nullptr, nullptr);
    scheduler()->unscheduleSelector(sel("tick:"), a);
    scheduler()->unscheduleUpdateForTarget(nullptr);
    scheduler()->unscheduleAllSelectorsForTarget(nullptr);
    EXPECT_EQ(assertionReason([&] { scheduler()->unscheduleSelector(sel("tick:"), nullptr); }),
              "Target MUST not be nil");
    EXPECT_EQ(assertionReason([&] { scheduler()->unscheduleSelector(nullptr, a); }), "Selector MUST not be NULL");
    EXPECT_EQ(assertionReason([&] { scheduler()->scheduleSelector(nullptr, a, 0, false); }),
              "Argument selector must be non-nil");
    EXPECT_EQ(assertionReason([&] { scheduler()->scheduleSelector(sel("tick:"), nullptr, 0, false); }),
              "Argument target must be non-nil");

    // Purging the scheduler lets everything go.
    scheduler()->scheduleSelector(sel("tick:"), a, 0, false);
    scheduler()->scheduleUpdateForTarget(a, 0, false);
    CCScheduler::purgeSharedScheduler();
    EXPECT_EQ(a->retainCount(), base);
}

TEST_F(SchedulerTest, SingletonAndTimerConstruction) {
    CCScheduler* shared = scheduler();
    EXPECT_EQ(scheduler(), shared);
    EXPECT_EQ(assertionReason([] { delete new CCScheduler(); }),
              "Attempted to allocate a second instance of a singleton.");
    EXPECT_EQ(assertionReason([] { Ref<CCTimer>::adopt(new CCTimer())->init(); }), "CCTimer: Init not supported.");

    SchedProbe* a = probe("a");
    CCTimer* timer = CCTimer::timerWithTarget(a, sel("tock:"), 2.0f);
    EXPECT_EQ(timer->interval(), 2.0f);
    EXPECT_EQ(timer->elapsed(), -1.0f);
    EXPECT_EQ(timer->target(), a);
    const std::string text = timer->description();
    EXPECT_EQ(text.rfind("<CCTimer = ", 0), 0u) << text;
    EXPECT_NE(text.find(" | target:SchedProbe selector:(tock:)>"), std::string::npos) << text;
}

}  // namespace
