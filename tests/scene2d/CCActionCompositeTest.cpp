// Sequences, spawns, repeats, delays and reverse time: how the normalised
// time reaches the inner actions, and how the list constructors nest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCNode.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/Ref.h"
#include "SceneTestSupport.h"
#include "Support/CGPointExtension.h"

namespace {

// A timed action that logs "N start", "N <t>", "N stop" into a shared log.
class TimeLog : public CCActionInterval {
    NS_CLASS(TimeLog, CCActionInterval)

    std::string name;
    std::vector<std::string>* log = nullptr;
    bool reversed = false;

    static TimeLog* make(const char* name, float duration, std::vector<std::string>* log) {
        TimeLog* a = NSMakeAutoreleased<TimeLog>([&](TimeLog* t) { return t->initWithDuration(duration); });
        a->name = name;
        a->log = log;
        return a;
    }
    void startWithTarget(NSObject* target) override {
        CCActionInterval::startWithTarget(target);
        record("start");
    }
    void update(float t) override { record(NSFormat("%g", t)); }
    void stop() override {
        record("stop");
        CCActionInterval::stop();
    }
    TimeLog* reverse() override {
        TimeLog* r = make((name + "'").c_str(), duration_, log);
        r->reversed = true;
        return r;
    }
    NSObject* copyWithZone(void*) const override {
        auto* c = static_cast<TimeLog*>(CCActionInterval::copyWithZone(nullptr));
        c->name = name + "#";
        c->log = log;
        return c;
    }

private:
    void record(const std::string& what) {
        if (log) log->push_back(name + " " + what);
    }
};

// A sequence subclass: copies and reverses must keep it.
class MySequence : public CCSequence {
    NS_CLASS(MySequence, CCSequence)
};

}  // namespace

NS_IMPLEMENT_CLASS(TimeLog, CCActionInterval)
NS_IMPLEMENT_CLASS(MySequence, CCSequence)

namespace {

using Log = std::vector<std::string>;

class CompositeTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        node->onEnter();  // a node that is not running gets its actions paused
    }
    void run(CCAction* action) { node->runAction(action); }

    Ref<CCNode> node = CCNode::node();
    Log log;
};

