/*
 * Runs the shared action manager, and the timed, repeating, speed and follow actions, one frame at
 * a time and checks what they leave behind. Most manager tests put actions on nodes through
 * addAction, call the fixture's tick, then compare a log or a list of normalised times; the clock,
 * follow and root-action tests call step themselves. Probe actions run hooks from inside start,
 * step and stop, which is how the manager gets changed in the middle of its own pass. Ownership is
 * read from dealloc entries in the log and from node retain counts, so the order of releases is
 * part of what is tested.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "CCAction.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCNode.h"
#include "Foundation/NSLog.h"
#include "Foundation/Ref.h"
#include "SceneTestSupport.h"

namespace {

// An action that logs its step, stop and dealloc ("A.step" ...) and runs a hook in each.
class ProbeAction : public CCAction {
    NS_CLASS(ProbeAction, CCAction)

    std::string name;
    // Borrowed, and written to even from the destructor, so the vector has to outlive the probe.
    // Left null, the probe runs silently.
    std::vector<std::string>* log = nullptr;
    // Empty hooks are tested before each call, because calling an empty std::function throws.
    std::function<void()> onStart, onStep, onStop;
    // Set before a tick to make the action finish on its first step.
    bool done = false;
    int steps = 0;

    ~ProbeAction() override { record(".dealloc"); }
    // The hook comes after the base start, so a hook that raises does so from an action that
    // already went through CCAction's start.
    void startWithTarget(NSObject* target) override {
        CCAction::startWithTarget(target);
        if (onStart) onStart();
    }
    // The count and the log entry come before the hook. A hook therefore sees steps == 1 on the
    // first call, and whatever it causes is logged after this step's own entry.
    void step(float) override {
        ++steps;
        record(".step");
        if (onStep) onStep();
    }
    bool isDone() const override { return done; }
    // Logs first and runs the hook last, so removals made by the hook show up after ".stop" and
    // act on an action whose base stop has already run.
    void stop() override {
        record(".stop");
        CCAction::stop();
        if (onStop) onStop();
    }

private:
    void record(const char* what) const {
        if (log) log->push_back(name + what);
    }
};

// A timed action that records the normalised times it is given.
class RecordingInterval : public CCActionInterval {
    NS_CLASS(RecordingInterval, CCActionInterval)

    std::vector<float> times;
    int stops = 0;
    bool reversed = false;

    // The result is autoreleased: tests may go on reading it after the manager has dropped it, as
    // long as the surrounding pool has not drained.
    static RecordingInterval* withDuration(float d) {
        return NSMakeAutoreleased<RecordingInterval>([&](RecordingInterval* a) { return a->initWithDuration(d); });
    }
    // Does not call the base update; the list gets exactly one entry per update, which lets tests
    // count steps by its size.
    void update(float t) override { times.push_back(t); }
    void stop() override {
        ++stops;
        CCActionInterval::stop();
    }
    // Returns a new action of the same duration with empty times and the flag flipped. Callers can
    // thus tell a reversed inner action from a plain copy, and reversing twice gives false again.
    RecordingInterval* reverse() override {
        RecordingInterval* r = withDuration(duration_);
        r->reversed = !reversed;
        return r;
    }
};

}  // namespace

NS_IMPLEMENT_CLASS(ProbeAction, CCAction)
NS_IMPLEMENT_CLASS(RecordingInterval, CCActionInterval)

namespace {

class ActionManagerTest : public SceneTest {
public:
    // Fetched on each call instead of being kept in a member, so no stale pointer is held across a
    // purge.
    CCActionManager* manager() { return CCActionManager::sharedManager(); }

    // An action owned by the manager alone, so that its dealloc shows when the
    // manager lets it go.
    ProbeAction* add(const std::string& name, CCNode* node) {
        auto* action = new ProbeAction();
        action->init();
        action->name = name;
        action->log = &log;
        manager()->addAction(action, node, false);
        // Gives up the reference from new. From here the returned pointer is good only while the
        // manager holds the action, so tests must not touch it after its dealloc has been logged.
        action->release();
        return action;
    }

    std::vector<std::string> log;
};

// Changes made from inside a step, one pass each.
TEST_F(ActionManagerTest, ReentrantChangesDuringAPass) {
    // The hooks set by arrange run during a single tick, and expected is the whole log after it.
    // The fixture is passed in because these lambdas sit in a table and capture nothing
    // themselves.
    struct Case {
        const char* name;
        std::function<void(ActionManagerTest&, CCNode* n1, CCNode* n2, CCNode* n3)> arrange;
        std::vector<std::string> expected;
        unsigned actionsLeftOnN1;
    };
    const Case cases[] = {
        {"an action removing itself is released after its step; the next is not skipped",
         [](ActionManagerTest& t, CCNode* n1, CCNode*, CCNode*) {
             // The hook reads a->name after the removal, so the manager has to keep the action
             // alive until its step returns. That is why "A.removed" comes before "A.dealloc".
             ProbeAction* a = t.add("A", n1);
             t.add("B", n1);
             a->onStep = [&t, a] {
                 t.manager()->removeAction(a);
                 t.log.push_back(a->name + ".removed");  // still alive here
             };
         },
         {"A.step", "A.removed", "A.dealloc", "B.step"},
         1},
        {"removing an earlier action of the same node skips nothing and steps nothing twice",
         [](ActionManagerTest& t, CCNode* n1, CCNode*, CCNode*) {
             // B stands at index 1 when it removes A at index 0. B then moves to 0 and C to 1, so
             // the pass has to step its index back; otherwise it would go on to 2 and miss C.
             ProbeAction* a = t.add("A", n1);
             ProbeAction* b = t.add("B", n1);
             t.add("C", n1);
             b->onStep = [&t, a] { t.manager()->removeAction(a); };
         },
         {"A.step", "B.step", "A.dealloc", "C.step"},
         2},
        {"removing all actions of the node being stepped ends its loop; other nodes go on",
         [](ActionManagerTest& t, CCNode* n1, CCNode* n2, CCNode*) {
             // A is the one being stepped, so it outlives B although it was added first: its
             // release waits for the step to return.
             ProbeAction* a = t.add("A", n1);
             t.add("B", n1);
             t.add("C", n2);
             a->onStep = [&t, n1] { t.manager()->removeAllActionsFromTarget(n1); };
         },
         {"A.step", "B.dealloc", "A.dealloc", "C.step"},
         0},
        {"removing all actions of another node deletes its record; the pass never visits it",
         [](ActionManagerTest& t, CCNode* n1, CCNode* n2, CCNode* n3) {
             // The record of n2 goes while the pass is still on n1. A successor looked up before
             // the step would now point at a deleted record, so it has to be found after the step;
             // D.step shows the pass still reaches n3.
             ProbeAction* a = t.add("A", n1);
             t.add("C", n2);
             t.add("D", n3);
             a->onStep = [&t, n2] { t.manager()->removeAllActionsFromTarget(n2); };
         },
         {"A.step", "C.dealloc", "D.step"},
         1},
        {"actions added during the pass, to this node or a new one, are stepped in it",
         [](ActionManagerTest& t, CCNode* n1, CCNode*, CCNode* n3) {
             ProbeAction* a = t.add("A", n1);
             a->onStep = [&t, a, n1, n3] {
                 // Keeps A from adding E and F again should it ever be stepped a second time.
                 if (a->steps > 1) return;
                 t.add("E", n1);
                 t.add("F", n3);
             };
         },
         {"A.step", "E.step", "F.step"},
         2},
        {"an action whose stop removes its node's actions is released once",
         [](ActionManagerTest& t, CCNode* n1, CCNode*, CCNode*) {
             // The manager stops A because it is done, and the stop hook then removes A along with
             // B. The manager's own removal afterwards must find nothing left to release, hence
             // the single "A.dealloc" at the end.
             ProbeAction* a = t.add("A", n1);
             t.add("B", n1);
             a->done = true;
             a->onStop = [&t, n1] { t.manager()->removeAllActionsFromTarget(n1); };
         },
         {"A.step", "A.stop", "B.dealloc", "A.dealloc"},
         0},
        {"a done action is stopped and released; a removed one is not stopped",
         [](ActionManagerTest& t, CCNode* n1, CCNode*, CCNode*) {
             // B goes during A's step, before the manager looks at whether A is done, so its
             // dealloc precedes "A.stop". There is no "B.stop": removal lets an action go without
             // stopping it.
             ProbeAction* a = t.add("A", n1);
             ProbeAction* b = t.add("B", n1);
             a->done = true;
             a->onStep = [&t, b] { t.manager()->removeAction(b); };
         },
         {"A.step", "B.dealloc", "A.stop", "A.dealloc"},
         0},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting comes before clearing the log, so that dealloc entries written by the reset do
        // not count towards this case.
        reset();
        log.clear();
        Ref<CCNode> n1 = CCNode::node(), n2 = CCNode::node(), n3 = CCNode::node();
        // Taken before any action is added, so that references held by the Ref or a pool cancel
        // out and a difference of 1 is the manager's.
        const unsigned base = n1->retainCount();
        c.arrange(*this, n1, n2, n3);
        tick(0.1f);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(manager()->numberOfRunningActionsInTarget(n1), c.actionsLeftOnN1);
        // A node keeps its record (and the manager's retain) exactly while it has actions.
        EXPECT_EQ(n1->retainCount(), base + (c.actionsLeftOnN1 ? 1 : 0));
        // Runs while the three nodes are still in scope, since hooks hold them as plain pointers.
        reset();
    }
}

TEST_F(ActionManagerTest, AnEmptiedRecordSurvivesWhenAnActionIsAddedInTheSamePass) {
    Ref<CCNode> node = CCNode::node();
    ProbeAction* a = add("A", node);
    a->onStep = [&] {
        manager()->removeAllActionsFromTarget(node);
        add("B", node);  // appended at index 0, behind the loop's index: stepped next pass
    };
    tick(0.1f);
    tick(0.1f);
    // Two ticks but one "B.step": the first pass empties the record and refills it without
    // stepping B. Had the record been freed for being empty, B would have gone with it.
    EXPECT_EQ(log, (std::vector<std::string>{"A.step", "A.dealloc", "B.step"}));
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node), 1u);
}

TEST_F(ActionManagerTest, ActionAddedDuringAPassStartsAtTimeZero) {
    Ref<CCNode> node = CCNode::node();
    RecordingInterval* added = RecordingInterval::withDuration(1.0f);
    ProbeAction* a = add("A", node);
    a->onStep = [&] {
        // Without the check the second tick would add the same action again, which raises "Action
        // already running".
        if (a->steps == 1) manager()->addAction(added, node, false);
    };
    tick(0.5f);
    // The new action is stepped in the pass that added it, but an interval's first step counts as
    // time 0 whatever its length. Had the 0.5 counted, the list would start at 0.5 and reach 1 on
    // the second tick.
    EXPECT_EQ(added->times, std::vector<float>{0.0f});
    tick(0.5f);
    EXPECT_EQ(added->times, (std::vector<float>{0.0f, 0.5f}));
}

TEST_F(ActionManagerTest, PauseAndResumeKeepEachActionsState) {
    Ref<CCNode> node = CCNode::node();
    manager()->pauseTarget(node);  // no record yet: ignored
    RecordingInterval* move = RecordingInterval::withDuration(1.0f);
    manager()->addAction(move, node, false);
    // The first tick only sets time 0 and the second brings t to 0.25. The two paused ticks add no
    // entries, and the one after resuming continues at 0.5 and not at 1.
    tick(0.25f);
    tick(0.25f);
    manager()->pauseTarget(node);
    tick(0.25f);
    tick(0.25f);
    EXPECT_EQ(move->times, (std::vector<float>{0.0f, 0.25f}));
    manager()->resumeTarget(node);
    tick(0.25f);
    EXPECT_EQ(move->times, (std::vector<float>{0.0f, 0.25f, 0.5f}));

    // A paused record keeps its flag for actions added later.
    manager()->pauseTarget(node);
    RecordingInterval* other = RecordingInterval::withDuration(1.0f);
    // Passing false for paused does not resume a record that is already paused.
    manager()->addAction(other, node, false);
    tick(0.25f);
    EXPECT_TRUE(other->times.empty());
}

TEST_F(ActionManagerTest, FinishedActionsAreStoppedAndDropped) {
    Ref<CCNode> node = CCNode::node();
    RecordingInterval* move = RecordingInterval::withDuration(0.3f);
    manager()->addAction(move, node, false);
    // Both targets are set by addAction itself, before any tick.
    EXPECT_EQ(move->target(), node.get());
    EXPECT_EQ(move->originalTarget(), node.get());
    // Four ticks for three tenths of a second, because the first one gives t = 0; the others give
    // about 1/3, 2/3 and then 1.
    for (int i = 0; i < 4; ++i) tick(0.1f);
    ASSERT_EQ(move->times.size(), 4u);
    EXPECT_EQ(move->times.back(), 1.0f);
    EXPECT_EQ(move->stops, 1);
    // Stopping clears target but leaves originalTarget, so a finished action can still tell which
    // node it ran on.
    EXPECT_EQ(move->target(), nullptr);
    EXPECT_EQ(move->originalTarget(), node.get());
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node), 0u);
}

TEST_F(ActionManagerTest, TagsAndMisuse) {
    Ref<CCNode> node = CCNode::node();
    ProbeAction* a = add("A", node);
    ProbeAction* b = add("B", node);
    ProbeAction* c = add("C", node);
    // Tags are set after the actions were added, so a lookup has to read each action's present
    // tag.
    a->setTag(1);
    b->setTag(7);
    c->setTag(7);
    // B and C share the tag; the one added first is found.
    EXPECT_EQ(manager()->getActionByTag(7, node), b);
    EXPECT_EQ(manager()->getActionByTag(9, node), nullptr);
    // Frees B, as the manager held its last reference; the pointer b must not be used below this
    // line.
    manager()->removeActionByTag(7, node);  // the first only
    EXPECT_EQ(manager()->getActionByTag(7, node), c);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node), 2u);

    EXPECT_EQ(assertionReason([&] { manager()->addAction(a, node, false); }), "runAction: Action already running");
    EXPECT_EQ(assertionReason([&] { manager()->addAction(nullptr, node, false); }),
              "Argument action must be non-nil");
    EXPECT_EQ(assertionReason([&] { manager()->addAction(a, nullptr, false); }), "Argument target must be non-nil");
    EXPECT_EQ(assertionReason([&] { manager()->getActionByTag(-1, node); }), "Invalid tag");
    EXPECT_EQ(assertionReason([&] { manager()->removeActionByTag(-1, node); }), "Invalid tag");
    EXPECT_EQ(assertionReason([&] { manager()->removeActionByTag(1, nullptr); }), "Target should be ! nil");
    // The constructor raises because the calls above have already created the shared instance. The
    // delete is never reached, and the language frees the storage of an object whose constructor
    // throws.
    EXPECT_EQ(assertionReason([] { delete new CCActionManager(); }),
              "Attempted to allocate a second instance of a singleton.");

    // Absent things are ignored.
    Ref<CCNode> stranger = CCNode::node();
    manager()->removeAction(nullptr);
    manager()->removeActionByTag(1, stranger);
    manager()->removeAllActionsFromTarget(stranger);
    manager()->removeAllActionsFromTarget(nullptr);
    EXPECT_EQ(manager()->getActionByTag(1, stranger), nullptr);
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(stranger), 0u);

    manager()->removeAllActions();
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node), 0u);
}

TEST_F(ActionManagerTest, AnActionWhoseStartRaisesIsNeitherKeptNorStepped) {
    Ref<CCNode> node = CCNode::node();
    const unsigned base = node->retainCount();
    // Held by a pool and not by the manager, so the same object can be tried twice and inspected
    // afterwards.
    ProbeAction* bad = NSCreate<ProbeAction>();
    bad->onStart = [] { NSException::raise("NSInternalInconsistencyException", "cannot start"); };
    EXPECT_EQ(assertionReason([&] { manager()->addAction(bad, node, false); }), "cannot start");
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node), 0u);
    EXPECT_EQ(node->retainCount(), base);  // no record left holding the node

    // Nor beside actions the node already has.
    ProbeAction* good = add("good", node);
    // Raising "cannot start" again, and not "Action already running", also shows that the first
    // attempt left nothing behind.
    EXPECT_EQ(assertionReason([&] { manager()->addAction(bad, node, false); }), "cannot start");
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node), 1u);
    tick(0.1f);
    EXPECT_EQ(good->steps, 1);
    EXPECT_EQ(bad->steps, 0);
}

TEST_F(ActionManagerTest, PurgingTheManagerUnschedulesIt) {
    Ref<CCNode> node = CCNode::node();
    RecordingInterval* move = RecordingInterval::withDuration(1.0f);
    manager()->addAction(move, node, false);
    EXPECT_TRUE(CCScheduler::sharedScheduler()->isUpdateScheduled(manager()));
    // Counted while the manager holds the node for its running action, so the purge must bring it
    // down by one.
    const unsigned base = node->retainCount();
    CCActionManager::purgeSharedManager();
    EXPECT_EQ(node->retainCount(), base - 1);
    // Were the manager still scheduled, this tick would send an update to an object that is gone.
    tick(0.5f);
    EXPECT_EQ(move->times.size(), 0u);
}

// --- the timed-action clock, and the actions without a duration -------------------

TEST_F(ActionManagerTest, IntervalClock) {
    // A duration of 0 is FLT_EPSILON: t = 0 on the first step, 1 on the second.
    RecordingInterval* instant = RecordingInterval::withDuration(0);
    EXPECT_EQ(instant->duration(), FLT_EPSILON);
    // Steps the action directly, without a manager or a target; the clock needs neither.
    instant->startWithTarget(nullptr);
    instant->step(5.0f);
    EXPECT_FALSE(instant->isDone());
    // 0.001 divided by FLT_EPSILON is in the thousands, so the 1.0 recorded also shows that t is
    // capped.
    instant->step(0.001f);
    EXPECT_TRUE(instant->isDone());
    EXPECT_EQ(instant->times, (std::vector<float>{0.0f, 1.0f}));

    // Sixty float additions of 1/60 stay below 1: t reaches 1 on step 62.
    RecordingInterval* second = RecordingInterval::withDuration(1.0f);
    second->startWithTarget(nullptr);
    int steps = 0;
    while (!second->isDone()) {
        second->step(1.0f / 60.0f);
        ++steps;
    }
    EXPECT_EQ(steps, 62);
    EXPECT_EQ(second->times.back(), 1.0f);
    // Index 60 is step 61, reached after sixty additions because step 1 adds nothing. Step 62
    // makes the sixty-first addition and passes the duration.
    EXPECT_LT(second->times[60], 1.0f);

    // A restart begins from 0 again; copies keep the class and duration.
    second->startWithTarget(nullptr);
    second->step(0.5f);
    EXPECT_EQ(second->times.back(), 0.0f);
    // copy hands over a reference that the caller owns; adopt takes it without a second retain,
    // which would leak the copy.
    Ref<RecordingInterval> copy = Ref<RecordingInterval>::adopt(static_cast<RecordingInterval*>(second->copy()));
    EXPECT_EQ(copy->duration(), 1.0f);
    EXPECT_TRUE(copy->isKindOf<RecordingInterval>());

    EXPECT_EQ(assertionReason([] { Ref<CCActionInterval>::adopt(new CCActionInterval())->init(); }),
              "IntervalActionInit: Init not supported. Use InitWithDuration");
    EXPECT_EQ(assertionReason([] { CCActionInterval::actionWithDuration(1)->reverse(); }),
              "CCIntervalAction: reverse not implemented.");
    // Caught by hand because the exception's name is checked here as well as its reason.
    try {
        second->setAmplitudeRate(0.5f);
        ADD_FAILURE() << "only grid actions have an amplitude";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "IntervalAction (Amplitude)");
        EXPECT_EQ(e.reason(), "Abstract class needs implementation");
    }
}

TEST_F(ActionManagerTest, RepeatForeverRestartsItsInnerActionFromTimeZero) {
    Ref<CCNode> node = CCNode::node();
    RecordingInterval* inner = RecordingInterval::withDuration(0.25f);
    CCRepeatForever* repeat = CCRepeatForever::actionWithAction(inner);
    manager()->addAction(repeat, node, false);
    // Ticks 3, 5 and 7 each end a run and begin the next, giving two entries apiece; with one from
    // each of the other four that makes ten.
    for (int i = 0; i < 7; ++i) tick(0.125f);
    // Each run gives 0, 0.5, 1; the restart's first step (t = 0) follows in the same frame.
    EXPECT_EQ(inner->times, (std::vector<float>{0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1, 0}));
    // A restart goes straight to a new start without stopping the inner action.
    EXPECT_EQ(inner->stops, 0);
    EXPECT_FALSE(repeat->isDone());
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node), 1u);

    Ref<CCRepeatForever> copy = Ref<CCRepeatForever>::adopt(static_cast<CCRepeatForever*>(repeat->copy()));
    ASSERT_NE(copy->innerAction(), nullptr);
    // The copy gets an inner action of its own, so running one does not disturb the clock of the
    // other.
    EXPECT_NE(copy->innerAction(), inner);
    EXPECT_EQ(copy->innerAction()->duration(), 0.25f);
    EXPECT_TRUE(static_cast<RecordingInterval*>(repeat->reverse()->innerAction())->reversed);
}

TEST_F(ActionManagerTest, SpeedScalesItsInnerActionsTime) {
    Ref<CCNode> node = CCNode::node();
    RecordingInterval* frozen = RecordingInterval::withDuration(1.0f);
    RecordingInterval* fast = RecordingInterval::withDuration(1.0f);
    CCSpeed* stopped = CCSpeed::actionWithAction(frozen, 0);
    CCSpeed* doubled = CCSpeed::actionWithAction(fast, 2.0f);
    manager()->addAction(stopped, node, false);
    manager()->addAction(doubled, node, false);
    // At speed 0 each step passes on 0 seconds, so t stays 0 and the action never finishes. At
    // speed 2 a tick of 0.25 counts as 0.5, and after the opening 0 the action is done on tick 3.
    for (int i = 0; i < 4; ++i) tick(0.25f);
    EXPECT_EQ(frozen->times, (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(fast->times, (std::vector<float>{0, 0.5f, 1}));  // done after the third step
    EXPECT_EQ(fast->stops, 1);                                  // the speed's stop reaches it
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node), 1u);

    stopped->setSpeed(4.0f);  // takes effect on the next step
    // No time had built up at speed 0, so this one tick of 0.25 times 4 covers the whole second.
    tick(0.25f);
    EXPECT_EQ(frozen->times.back(), 1.0f);

    Ref<CCSpeed> copy = Ref<CCSpeed>::adopt(static_cast<CCSpeed*>(doubled->copy()));
    EXPECT_EQ(copy->speed(), 2.0f);
    EXPECT_NE(copy->innerAction(), fast);
    CCSpeed* reversed = doubled->reverse();
    EXPECT_EQ(reversed->speed(), 2.0f);
    EXPECT_TRUE(static_cast<RecordingInterval*>(reversed->innerAction())->reversed);
}

TEST_F(ActionManagerTest, FollowKeepsTheFollowedNodeCentredWithinTheWorld) {
    // The expected positions follow from this size: the centre (240, 160) minus the hero's
    // position. For a hero at (100, 50) that is (140, 110).
    ccNodeServices().winSize = [] { return CGSizeMake(480, 320); };
    Ref<CCNode> layer = CCNode::node();
    Ref<CCNode> hero = CCNode::node();
    hero->onEnter();  // running: the follow is not done

    struct Case {
        const char* name;
        bool bounded;
        CGRect world;
        CGPoint hero;
        CGPoint expected;
    };
    // For the 1000 by 1000 world x is limited to 480 - 1000 = -520 up to 0, and y to 320 - 1000 =
    // -680 up to 0. A hero at (990, 990) asks for (-750, -830) and gets (-520, -680). In a world
    // 200 wide the limits would cross, so x is fixed midway at (480 - 200) / 2 = 140 wherever the
    // hero is.
    const Case cases[] = {
        {"no boundary", false, {}, {100, 50}, {140, 110}},
        {"inside the limits", true, CGRectMake(0, 0, 1000, 1000), {300, 200}, {-60, -40}},
        {"clamped left and bottom", true, CGRectMake(0, 0, 1000, 1000), {990, 990}, {-520, -680}},
        {"clamped right and top", true, CGRectMake(0, 0, 1000, 1000), {10, 10}, {0, 0}},
        {"world narrower than the screen", true, CGRectMake(0, 0, 200, 1000), {10, 600}, {140, -440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCFollow* follow =
            c.bounded ? CCFollow::actionWithTarget(hero, c.world) : CCFollow::actionWithTarget(hero);
        // The hero moves after the follow was made, so its position has to be read at the step and
        // not at creation.
        hero->setPosition(c.hero);
        follow->startWithTarget(layer);
        follow->step(0.1f);
        EXPECT_EQ(layer->position(), c.expected);
        EXPECT_FALSE(follow->isDone());
    }

    // A world no larger than the screen: the target never moves.
    CCFollow* covered = CCFollow::actionWithTarget(hero, CGRectMake(0, 0, 400, 300));
    EXPECT_TRUE(covered->boundaryFullyCovered());
    // A position that following would not produce: the hero is still at (10, 600), so an unbounded
    // follow would move the layer to (230, -440).
    layer->setPosition(CGPointMake(7, 8));
    covered->startWithTarget(layer);
    covered->step(0.1f);
    EXPECT_EQ(layer->position(), CGPointMake(7, 8));

    // Copies carry the followed node and the limits, and the tag.
    CCFollow* bounded = CCFollow::actionWithTarget(hero, CGRectMake(0, 0, 1000, 1000));
    bounded->setTag(4);
    Ref<CCFollow> copy = Ref<CCFollow>::adopt(static_cast<CCFollow*>(bounded->copy()));
    EXPECT_EQ(copy->followedNode(), hero.get());
    EXPECT_TRUE(copy->boundarySet());
    EXPECT_EQ(copy->leftBoundary(), -520.0f);
    EXPECT_EQ(copy->bottomBoundary(), -680.0f);
    EXPECT_EQ(copy->tag(), 4);
    hero->setPosition(CGPointMake(990, 990));
    copy->startWithTarget(layer);
    // A step of no length still places the layer, as the result depends on where the hero is and
    // not on elapsed time.
    copy->step(0);
    EXPECT_EQ(layer->position(), CGPointMake(-520, -680));

    // Done once the followed node leaves the stage.
    hero->onExit();
    EXPECT_TRUE(copy->isDone());
}

TEST_F(ActionManagerTest, RootActionDefaults) {
    CCAction* action = CCAction::action();
    EXPECT_EQ(action->tag(), kCCActionTagInvalid);
    // The root action counts as done from the start, so a subclass that needs more than one step
    // must override isDone.
    EXPECT_TRUE(action->isDone());
    action->setTag(12);
    Ref<CCAction> copy = Ref<CCAction>::adopt(static_cast<CCAction*>(action->copy()));
    EXPECT_EQ(copy->tag(), 12);
    ProbeAction* probe = NSCreate<ProbeAction>();
    // ProbeAction has no copy of its own, so the class of the result has to come from the object's
    // runtime class.
    Ref<NSObject> probeCopy = Ref<NSObject>::adopt(probe->copy());
    EXPECT_TRUE(probeCopy->isKindOf<ProbeAction>());

    // Has to exist before the two calls below, whose only expected effect is a log line each.
    NSLogCapture capture;
    action->step(0.1f);
    action->update(0.5f);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[Action step]. override me", "[Action update]. override me"}));
    const std::string text = action->description();
    // Only the beginning and the tag at the end are compared, since the part between them is not
    // fixed by this test.
    EXPECT_EQ(text.rfind("<CCAction = ", 0), 0u) << text;
    EXPECT_NE(text.find(" | Tag = 12>"), std::string::npos) << text;
}

}  // namespace
