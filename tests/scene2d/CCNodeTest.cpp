/*
 * Exercises the node tree from child order to the matrices that reach OpenGL. Probe nodes append
 * their life-cycle and drawing events to one log per test, and the tests compare that log with the
 * exact order expected. Counting actions and recorded time steps show whether a node's
 * registrations run, pause or are gone. Geometry is checked with worked points and boxes, first on
 * the affine transforms alone and then on the modelview matrix that each probe captures while it
 * is drawn. The tests of the GL walk need a headless context and are skipped without one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "CCAction.h"
#include "CCActionManager.h"
#include "CCCamera.h"
#include "CCGridBase.h"
#include "CCNode.h"
#include "CCNodeServices.h"
#include "Foundation/Ref.h"
#include "SceneTestSupport.h"
#include "Support/TransformUtils.h"
#include "ccGLMatrix.h"

namespace {

// A node that logs its life cycle and drawing ("a.draw" ...) and keeps the
// model-view matrix it was drawn with.
class NodeProbe : public CCNode {
    NS_CLASS(NodeProbe, CCNode)

    std::string name;
    // Not owned, and null for a probe built without make(); record() then logs nothing. The list
    // must outlive the node's last event.
    std::vector<std::string>* log = nullptr;
    // All zeros until the first draw, which no real transform is, so a node that was not drawn
    // cannot pass a matrix check by accident.
    std::array<float, 16> drawMatrix{};
    std::vector<float> updates, ticks;

    static NodeProbe* make(const std::string& name, std::vector<std::string>* log) {
        auto* node = NSCreate<NodeProbe>();
        node->name = name;
        node->log = log;
        return node;
    }

    // The react hook runs before the matrix is read. A hook that removes the node therefore relies
    // on the walk to keep the node alive until this returns.
    void draw() override {
        record(".draw");
        drawMatrix = currentModelview();
    }
    // The base call comes first and walks the children, so a child's entry stands before its
    // parent's in the log. The other life-cycle overrides keep the same order, and the expected
    // lists depend on it.
    void onEnter() override {
        CCNode::onEnter();
        record(".enter");
    }
    void onEnterTransitionDidFinish() override {
        CCNode::onEnterTransitionDidFinish();
        record(".didFinish");
    }
    void onExit() override {
        CCNode::onExit();
        record(".exit");
    }
    void cleanup() override {
        CCNode::cleanup();
        record(".cleanup");
    }
    void update(float dt) override { updates.push_back(dt); }
    void tick(float dt) { ticks.push_back(dt); }

    // Which of the three cached forms are marked for recomputation.
    bool allDirty() const { return isTransformDirty_ && isInverseDirty_ && isTransformGLDirty_; }
    bool anyDirty() const { return isTransformDirty_ || isInverseDirty_ || isTransformGLDirty_; }

    // Runs after each logged event, with its name (".exit" ...).
    std::function<void(const std::string&)> react;

private:
    // The event is logged before the hook runs, so whatever the hook causes, such as the exit of a
    // removed sibling, appears after the event that triggered it.
    void record(const char* what) {
        if (log) log->push_back(name + what);
        if (react) react(what);
    }
};

// Never done; counts its steps.
class CountingAction : public CCAction {
    NS_CLASS(CountingAction, CCAction)
    int steps = 0;
    void step(float) override { ++steps; }
    // Since it does not end by itself, it leaves the action manager only when it is stopped or
    // cleaned up, and a count of running actions shows exactly that.
    bool isDone() const override { return false; }
};

// A grid that logs the hooks the node calls. Its beforeDraw starts from an
// identity matrix, as a grid's own projection does.
class GridDouble : public CCGridBase {
    NS_CLASS(GridDouble, CCGridBase)
    std::vector<std::string>* log = nullptr;
    void beforeDraw() override {
        log->push_back("grid.before");
        // Wipes out the transforms of the ancestors, so the node's matrix can only come out right
        // if the node applies them again after this hook.
        glLoadIdentity();
    }
    void afterDraw(CCNode* target) override {
        // The cast is unchecked: this grid may be set only on a NodeProbe.
        log->push_back("grid.after:" + static_cast<NodeProbe*>(target)->name);
    }
};

}  // namespace

// The name "tick:" is what sel("tick:") refers to in the scheduling tests; the probe's tick method
// is reached through it.
NS_IMPLEMENT_CLASS(NodeProbe, CCNode, cls.method("tick:", &NodeProbe::tick);)
NS_IMPLEMENT_CLASS(CountingAction, CCAction)
NS_IMPLEMENT_CLASS(GridDouble, CCGridBase)

namespace {

// All probes of a test write to the one list, so events of different nodes can be compared in
// order.
class NodeTest : public SceneTest {
protected:
    NodeProbe* probe(const std::string& name) { return NodeProbe::make(name, &log); }
    std::vector<std::string> log;
};

// Rotations go through sine and cosine in floating point, so results such as 19 are compared with
// a small tolerance.
void expectPoint(CGPoint actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

void expectRect(CGRect r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-4f);
    EXPECT_NEAR(r.origin.y, y, 1e-4f);
    EXPECT_NEAR(r.size.width, w, 1e-4f);
    EXPECT_NEAR(r.size.height, h, 1e-4f);
}

// --- children and drawing order -----------------------------------------------------

TEST_F(NodeTest, ChildrenStaySortedByZAndDrawAroundTheirParent) {
    NodeProbe* parent = probe("parent");
    // Added out of order, with two pairs of equal z, so that both rules show: sorted by z, and the
    // order of adding kept among equals.
    const std::pair<const char*, int> adds[] = {{"z0a", 0}, {"m1a", -1}, {"z0b", 0}, {"p1", 1}, {"m1b", -1}};
    for (auto [name, z] : adds) parent->addChild(probe(name), z);

    auto order = [&] {
        std::vector<std::string> names;
        for (NSObject* child : *parent->children()) names.push_back(static_cast<NodeProbe*>(child)->name);
        return names;
    };
    EXPECT_EQ(order(), (std::vector<std::string>{"m1a", "m1b", "z0a", "z0b", "p1"}));

    // Children with a negative z are drawn before the parent, the others after it.
    parent->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"m1a.draw", "m1b.draw", "parent.draw", "z0a.draw", "z0b.draw",
                                             "p1.draw"}));

    // Reordering to the same z moves the child after its equals; to -1 behind the parent.
    auto child = [&](unsigned i) { return static_cast<CCNode*>(parent->children()->objectAtIndex(i)); };
    // Index 2 is z0a. Its z does not change, yet it moves behind z0b, because reordering takes the
    // child out and inserts it after its equals.
    parent->reorderChild(child(2), 0);
    EXPECT_EQ(order(), (std::vector<std::string>{"m1a", "m1b", "z0b", "z0a", "p1"}));
    // Index 4 is p1; with z -1 it goes after m1a and m1b, to index 2.
    parent->reorderChild(child(4), -1);
    EXPECT_EQ(order(), (std::vector<std::string>{"m1a", "m1b", "p1", "z0b", "z0a"}));
    EXPECT_EQ(child(2)->zOrder(), -1);
    log.clear();
    parent->visit();
    // Three children now have a negative z, so the parent is the fourth to be drawn.
    EXPECT_EQ(log.at(3), "parent.draw");

    // A node that is not a child is refused; the tree is left as it was.
    NodeProbe* stranger = probe("stranger");
    NodeProbe* other = probe("other");
    other->addChild(stranger);
    EXPECT_EQ(assertionReason([&] { parent->reorderChild(stranger, 3); }), "Child is not a child of this node");
    EXPECT_EQ(parent->children()->count(), 5u);
    EXPECT_EQ(stranger->parent(), other);
    EXPECT_EQ(other->children()->count(), 1u);
    // A node without children has no child array at all, and the refusal must be the same there.
    EXPECT_EQ(assertionReason([&] { probe("childless")->reorderChild(stranger, 3); }),
              "Child is not a child of this node");
    EXPECT_EQ(assertionReason([&] { parent->reorderChild(nullptr, 3); }), "Child must be non-nil");
}

TEST_F(NodeTest, InvisibleNodesAreNotDrawnButKeepRunning) {
    NodeProbe* root = probe("root");
    NodeProbe* hidden = probe("hidden");
    NodeProbe* inner = probe("inner");
    root->addChild(hidden);
    hidden->addChild(inner);
    // Only a running node has its updates and actions stepped, so the tree must enter before the
    // tick can show anything.
    root->onEnter();
    hidden->scheduleUpdate();
    CountingAction* action = NSCreate<CountingAction>();
    hidden->runAction(action);

    hidden->setVisible(false);
    log.clear();
    root->visit();
    tick(0.1f);
    // The log lacks the inner node too: an invisible node hides its whole subtree, although inner
    // itself is still marked visible.
    EXPECT_EQ(log, std::vector<std::string>{"root.draw"});
    EXPECT_EQ(hidden->updates, std::vector<float>{0.1f});
    EXPECT_EQ(action->steps, 1);
}

TEST_F(NodeTest, AddingAndRemovingChildren) {
    NodeProbe* parent = probe("parent");
    NodeProbe* a = probe("a");
    NodeProbe* b = probe("b");
    a->setTag(5);
    // Sets the number without a parent to reorder; addChild(a) below picks it up.
    a->_setZOrder(2);
    parent->addChild(a);  // own z and tag
    // Both children now carry tag 5. The z of 1 puts b in front of a with its z of 2, so a search
    // by tag finds b first.
    parent->addChild(b, 1, 5);
    EXPECT_EQ(a->zOrder(), 2);
    EXPECT_EQ(b->tag(), 5);
    EXPECT_EQ(a->parent(), parent);
    EXPECT_EQ(parent->getChildByTag(5), b);  // the earlier in the array
    EXPECT_EQ(parent->getChildByTag(6), nullptr);
    EXPECT_EQ(probe("empty")->getChildByTag(5), nullptr);

    // Taken while a is a child, so the count includes the parent's reference; after the removal it
    // must be lower by exactly that one.
    const unsigned aRetains = a->retainCount();
    parent->removeChildByTag(5, true);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(parent->getChildByTag(5), a);
    a->removeFromParentAndCleanup(true);
    EXPECT_EQ(a->retainCount(), aRetains - 1);
    EXPECT_EQ(parent->children()->count(), 0u);

    // Benign misuse is ignored.
    parent->removeChild(nullptr, true);
    // By now a has no parent, so this and the next call ask to remove something that is not there.
    parent->removeChild(a, true);
    a->removeFromParentAndCleanup(true);
    parent->removeChildByTag(99, true);
    probe("none")->removeAllChildrenWithCleanup(true);

    EXPECT_EQ(assertionReason([&] { parent->addChild(nullptr); }), "Argument must be non-nil");
    EXPECT_EQ(assertionReason([&] { parent->addChild(nullptr, 1); }), "Argument must be non-nil");
    EXPECT_EQ(assertionReason([&] { parent->addChild(nullptr, 1, 2); }), "Argument must be non-nil");
    // Puts a back under a parent, which the next check needs: another node must refuse a child
    // that already has one.
    parent->addChild(a);
    EXPECT_EQ(assertionReason([&] { probe("other")->addChild(a); }), "child already added. It can't be added again");
    EXPECT_EQ(assertionReason([&] { parent->getChildByTag(-1); }), "Invalid tag");
    EXPECT_EQ(assertionReason([&] { parent->removeChildByTag(-1, true); }), "Invalid tag");
    EXPECT_EQ(assertionReason([&] { parent->stopActionByTag(-1); }), "Invalid tag");
    EXPECT_EQ(assertionReason([&] { parent->getActionByTag(-1); }), "Invalid tag");
    EXPECT_EQ(assertionReason([&] { parent->runAction(nullptr); }), "Argument must be non-nil");
    EXPECT_EQ(assertionReason([&] { parent->schedule(nullptr); }), "Argument must be non-nil");
    EXPECT_EQ(assertionReason([&] { parent->schedule(sel("tick:"), -0.5f); }), "Arguemnt must be positive");

    // A parent that goes away leaves no dangling parent link behind.
    Ref<NodeProbe> survivor = probe("survivor");
    {
        // The only reference to this node is held here, so the end of the block destroys it, while
        // survivor lives on through its own Ref.
        Ref<NodeProbe> owner = Ref<NodeProbe>::adopt(new NodeProbe());
        owner->addChild(survivor);
        EXPECT_EQ(survivor->parent(), owner.get());
    }
    EXPECT_EQ(survivor->parent(), nullptr);
}

// --- life cycle --------------------------------------------------------------------------

TEST_F(NodeTest, EnterAndExitReachChildrenOfARunningParent) {
    NodeProbe* parent = probe("parent");
    NodeProbe* child = probe("child");
    NodeProbe* grandchild = probe("grandchild");
    // Built before child joins anything, so the events must travel through a whole subtree and not
    // just one level.
    child->addChild(grandchild);

    parent->addChild(child);  // not running: nothing is sent
    EXPECT_TRUE(log.empty());
    parent->removeChild(child, false);

    parent->onEnter();
    log.clear();
    // The parent is already running, so adding sends the events at once: the whole subtree enters
    // first, and only then does it get the second pass for the finished transition.
    parent->addChild(child);
    EXPECT_EQ(log, (std::vector<std::string>{"grandchild.enter", "child.enter", "grandchild.didFinish",
                                             "child.didFinish"}));
    EXPECT_TRUE(child->isRunning());
    EXPECT_TRUE(grandchild->isRunning());

    log.clear();
    parent->removeChild(child, true);
    // The exit pass through the subtree ends before cleanup begins, and in both the grandchild
    // comes before the child.
    EXPECT_EQ(log, (std::vector<std::string>{"grandchild.exit", "child.exit", "grandchild.cleanup", "child.cleanup"}));
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(grandchild->isRunning());

    log.clear();
    parent->addChild(child);
    // Passing false sends the exit events but no cleanup, which is why the expected list stops at
    // "child.exit".
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"grandchild.enter", "child.enter", "grandchild.didFinish",
                                             "child.didFinish", "grandchild.exit", "child.exit"}));
    EXPECT_EQ(child->parent(), nullptr);
}

TEST_F(NodeTest, ACallbackThatRemovesAnEarlierSiblingSkipsNoChild) {
    // b's callback removes a, which the walk has passed: c must still be reached.
    struct Case {
        const char* walk;
        // The first function brings the parent into the state the walk needs, such as running
        // before an exit; the second starts the walk itself.
        std::function<void(NodeProbe*)> before, run;
        std::vector<std::string> cGets;
        bool cRunsAfter, cKeepsItsAction, cKeepsItsParent;
    } cases[] = {
        {".enter", [](NodeProbe*) {}, [](NodeProbe* p) { p->onEnter(); }, {"c.enter"}, true, true, true},
        {".exit", [](NodeProbe* p) { p->onEnter(); }, [](NodeProbe* p) { p->onExit(); }, {"c.exit"}, false, true,
         true},
        {".cleanup", [](NodeProbe* p) { p->onEnter(); }, [](NodeProbe* p) { p->cleanup(); }, {"c.cleanup"}, true,
         false, true},
        {".exit", [](NodeProbe* p) { p->onEnter(); }, [](NodeProbe* p) { p->removeAllChildrenWithCleanup(true); },
         {"c.exit", "c.cleanup"}, false, false, false},
    };
    // The last case covers two walks in one call: the hook fires on b's exit, and c must still get
    // its exit, its cleanup and its removal.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.walk);
        log.clear();
        NodeProbe* parent = probe("parent");
        NodeProbe* a = probe("a");
        NodeProbe* b = probe("b");
        NodeProbe* c = probe("c");
        for (NodeProbe* n : {a, b, c}) parent->addChild(n);
        k.before(parent);
        // Given after the preparation and before the walk, so that the count afterwards tells
        // whether c's cleanup was reached.
        c->runAction(NSCreate<CountingAction>());
        log.clear();
        b->react = [&](const std::string& what) {
            // Taking a out of the array shifts b and c down by one. A loop that only counts up
            // would then step over c, which is the slip this test looks for.
            if (what == k.walk) parent->removeChild(a, false);
        };
        k.run(parent);
        std::vector<std::string> cGot;
        // Events of a and b are left out, since only what c receives is compared here.
        for (const std::string& e : log)
            if (e.rfind("c.", 0) == 0) cGot.push_back(e);
        EXPECT_EQ(cGot, k.cGets);
        EXPECT_EQ(c->isRunning(), k.cRunsAfter);
        EXPECT_EQ(c->numberOfRunningActions(), k.cKeepsItsAction ? 1u : 0u);
        EXPECT_EQ(c->parent() == parent, k.cKeepsItsParent);
        // The child a precedes b, so it has already been through the walk when it is removed.
        // During the enter walk the removal sends it no exit; in the other cases it gets exactly
        // one, even when it had exited before being removed.
        EXPECT_EQ(std::count(log.begin(), log.end(), "a.exit"), k.walk == std::string(".enter") ? 0 : 1);
        // In two of the cases c still has its action; it is dropped here so that it does not run
        // on into the next case.
        c->stopAllActions();
    }

    // A child added by a callback during the enter walk enters too.
    log.clear();
    NodeProbe* parent = probe("parent");
    NodeProbe* a = probe("a");
    NodeProbe* late = probe("late");
    parent->addChild(a);
    a->react = [&](const std::string& what) {
        // The z of -1 puts late in front of a, a place the walk has already passed, so a plain
        // loop by index would miss it.
        if (what == ".enter") parent->addChild(late, -1);
    };
    parent->onEnter();
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(std::count(log.begin(), log.end(), "late.enter"), 1);
}

TEST_F(NodeTest, RemovalWithoutCleanupPausesAndReaddingResumes) {
    NodeProbe* stage = probe("stage");
    stage->onEnter();
    NodeProbe* node = probe("node");
    NodeProbe* inner = probe("inner");
    node->addChild(inner);
    stage->addChild(node);

    // One registration of each kind, so that the pause and the later cleanup are checked for
    // updates, timers and actions alike.
    node->scheduleUpdate();
    node->schedule(sel("tick:"));
    CountingAction* action = NSCreate<CountingAction>();
    node->runAction(action);
    CountingAction* innerAction = NSCreate<CountingAction>();
    inner->runAction(innerAction);
    // The interval is longer than the 0.3 seconds that pass in this test, so this timer is here
    // only for the cleanup check at the end.
    inner->schedule(sel("tick:"), 1.0f);
    tick(0.1f);
    EXPECT_EQ(action->steps, 1);

    stage->removeChild(node, false);
    CCScheduler* scheduler = CCScheduler::sharedScheduler();
    // Paused but still registered: removal without cleanup keeps the timers and actions, so that
    // adding the node again can resume them.
    EXPECT_TRUE(scheduler->isTargetPaused(node));
    EXPECT_TRUE(scheduler->isUpdateScheduled(node));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    tick(0.1f);
    EXPECT_EQ(action->steps, 1);
    EXPECT_EQ(node->updates.size(), 1u);

    stage->addChild(node);
    tick(0.1f);
    EXPECT_EQ(action->steps, 2);
    EXPECT_EQ(innerAction->steps, 2);
    // Three ticks have passed and the second fell into the pause, so the timer has fired twice.
    EXPECT_EQ(node->ticks.size(), 2u);

    // Cleanup stops everything in the subtree and lets the registrations go.
    const unsigned nodeRetains = node->retainCount();
    stage->removeChild(node, true);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(inner->numberOfRunningActions(), 0u);
    EXPECT_FALSE(scheduler->isUpdateScheduled(node));
    EXPECT_FALSE(scheduler->isScheduled(sel("tick:"), node));
    EXPECT_FALSE(scheduler->isScheduled(sel("tick:"), inner));
    // The stage, the scheduler's timer and update entries, the action manager.
    EXPECT_EQ(node->retainCount(), nodeRetains - 4);
}

TEST_F(NodeTest, RegistrationsOfANodeThatIsNotRunningStartPaused) {
    NodeProbe* node = probe("node");
    CountingAction* action = NSCreate<CountingAction>();
    // The action comes back to the caller, so it can be kept and stopped later, as the end of this
    // test does.
    EXPECT_EQ(node->runAction(action), action);
    node->scheduleUpdateWithPriority(-3);
    node->schedule(sel("tick:"), 0);
    tick(0.1f);
    // The node has not entered, so its registrations are accepted but wait.
    EXPECT_EQ(action->steps, 0);
    EXPECT_TRUE(node->updates.empty());

    // Entering is what resumes the registrations made earlier; nothing is scheduled a second time.
    node->onEnter();
    tick(0.1f);
    EXPECT_EQ(action->steps, 1);
    EXPECT_EQ(node->updates.size(), 1u);
    EXPECT_EQ(node->ticks.size(), 1u);

    action->setTag(3);
    EXPECT_EQ(node->getActionByTag(3), action);
    node->stopActionByTag(3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // A stopped action can be run again by the same node.
    node->runAction(action);
    node->stopAction(action);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    node->unschedule(sel("tick:"));
    // A null selector is ignored here, whereas schedule() refuses it with an assertion.
    node->unschedule(nullptr);
    node->unscheduleUpdate();
    tick(0.1f);
    EXPECT_EQ(node->updates.size(), 1u);
    EXPECT_EQ(node->ticks.size(), 1u);
}

// --- geometry -------------------------------------------------------------------------------

TEST_F(NodeTest, TransformSettersMarkTheCachesDirty) {
    // The flag tells whether the change must mark all the caches or none of them.
    struct Case {
        const char* name;
        std::function<void(CCNode*)> change;
        bool dirties;
    };
    const Case cases[] = {
        {"rotation", [](CCNode* n) { n->setRotation(10); }, true},
        {"scaleX", [](CCNode* n) { n->setScaleX(2); }, true},
        {"scaleY", [](CCNode* n) { n->setScaleY(2); }, true},
        {"scale", [](CCNode* n) { n->setScale(2); }, true},
        {"position", [](CCNode* n) { n->setPosition(CGPointMake(1, 2)); }, true},
        {"positionInPixels", [](CCNode* n) { n->setPositionInPixels(CGPointMake(1, 2)); }, true},
        {"relative anchor", [](CCNode* n) { n->setIsRelativeAnchorPoint(false); }, true},
        {"new anchor", [](CCNode* n) { n->setAnchorPoint(CGPointMake(0.5f, 0.5f)); }, true},
        {"new content size", [](CCNode* n) { n->setContentSize(CGSizeMake(5, 5)); }, true},
        {"new size in pixels", [](CCNode* n) { n->setContentSizeInPixels(CGSizeMake(5, 5)); }, true},
        {"same anchor", [](CCNode* n) { n->setAnchorPoint(n->anchorPoint()); }, false},
        {"same content size", [](CCNode* n) { n->setContentSize(n->contentSize()); }, false},
        {"same size in pixels", [](CCNode* n) { n->setContentSizeInPixels(n->contentSizeInPixels()); }, false},
        {"vertex z", [](CCNode* n) { n->setVertexZ(3); }, false},
        {"visible", [](CCNode* n) { n->setVisible(false); }, false},
        {"tag", [](CCNode* n) { n->setTag(4); }, false},
        {"grid", [](CCNode* n) { n->setGrid(NSCreate<GridDouble>()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeProbe* node = probe("n");
        // Values that differ from the defaults and from those in the cases, so that "new" is a
        // real change and "same" repeats something already set.
        node->setContentSize(CGSizeMake(10, 10));
        node->setAnchorPoint(CGPointMake(0.25f, 0.25f));
        EXPECT_TRUE(node->allDirty());
        // The caches are filled only when asked for. Both calls are needed to clear all three
        // flags; without them a setter that marks nothing could not be told from one that does.
        node->parentToNodeTransform();  // computes the transform and its inverse
        node->transform();              // and the GL form
        EXPECT_FALSE(node->anyDirty());
        const CGPoint anchorInPixels = node->anchorPointInPixels();

        c.change(node);
        // Both answers are compared, so a setter that marks only one or two of the three caches
        // fails in either kind of case.
        EXPECT_EQ(node->allDirty(), c.dirties);
        EXPECT_EQ(node->anyDirty(), c.dirties);
        if (!c.dirties) {
            EXPECT_EQ(node->anchorPointInPixels(), anchorInPixels);
        }
    }
}

TEST_F(NodeTest, TransformsMapPointsAsTheAnchorRulesSay) {
    NodeProbe* node = probe("n");
    node->setContentSize(CGSizeMake(10, 10));
    node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    node->setPosition(CGPointMake(10, 20));
    // The anchor is (5, 5) in the node, so the scaled origin lies at (10 - 2 x 5, 20 - 2 x 5) =
    // (0, 10), while the anchor itself stays on the position.
    node->setScale(2);
    // The anchor lands on the position; the content grows about it.
    expectPoint(CGPointApplyAffineTransform(CGPointZero, node->nodeToParentTransform()), 0, 10);
    expectPoint(CGPointApplyAffineTransform(CGPointMake(5, 5), node->nodeToParentTransform()), 10, 20);
    // Without a relative anchor the origin lands on the position (before scaling about the anchor).
    node->setIsRelativeAnchorPoint(false);
    // The unscaled origin is on (10, 20), which puts the anchor at (15, 25). Scaling by 2 about it
    // moves the origin to (15 - 10, 25 - 10) = (5, 15).
    expectPoint(CGPointApplyAffineTransform(CGPointZero, node->nodeToParentTransform()), 5, 15);
    expectPoint(CGPointApplyAffineTransform(CGPointMake(5, 5), node->nodeToParentTransform()), 15, 25);
    node->setIsRelativeAnchorPoint(true);

    // Rotation is clockwise on screen: (1, 0) from the anchor turns to (0, -1).
    node->setScale(1);
    node->setRotation(90);
    expectPoint(CGPointApplyAffineTransform(CGPointMake(6, 5), node->nodeToParentTransform()), 10, 19);

    NodeProbe* parent = probe("parent");
    parent->setPosition(CGPointMake(100, 0));
    parent->setScaleX(3);
    parent->addChild(node);
    // In the parent's space the point is (10, 19). The parent stretches x by 3 and shifts it by
    // 100, which gives 130, and leaves y at 19.
    const CGPoint world = node->convertToWorldSpace(CGPointMake(6, 5));
    expectPoint(world, 130, 19);
    expectPoint(node->convertToNodeSpace(world), 6, 5);
    // The AR forms count from the anchor: (1, 0) there is (6, 5) from the origin, so the result is
    // the same world point.
    expectPoint(node->convertToWorldSpaceAR(CGPointMake(1, 0)), 130, 19);
    expectPoint(node->convertToNodeSpaceAR(world), 1, 0);
    expectPoint(CGPointApplyAffineTransform(CGPointMake(130, 19), node->worldToNodeTransform()), 6, 5);
    expectPoint(CGPointApplyAffineTransform(CGPointMake(10, 19), node->parentToNodeTransform()), 6, 5);

    // The parent has scaleX 3 and scaleY 1, so there is no single scale to answer; once
    // setScale(3) makes both equal, the question is allowed.
    EXPECT_EQ(assertionReason([&] { parent->scale(); }), "CCNode#scale. ScaleX != ScaleY. Don't know which one to return");
    parent->setScale(3);
    EXPECT_EQ(parent->scale(), 3.0f);
}

TEST_F(NodeTest, BoundingBoxOfARotatedNode) {
    NodeProbe* node = probe("n");
    node->setContentSize(CGSizeMake(100, 50));
    node->setPosition(CGPointMake(10, 10));
    node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    node->setRotation(90);
    // A quarter turn swaps the sides to 50 x 100 about the centre (10, 10), so the origin is (10 -
    // 25, 10 - 50) = (-15, -40).
    expectRect(node->boundingBox(), -15, -40, 50, 100);
    expectRect(node->boundingBoxInPixels(), -15, -40, 50, 100);
}

TEST_F(NodeTest, PointsAndPixelsAtScaleTwo) {
    // The factor of 2 can come from either of two settings, the second only when the device
    // reports itself as a pad; both must give the same results.
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "iPad scale" : "Retina scale");
        if (pad) {
            ccSetDeviceIsPadQuery([] { return true; });
            ccContentScaleFactorPad = 2.0f;
        } else {
            ccContentScaleFactor = 2.0f;
        }
        NodeProbe* node = probe("n");
        node->setPosition(CGPointMake(10, 20));
        EXPECT_EQ(node->positionInPixels(), CGPointMake(20, 40));
        node->setVertexZ(5);
        // The value is set in points and read back in pixels, so 5 becomes 10.
        EXPECT_EQ(node->vertexZ(), 10.0f);
        node->setContentSize(CGSizeMake(100, 50));
        EXPECT_EQ(node->contentSizeInPixels(), CGSizeMake(200, 100));
        node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
        EXPECT_EQ(node->anchorPointInPixels(), CGPointMake(100, 50));

        // In pixels the position (20, 40) is the centre of a 200 x 100 box, so the origin is (-80,
        // -10); the box in points below is half of that.
        expectRect(node->boundingBoxInPixels(), -80, -10, 200, 100);
        expectRect(node->boundingBox(), -40, -5, 100, 50);
        expectPoint(node->convertToWorldSpace(CGPointZero), -40, -5);
        expectPoint(node->convertToNodeSpace(CGPointMake(-40, -5)), 0, 0);
        expectPoint(node->convertToWorldSpaceAR(CGPointZero), 10, 20);
        expectPoint(node->convertToNodeSpaceAR(CGPointMake(10, 20)), 0, 0);

        node->setPositionInPixels(CGPointMake(30, 50));
        EXPECT_EQ(node->position(), CGPointMake(15, 25));
        node->setContentSizeInPixels(CGSizeMake(60, 40));
        EXPECT_EQ(node->contentSize(), CGSizeMake(30, 20));
        // The anchor in pixels follows the new size: half of 60 x 40.
        EXPECT_EQ(node->anchorPointInPixels(), CGPointMake(30, 20));

        // These settings are global. Left at 2 they would add to the second pass of this loop and
        // change the results of later tests.
        ccSetDeviceIsPadQuery(nullptr);
        ccContentScaleFactor = 1.0f;
        ccContentScaleFactorPad = 1.0f;
    }
}

TEST_F(NodeTest, TouchAndWindowConversionsGoThroughTheDirector) {
    NodeProbe* node = probe("n");
    node->setPosition(CGPointMake(100, 100));
    int fakeTouch = 0;
    // Only an address to pass along: the service set below ignores its argument, so nothing reads
    // a touch through this pointer.
    auto* touch = reinterpret_cast<UITouch*>(&fakeTouch);

    // Without a director the conversions answer the zero point, as messages to nil do.
    expectPoint(node->convertTouchToNodeSpace(touch), -100, -100);
    expectPoint(node->convertToWindowSpace(CGPointMake(1, 1)), 0, 0);

    // Portrait, 320 x 480 points.
    ccNodeServices().touchLocation = [](UITouch*) { return CGPointMake(110, 350); };
    ccNodeServices().convertToGL = [](CGPoint p) { return CGPointMake(p.x, 480 - p.y); };
    ccNodeServices().convertToUI = [](CGPoint p) { return CGPointMake(p.x, 480 - p.y); };
    // The window point (110, 350) is (110, 130) in GL, and taking off the position (100, 100)
    // leaves (10, 30).
    expectPoint(node->convertTouchToNodeSpace(touch), 10, 30);
    node->setContentSize(CGSizeMake(20, 20));
    node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    // The anchor at the middle of 20 x 20 moves the node's origin to (90, 90), so the same touch
    // is now at (20, 40) from the origin, but still at (10, 30) from the anchor.
    expectPoint(node->convertTouchToNodeSpace(touch), 20, 40);
    expectPoint(node->convertTouchToNodeSpaceAR(touch), 10, 30);
    expectPoint(node->convertToWindowSpace(CGPointMake(20, 40)), 110, 350);
}

TEST_F(NodeTest, DescriptionAndDefaults) {
    CCNode* node = CCNode::node();
    EXPECT_EQ(node->tag(), kCCNodeTagInvalid);
    EXPECT_TRUE(node->visible());
    EXPECT_TRUE(node->isRelativeAnchorPoint());
    EXPECT_FALSE(node->isRunning());
    // The array is made with the first child, so code that walks the children must allow for null.
    EXPECT_EQ(node->children(), nullptr);
    EXPECT_EQ(node->scale(), 1.0f);
    node->setTag(42);
    const std::string text = node->description();
    // The text between the two checked parts varies from run to run, so only the start and the end
    // are compared.
    EXPECT_EQ(text.rfind("<CCNode = ", 0), 0u) << text;
    EXPECT_NE(text.find(" | Tag = 42>"), std::string::npos) << text;
    // The camera is made on the first request and kept, so both calls give the same object.
    EXPECT_EQ(node->camera(), node->camera());
    EXPECT_FALSE(node->camera()->dirty());
}

// --- the GL walk ------------------------------------------------------------------------------

class NodeGLTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        // The skip also leaves this function at once, so no GL call below is made without a
        // context.
        if (!gl_.ok()) GTEST_SKIP() << "no headless GL ES 1.1 context";
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    GLTestContext gl_;
};

// Widens a flat transform to the 4 x 4 column layout that GL uses. Element 14 is the shift along
// z, which the affine form cannot hold and the caller has to give.
std::array<float, 16> glFormOf(CGAffineTransform t, float z = 0) {
    std::array<float, 16> m{};
    affineToGLMatrix(t, m.data());
    m[14] = z;
    return m;
}

void expectNodeMatrix(const std::array<float, 16>& actual, const std::array<float, 16>& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-3f) << "element " << i;
}

TEST_F(NodeGLTest, VisitMultipliesEachNodesTransformIntoTheModelview) {
    NodeProbe* root = probe("root");
    root->setContentSize(CGSizeMake(40, 20));
    root->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    root->setPosition(CGPointMake(100, 50));
    root->setRotation(30);
    root->setScale(2);
    NodeProbe* child = probe("child");
    child->setContentSize(CGSizeMake(8, 6));
    child->setAnchorPoint(CGPointMake(0, 1));
    child->setPosition(CGPointMake(10, 5));
    child->setRotation(-45);
    child->setScaleX(1.5f);
    child->setScaleY(0.5f);
    child->setVertexZ(3);
    NodeProbe* leaf = probe("leaf");
    leaf->setIsRelativeAnchorPoint(false);
    leaf->setContentSize(CGSizeMake(4, 4));
    leaf->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    leaf->setPosition(CGPointMake(2, 2));
    leaf->setRotation(10);
    // The z of -1 draws child before its parent; its matrix must contain the parent's transform
    // all the same.
    root->addChild(child, -1);
    child->addChild(leaf);

    root->visit();
    expectNodeMatrix(root->drawMatrix, glFormOf(root->nodeToWorldTransform()));
    expectNodeMatrix(child->drawMatrix, glFormOf(child->nodeToWorldTransform(), 3));
    // The leaf has no vertex z of its own. The 3 comes from its parent's matrix, which shows that
    // the depth is passed down the tree.
    expectNodeMatrix(leaf->drawMatrix, glFormOf(leaf->nodeToWorldTransform(), 3));
    expectNodeMatrix(currentModelview(), glFormOf(CGAffineTransformIdentity));  // pushed and popped

    // A change between two walks reaches the GL form.
    child->setPosition(CGPointMake(-7, 9));
    // Only child has changed, but leaf's matrix must change with it, since it is multiplied onto
    // the parent's fresh one.
    root->visit();
    expectNodeMatrix(leaf->drawMatrix, glFormOf(leaf->nodeToWorldTransform(), 3));
}

TEST_F(NodeGLTest, ANodeThatRemovesItselfWhileDrawnIsNotUsedOnceFreed) {
    NodeProbe* root = probe("root");
    // Owned by its parent alone, so its removal frees it.
    auto* quitter = NSMake<NodeProbe>([](NodeProbe* n) { return n->init(); });
    quitter->name = "quitter";
    quitter->log = &log;
    quitter->addChild(probe("kid"));
    // The hook holds a bare pointer on purpose: a counted reference stored inside the node itself
    // would keep it from being freed.
    quitter->react = [quitter](const std::string& what) {
        if (what == ".draw") quitter->removeFromParentAndCleanup(true);
    };
    root->addChild(probe("before"), -1);
    root->addChild(quitter);
    // Gives up the reference from NSMake. It has to follow addChild, because before that it was
    // the only one and releasing it would have freed the node.
    quitter->release();
    root->addChild(probe("after"));

    root->visit();
    EXPECT_EQ(root->children()->count(), 2u);
    // Its walk ends, and the sibling that slid into its place is drawn too.
    EXPECT_EQ(log, (std::vector<std::string>{"before.draw", "root.draw", "quitter.draw", "kid.cleanup",
                                             "quitter.cleanup", "kid.draw", "after.draw"}));
    log.clear();
    // The second walk shows that the quitter is out of the tree and that the nodes around it were
    // left in order.
    root->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"before.draw", "root.draw", "after.draw"}));
}

TEST_F(NodeGLTest, ActiveGridWrapsTheDrawingAndReappliesTheAncestors) {
    NodeProbe* root = probe("root");
    root->setPosition(CGPointMake(30, 40));
    NodeProbe* node = probe("node");
    node->setPosition(CGPointMake(5, 6));
    node->setRotation(20);
    node->addChild(probe("child"));
    root->addChild(node);
    auto* grid = NSCreate<GridDouble>();
    grid->log = &log;
    node->setGrid(grid);

    // Having a grid is not enough; the hooks are called only while it is active.
    root->visit();  // inactive: the grid is not called
    EXPECT_EQ(log, (std::vector<std::string>{"root.draw", "node.draw", "child.draw"}));

    int restored = 0;
    // Counts the requests to restore the projection over the activation, one walk and the
    // deactivation; one is expected in all.
    ccNodeServices().restoreProjection = [&] { ++restored; };
    grid->setActive(true);
    log.clear();
    root->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"root.draw", "grid.before", "node.draw", "child.draw", "grid.after:node"}));
    // The grid started from identity; the ancestors were applied again.
    expectNodeMatrix(node->drawMatrix, glFormOf(node->nodeToWorldTransform()));
    grid->setActive(false);
    EXPECT_EQ(restored, 1);

    // GridDouble overrides only the two drawing hooks, so these calls reach the base class, which
    // refuses them.
    EXPECT_EQ(assertionReason([&] { grid->blit(); }), "Abstract class needs implementation");
    // This check is about the exception's name, while assertionReason() gives only the reason, so
    // the exception is caught by hand.
    try {
        grid->reuse();
        ADD_FAILURE() << "reuse of the base grid must raise";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "GridBase");
    }
    EXPECT_EQ(assertionReason([&] { grid->calculateVertexPoints(); }), "Abstract class needs implementation");
    EXPECT_NE(grid->description().find(" | Dimensions = 0x0>"), std::string::npos);
}

TEST_F(NodeGLTest, TheCameraTurnsAboutTheAnchorUnlessAGridIsActive) {
    NodeProbe* node = probe("node");
    node->setContentSize(CGSizeMake(100, 50));
    node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    node->setPosition(CGPointMake(200, 100));

    node->camera();  // a restored camera changes nothing
    node->visit();
    expectNodeMatrix(node->drawMatrix, glFormOf(node->nodeToWorldTransform()));

    node->camera()->setEyeX(0, 10, 100);
    node->visit();
    // The GL matrix serves as a calculator for the expected value: the node's transform, a shift
    // to the anchor (50, 25), the look-at, and the shift back. GL applies the last one to points
    // first, so the view turns about the anchor.
    glLoadIdentity();
    glMultMatrixf(glFormOf(node->nodeToWorldTransform()).data());
    glTranslatef(50, 25, 0);
    setLookAt(0, 10, 100, 0, 0, 0, 0, 1, 0);
    glTranslatef(-50, -25, 0);
    const std::array<float, 16> expected = currentModelview();
    // The next walk multiplies onto whatever is current, so the calculation must not be left in
    // the matrix.
    glLoadIdentity();
    expectNodeMatrix(node->drawMatrix, expected);

    auto* grid = NSCreate<GridDouble>();
    grid->log = &log;
    grid->setActive(true);
    node->setGrid(grid);
    node->visit();
    // The camera still has its moved eye, but with an active grid the node's matrix is the plain
    // transform again.
    expectNodeMatrix(node->drawMatrix, glFormOf(node->nodeToWorldTransform()));
}

}  // namespace