TEST_F(CompositeTest, SequenceSplitsItsTimeAndHandsOverAtTheSplit) {
    // 1 s + 1 s: the split is at 0.5; steps of 0.25 s.
    run(CCSequence::actions(TimeLog::make("A", 1, &log), TimeLog::make("B", 1, &log)));
    for (int i = 0; i < 9; ++i) tick(0.25f);
    EXPECT_EQ(log, (Log{"A start", "A 0", "A 0.25", "A 0.5", "A 0.75", "A 1", "A stop", "B start", "B 0", "B 0.25",
                        "B 0.5", "B 0.75", "B 1", "A stop", "B stop"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // An uneven split: 1 s + 3 s gives 0.25.
    log.clear();
    CCSequence* uneven = CCSequence::actionOne(TimeLog::make("A", 1, &log), TimeLog::make("B", 3, &log));
    EXPECT_EQ(uneven->duration(), 4.0f);
    uneven->startWithTarget(node);
    uneven->update(0.125f);
    uneven->update(0.625f);
    EXPECT_EQ(log, (Log{"A start", "A 0.5", "A 1", "A stop", "B start", "B 0.5"}));
}

TEST_F(CompositeTest, ASequenceJumpedOverInOneFrameStillFinishesItsFirstAction) {
    // The first step gives t = 0; one long frame then takes it to 1.
    run(CCSequence::actions(TimeLog::make("A", 1, &log), TimeLog::make("B", 1, &log)));
    tick(0.1f);
    tick(10.0f);
    EXPECT_EQ(log, (Log{"A start", "A 0", "A 1", "A stop", "B start", "B 1", "A stop", "B stop"}));

    // Its very first update at 1: the first action still starts, ends and stops.
    log.clear();
    CCSequence* seq = CCSequence::actionOne(TimeLog::make("A", 1, &log), TimeLog::make("B", 1, &log));
    seq->startWithTarget(node);
    seq->update(1);
    EXPECT_EQ(log, (Log{"A start", "A 1", "A stop", "B start", "B 1"}));
}

TEST_F(CompositeTest, InstantActionsInASequenceFireAtTheirPointInTime) {
    auto mark = [&](const char* what) { return CCCallBlock::actionWithBlock([&, what] { log.push_back(what); }); };

    // Two instant actions: both fire at the first step, in order; not before.
    run(CCSequence::actions(mark("a"), mark("b")));
    EXPECT_TRUE(log.empty());
    tick(1.0f / 60);
    EXPECT_EQ(log, (Log{"a", "b"}));

    // Between timed actions: when t reaches the split.
    log.clear();
    run(CCSequence::actions(TimeLog::make("A", 1, &log), mark("mid"), TimeLog::make("B", 1, &log)));
    tick(0.5f);
    tick(0.5f);
    EXPECT_EQ(log, (Log{"A start", "A 0", "A 0.5"}));
    tick(0.5f);
    // The inner pair (A, mid) is finished and stopped as a whole before B starts.
    EXPECT_EQ(log, (Log{"A start", "A 0", "A 0.5", "A 1", "A stop", "mid", "A stop", "B start", "B 0"}));
}

TEST_F(CompositeTest, SpawnRunsBothAndPadsTheShorterOne) {
    Ref<CCNode> target = CCNode::node();
    CCSpawn* spawn = CCSpawn::actionOne(CCMoveBy::actionWithDuration(1, ccp(30, 0)),
                                        CCRotateBy::actionWithDuration(3, 90));
    EXPECT_EQ(spawn->duration(), 3.0f);
    spawn->startWithTarget(target);
    spawn->update(0);
    spawn->update(1.0f / 3);
    EXPECT_EQ(target->position().x, 30.0f);  // the short action is at its end...
    spawn->update(0.5f);
    EXPECT_EQ(target->position().x, 30.0f);  // ...and holds it
    EXPECT_EQ(target->rotation(), 45.0f);
    spawn->update(1);
    EXPECT_EQ(target->rotation(), 90.0f);

    // The padding is a sequence of the short action and a delay of the
    // difference, on whichever side is shorter; equal durations get none.
    struct Case {
        float d1, d2;
        bool padOne, padTwo;
    } cases[] = {{1, 3, true, false}, {3, 1, false, true}, {2, 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(NSFormat("%g and %g", c.d1, c.d2));
        TimeLog* one = TimeLog::make("A", c.d1, &log);
        TimeLog* two = TimeLog::make("B", c.d2, &log);
        CCSpawn* s = CCSpawn::actionOne(one, two);
        EXPECT_EQ(s->duration(), std::max(c.d1, c.d2));
        auto* padded = NSCast<CCSequence>(c.padOne ? s->one() : s->two());
        if (c.padOne || c.padTwo) {
            ASSERT_NE(padded, nullptr);
            EXPECT_EQ(padded->actionAt(0), c.padOne ? one : two);
            EXPECT_EQ(padded->actionAt(1)->className(), "CCDelayTime");
            EXPECT_EQ(padded->actionAt(1)->duration(), 2.0f);
        } else {
            EXPECT_EQ(s->one(), one);
            EXPECT_EQ(s->two(), two);
        }
    }

    // The reverse reverses the stored actions, so the delay comes first.
    CCSpawn* reversed = CCSpawn::actionOne(TimeLog::make("A", 1, &log), TimeLog::make("B", 3, &log))->reverse();
    auto* first = NSCast<CCSequence>(reversed->one());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->actionAt(0)->className(), "CCDelayTime");
    EXPECT_TRUE(NSCast<TimeLog>(first->actionAt(1))->reversed);
    EXPECT_TRUE(NSCast<TimeLog>(reversed->two())->reversed);
}

TEST_F(CompositeTest, RepeatCountsItsRunsAndEndsEachOnItsTarget) {
    // Steps that land exactly on run boundaries: each run ends at its end
    // and the next begins from there, never a frame back at the start.
    node->setPosition(ccp(0, 0));
    CCRepeat* repeat = CCRepeat::actionWithAction(CCMoveBy::actionWithDuration(1, ccp(10, 0)), 4);
    EXPECT_EQ(repeat->duration(), 4.0f);
    run(repeat);
    std::vector<float> xs;
    for (int i = 0; i < 100 && node->numberOfRunningActions() > 0; ++i) {
        tick(0.5f);
        xs.push_back(node->position().x);
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 5, 10, 15, 20, 25, 30, 35, 40}));
    EXPECT_EQ(repeat->total(), 4u);

    // Boundaries crossed between steps, and the count in the log.
    CCRepeat* r2 = CCRepeat::actionWithAction(TimeLog::make("A", 1, &log), 2);
    r2->startWithTarget(node);
    r2->update(0);
    r2->update(0.75f);
    r2->update(1);
    EXPECT_TRUE(r2->isDone());
    EXPECT_EQ(log, (Log{"A start", "A 0", "A 1", "A stop", "A start", "A 0.5", "A 1"}));

    // Zero times: done after its first step, the inner action started and at 0.
    log.clear();
    CCRepeat* none = CCRepeat::actionWithAction(TimeLog::make("A", 1, &log), 0);
    run(none);
    tick(0.1f);
    EXPECT_EQ(log, (Log{"A start", "A 0", "A stop"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // An instant inner action acts once per start: at the start and at each
    // counted boundary.
    int calls = 0;
    run(CCRepeat::actionWithAction(CCCallBlock::actionWithBlock([&] { ++calls; }), 3));
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 5; ++i) tick(0.1f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(CompositeTest, EveryRunOfANestedRepeatCountsWhateverTheFrameTime) {
    // Four runs of a move and a count, nested in several ways, under one long
    // frame, a few coarse ones and many fine ones.
    int runs = 0;
    auto four = [&] {
        return CCRepeat::actionWithAction(
            CCSequence::actionOne(CCMoveBy::actionWithDuration(0.25f, ccp(10, 0)),
                                  CCCallBlock::actionWithBlock([&] { ++runs; })),
            4);
    };
    auto delay = [](float d) { return CCDelayTime::actionWithDuration(d); };
    struct Case {
        const char* name;
        std::function<CCFiniteTimeAction*()> make;
        int runs;
    } cases[] = {
        {"alone", [&] { return four(); }, 4},
        {"first in a sequence", [&] { return CCSequence::actionOne(four(), delay(1)); }, 4},
        {"second in a sequence", [&] { return CCSequence::actionOne(delay(1), four()); }, 4},
        {"in a longer spawn", [&] { return CCSpawn::actionOne(four(), delay(2)); }, 4},
        {"in a spawn of equal length", [&] { return CCSpawn::actionOne(delay(1), four()); }, 4},
        {"in a repeat in a sequence",
         [&] { return CCSequence::actionOne(CCRepeat::actionWithAction(CCSequence::actionOne(four(), delay(0.5f)), 3),
                                            delay(1)); },
         12},
    };
    for (const Case& c : cases) {
        for (float frame : {100.0f, 0.3f, 1.0f / 60}) {
            SCOPED_TRACE(std::string(c.name) + NSFormat(", frames of %g s", frame));
            runs = 0;
            node->setPosition(ccp(0, 0));
            run(c.make());
            for (int i = 0; i < 1000 && node->numberOfRunningActions() > 0; ++i) tick(frame);
            EXPECT_EQ(runs, c.runs);
            EXPECT_FLOAT_EQ(node->position().x, 10.0f * c.runs);
        }
    }

    // An instant action repeated inside a sequence acts once per run.
    for (unsigned times : {2u, 3u, 5u}) {
        SCOPED_TRACE(times);
        int calls = 0;
        run(CCSequence::actionOne(CCRepeat::actionWithAction(CCCallBlock::actionWithBlock([&] { ++calls; }), times),
                                  delay(0.1f)));
        for (int i = 0; i < 20; ++i) tick(1.0f / 60);
        EXPECT_EQ(calls, static_cast<int>(times));
    }
}

TEST_F(CompositeTest, ABlinkEndsAsItWouldAlone) {
    // Two blinks over 1 s at 60 frames a second: alone, its last frame before
    // the end shows the node and the final update keeps it so.
    auto blink = [] { return CCBlink::actionWithDuration(1, 2); };
    auto delay = [](float d) { return CCDelayTime::actionWithDuration(d); };
    struct Case {
        const char* name;
        std::function<CCAction*()> make;
    } cases[] = {
        {"alone", [&] { return blink(); }},
        {"first in a sequence", [&] { return CCSequence::actionOne(blink(), delay(0.5f)); }},
        {"last in a sequence", [&] { return CCSequence::actionOne(delay(0.5f), blink()); }},
        {"in a longer spawn", [&] { return CCSpawn::actionOne(blink(), delay(2)); }},
        {"in a spawn of equal length", [&] { return CCSpawn::actionOne(blink(), delay(1)); }},
        {"in a repeat", [&] { return CCRepeat::actionWithAction(blink(), 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->setVisible(false);
        run(c.make());
        for (int i = 0; i < 400 && node->numberOfRunningActions() > 0; ++i) tick(1.0f / 60);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
        EXPECT_TRUE(node->visible());
    }
}

TEST_F(CompositeTest, ABlinkEndsTheSameAtAnyStepAloneAndInEveryComposite) {
    // Four blinks over 1 s; steps that land exactly on slice edges and on the
    // end (0.125 s, 0.25 s, 0.5 s, 1 s), steps that do not, and one long step.
    auto blink = [] { return CCBlink::actionWithDuration(1, 4); };
    auto delay = [](float d) { return CCDelayTime::actionWithDuration(d); };
    struct Case {
        const char* name;
        std::function<CCAction*()> make;
    } cases[] = {
        {"alone", [&] { return blink(); }},
        {"first in a sequence", [&] { return CCSequence::actionOne(blink(), delay(0.3f)); }},
        {"last in a sequence", [&] { return CCSequence::actionOne(delay(0.3f), blink()); }},
        {"last after an equal delay", [&] { return CCSequence::actionOne(delay(1), blink()); }},
        {"padded in a spawn", [&] { return CCSpawn::actionOne(delay(1.7f), blink()); }},
        {"repeated", [&] { return CCRepeat::actionWithAction(blink(), 3); }},
        {"repeated in a sequence", [&] { return CCSequence::actionOne(delay(0.1f), CCRepeat::actionWithAction(blink(), 2)); }},
        {"reversed", [&] { return blink()->reverse(); }},
    };
    for (const float step : {0.125f, 0.25f, 0.5f, 1.0f, 1.0f / 60, 0.1f, 0.3f, 1.0f / 3, 5.0f}) {
        for (const Case& c : cases) {
            for (bool startVisible : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + NSFormat(", steps of %g s, starting %s", step,
                                                            startVisible ? "visible" : "hidden"));
                node->setVisible(startVisible);
                run(c.make());
                for (int i = 0; i < 1000 && node->numberOfRunningActions() > 0; ++i) tick(step);
                EXPECT_EQ(node->numberOfRunningActions(), 0u);
                EXPECT_TRUE(node->visible());
            }
        }
    }
}

TEST_F(CompositeTest, ReversesRunBackwards) {
    // A sequence reversed: the reversed second action first.
    CCSequence* seq = CCSequence::actionOne(CCMoveBy::actionWithDuration(1, ccp(10, 0)),
                                            CCMoveBy::actionWithDuration(1, ccp(0, 5)));
    CCSequence* back = seq->reverse();
    auto* firstBack = NSCast<CCMoveBy>(back->actionAt(0));
    ASSERT_NE(firstBack, nullptr);
    EXPECT_EQ(firstBack->delta().y, -5.0f);
    node->setPosition(ccp(1, 2));
    run(CCSequence::actions(seq, back));
    for (int i = 0; i < 10; ++i) tick(0.5f);
    EXPECT_EQ(node->position().x, 1.0f);
    EXPECT_EQ(node->position().y, 2.0f);

    // Reverse time runs a move from its end to its start.
    node->setPosition(ccp(0, 0));
    CCReverseTime* rt = CCReverseTime::actionWithAction(CCMoveBy::actionWithDuration(1, ccp(10, 0)));
    rt->startWithTarget(node);
    rt->update(0);
    EXPECT_EQ(node->position().x, 10.0f);
    rt->update(0.75f);
    EXPECT_EQ(node->position().x, 2.5f);
    rt->update(1);
    EXPECT_EQ(node->position().x, 0.0f);
    // Its reverse is a copy of the inner action; a delay's is a delay.
    EXPECT_EQ(rt->reverse()->className(), "CCMoveBy");
    EXPECT_NE(rt->reverse(), rt->innerAction());
    EXPECT_EQ(CCDelayTime::actionWithDuration(2)->reverse()->duration(), 2.0f);

    // The repeat reverses its inner action and keeps the count.
    CCRepeat* rep = CCRepeat::actionWithAction(TimeLog::make("A", 1, &log), 3)->reverse();
    EXPECT_EQ(rep->times(), 3u);
    EXPECT_TRUE(NSCast<TimeLog>(rep->innerAction())->reversed);
}

TEST_F(CompositeTest, ListConstructorsNestFromTheLeft) {
    TimeLog* a = TimeLog::make("A", 1, &log);
    TimeLog* b = TimeLog::make("B", 1, &log);
    TimeLog* c = TimeLog::make("C", 1, &log);

    CCSequence* seq = CCSequence::actions(a, b, c);
    auto* head = NSCast<CCSequence>(seq->actionAt(0));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->actionAt(0), a);
    EXPECT_EQ(head->actionAt(1), b);
    EXPECT_EQ(seq->actionAt(1), c);
    EXPECT_EQ(seq->duration(), 3.0f);
    EXPECT_EQ(CCSequence::actions(a), a);

    auto* fromArray = NSCast<CCSequence>(CCSequence::actionsWithArray(NSArray::arrayWithObjects({a, b, c})));
    ASSERT_NE(fromArray, nullptr);
    EXPECT_EQ(NSCast<CCSequence>(fromArray->actionAt(0))->actionAt(1), b);
    EXPECT_EQ(CCSequence::actionsWithArray(NSArray::arrayWithObject(a)), a);

    CCSpawn* spawn = CCSpawn::actions(a, b, c);
    auto* inner = NSCast<CCSpawn>(spawn->one());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->one(), a);
    EXPECT_EQ(inner->two(), b);
    EXPECT_EQ(spawn->two(), c);
    auto* spawnFromArray = NSCast<CCSpawn>(CCSpawn::actionsWithArray(NSArray::arrayWithObjects({a, b, c})));
    ASSERT_NE(spawnFromArray, nullptr);
    EXPECT_EQ(spawnFromArray->two(), c);
}

TEST_F(CompositeTest, CopiesAreDeepAndKeepTheReceiversClass) {
    auto* mine = NSMakeAutoreleased<MySequence>([&](MySequence* s) {
        return s->initOne(TimeLog::make("A", 1, &log), TimeLog::make("B", 2, &log));
    });
    Ref<CCSequence> copy = Ref<CCSequence>::adopt(static_cast<CCSequence*>(mine->copy()));
    EXPECT_EQ(copy->className(), "MySequence");
    EXPECT_EQ(copy->duration(), 3.0f);
    EXPECT_EQ(NSCast<TimeLog>(copy->actionAt(0))->name, "A#");
    EXPECT_EQ(mine->reverse()->className(), "MySequence");

    Ref<CCSpawn> spawnCopy = Ref<CCSpawn>::adopt(
        static_cast<CCSpawn*>(CCSpawn::actionOne(TimeLog::make("A", 1, &log), TimeLog::make("B", 1, &log))->copy()));
    EXPECT_EQ(NSCast<TimeLog>(spawnCopy->two())->name, "B#");

    Ref<CCRepeat> repeatCopy =
        Ref<CCRepeat>::adopt(static_cast<CCRepeat*>(CCRepeat::actionWithAction(TimeLog::make("A", 1, &log), 5)->copy()));
    EXPECT_EQ(repeatCopy->times(), 5u);
    EXPECT_EQ(NSCast<TimeLog>(repeatCopy->innerAction())->name, "A#");

    Ref<CCReverseTime> rtCopy = Ref<CCReverseTime>::adopt(
        static_cast<CCReverseTime*>(CCReverseTime::actionWithAction(TimeLog::make("A", 1, &log))->copy()));
    EXPECT_EQ(NSCast<TimeLog>(rtCopy->innerAction())->name, "A#");
}

TEST_F(CompositeTest, MisuseAsserts) {
    TimeLog* a = TimeLog::make("A", 1, &log);
    TimeLog* b = TimeLog::make("B", 1, &log);
    struct Case {
        const char* reason;
        std::function<void()> call;
    } cases[] = {
        {"Sequence: arguments must be non-nil", [&] { CCSequence::actionOne(a, nullptr); }},
        {"Sequence: arguments must be non-nil", [&] { CCSequence::actions(a, b, nullptr); }},
        {"Sequence: re-init using the same parameters is not supported",
         [&] {
             CCSequence* s = CCSequence::actionOne(a, b);
             s->initOne(b, TimeLog::make("C", 1, &log));
         }},
        {"Spawn: arguments must be non-nil", [&] { CCSpawn::actionOne(nullptr, b); }},
        {"Spawn: reinit using same parameters is not supported",
         [&] {
             CCSpawn* s = CCSpawn::actionOne(a, b);
             s->initOne(TimeLog::make("C", 1, &log), a);
         }},
        {"CCReverseTime: action should not be nil", [&] { CCReverseTime::actionWithAction(nullptr); }},
        {"CCReverseTime: re-init doesn't support using the same arguments",
         [&] {
             CCReverseTime* r = CCReverseTime::actionWithAction(a);
             r->initWithAction(a);
         }},
        {"CCIntervalAction: reverse not implemented.", [&] { CCMoveTo::actionWithDuration(1, ccp(0, 0))->reverse(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(assertionReason(c.call), c.reason);
    }

    try {
        CCSequence::actionOne(nullptr, nullptr);
        ADD_FAILURE() << "no assertion";
    } catch (const NSException& e) {
        EXPECT_EQ(e.file(), "libs/GameEngine/libs/scene2d/CCActionInterval");
    }
}

}  // namespace
