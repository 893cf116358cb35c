/*
 * Sends hand-made touches through the shared touch dispatcher and checks which delegates hear each
 * phase, and in what order. Delegates append "name:phase" to one global log, which tests compare
 * and empty through take(). The phases a delegate receives depend on the methods registered in its
 * class block, not on its C++ overrides, so one logging base serves both a full recorder and a
 * began-only delegate. The dispatcher is a singleton that outlives each test, so the fixture
 * removes its delegates and turns dispatching back on before every test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "Platforms/CCTouchDispatcher.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UITouch.h"

namespace {

std::vector<std::string> g_touchLog;

// A delegate of both kinds that logs what reaches it. It declares no methods;
// the subclasses below declare which phases they handle.
class LogBase : public NSObject, public CCTargetedTouchDelegate, public CCStandardTouchDelegate {
    NS_CLASS(LogBase, NSObject)
    std::string name;
    // A plain pointer that keeps nothing alive; it is there for comparing addresses, not for
    // reading the set later.
    UITouchSet* lastSet = nullptr;
    // The answer given by ccTouchBegan. It is read after `onBegan` has run, so the hook may still
    // change it.
    bool claim = true;
    std::function<void()> onBegan;  // runs inside ccTouchBegan / ccTouchesBegan

    bool ccTouchBegan(UITouch*, UIEvent*) override {
        // Logged before the hook runs, so the entry keeps its place whatever the hook does to the
        // dispatcher.
        g_touchLog.push_back(name + ":began");
        if (onBegan) onBegan();
        return claim;
    }
    void ccTouchMoved(UITouch*, UIEvent*) override { g_touchLog.push_back(name + ":moved"); }
    void ccTouchEnded(UITouch*, UIEvent*) override { g_touchLog.push_back(name + ":ended"); }
    void ccTouchCancelled(UITouch*, UIEvent*) override { g_touchLog.push_back(name + ":cancelled"); }
    void ccTouchesBegan(UITouchSet* t, UIEvent*) override {
        lastSet = t;
        // Standard phases are logged with a capital and the number of touches, as in "std:Began2";
        // targeted ones are lower case and come once per touch.
        g_touchLog.push_back(name + ":Began" + std::to_string(t->count()));
        if (onBegan) onBegan();
    }
    void ccTouchesMoved(UITouchSet* t, UIEvent*) override { g_touchLog.push_back(name + ":Moved" + std::to_string(t->count())); }
    void ccTouchesEnded(UITouchSet* t, UIEvent*) override { g_touchLog.push_back(name + ":Ended" + std::to_string(t->count())); }
};

class Recorder : public LogBase {
    NS_CLASS(Recorder, LogBase)
    static Recorder* named(const std::string& n, bool claims = true) {
        // The new object belongs to the current autorelease pool, so the plain pointer is good
        // only while that pool, or a handler, holds it.
        auto* r = NSCreate<Recorder>();
        r->name = n;
        r->claim = claims;
        return r;
    }
};

// Declares only the began phase of each kind.
class BeganOnly : public LogBase {
    NS_CLASS(BeganOnly, LogBase)
};

}  // namespace

// No methods are registered here although the class overrides them all the same; each subclass
// block lists the ones the dispatcher may find.
NS_IMPLEMENT_CLASS(LogBase, NSObject)
NS_IMPLEMENT_CLASS(Recorder, LogBase,
    cls.method("ccTouchBegan:withEvent:", &LogBase::ccTouchBegan);
    cls.method("ccTouchMoved:withEvent:", &LogBase::ccTouchMoved);
    cls.method("ccTouchEnded:withEvent:", &LogBase::ccTouchEnded);
    cls.method("ccTouchCancelled:withEvent:", &LogBase::ccTouchCancelled);
    cls.method("ccTouchesBegan:withEvent:", &LogBase::ccTouchesBegan);
    cls.method("ccTouchesMoved:withEvent:", &LogBase::ccTouchesMoved);
    cls.method("ccTouchesEnded:withEvent:", &LogBase::ccTouchesEnded);
)
NS_IMPLEMENT_CLASS(BeganOnly, LogBase,
    cls.method("ccTouchBegan:withEvent:", &LogBase::ccTouchBegan);
    cls.method("ccTouchesBegan:withEvent:", &LogBase::ccTouchesBegan);
)

namespace {

class TouchDispatcherTest : public testing::Test {
protected:
    CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher();
    // Holds the autoreleased recorders and sets until the fixture is destroyed, which is after
    // TearDown has taken the delegates out of the dispatcher.
    NSAutoreleasePool pool;
    Ref<UIEvent> event = Ref<UIEvent>::adopt(new UIEvent());
    std::vector<Ref<UITouch>> fingers;

    void SetUp() override {
        d->removeAllDelegates();
        // A test that turns dispatching off may fail before turning it on again, so the setting is
        // not assumed.
        d->setDispatchEvents(true);
        g_touchLog.clear();
        for (int i = 0; i < 2; ++i) fingers.push_back(Ref<UITouch>::adopt(new UITouch()));
    }
    void TearDown() override { d->removeAllDelegates(); }

    // Indices must be 0 or 1, the two touches made in SetUp. Each call builds a new set around the
    // same touch objects, so a claim made in one event is recognised in the next.
    UITouchSet* set(std::initializer_list<int> which) {
        UITouchSet* s = UITouchSet::set();
        for (int i : which) s->addObject(fingers[static_cast<size_t>(i)]);
        return s;
    }
    std::vector<std::string> take() { return std::exchange(g_touchLog, {}); }
};

TEST_F(TouchDispatcherTest, PriorityOrderAndLatestFirstAmongEquals) {
    // None of these delegates claims the touch, so each one gets its chance and the log shows the
    // full order: -5 first, then the two at 0 with the later "b" ahead of "a", then 7.
    d->addTargetedDelegate(Recorder::named("a", false), 0, false);
    d->addTargetedDelegate(Recorder::named("b", false), 0, false);
    d->addTargetedDelegate(Recorder::named("low", false), -5, false);
    d->addTargetedDelegate(Recorder::named("high", false), 7, false);
    d->touchesBegan(set({0}), event);
    EXPECT_EQ(take(), (std::vector<std::string>{"low:began", "b:began", "a:began", "high:began"}));
}

TEST_F(TouchDispatcherTest, ClaimingAndSwallowing) {
    struct Case {
        const char* what;
        bool claims, swallows;
        std::vector<std::string> began, moved, ended;
    } cases[] = {
        {"swallowing claim hides the touch from later targeted and standard delegates", true, true,
         {"first:began"}, {"first:moved"}, {"first:ended"}},
        {"claim without swallowing lets others see it", true, false,
         {"first:began", "second:began", "std:Began1"}, {"first:moved", "second:moved", "std:Moved1"},
         {"first:ended", "second:ended", "std:Ended1"}},
        {"an unclaimed touch gets no moves or end", false, false,
         {"first:began", "second:began", "std:Began1"}, {"second:moved", "std:Moved1"},
         {"second:ended", "std:Ended1"}},
    };
    for (const Case& c : cases) {
        d->removeAllDelegates();
        // Added before "first" but with a higher number, so it is asked second.
        d->addTargetedDelegate(Recorder::named("second"), 1, false);
        d->addTargetedDelegate(Recorder::named("first", c.claims), 0, c.swallows);
        // Priority 0 does not put this ahead of "second" at 1: targeted delegates are served
        // before standard ones, whatever the numbers.
        d->addStandardDelegate(Recorder::named("std"), 0);
        d->touchesBegan(set({0}), event);
        EXPECT_EQ(take(), c.began) << c.what;
        d->touchesMoved(set({0}), event);
        EXPECT_EQ(take(), c.moved) << c.what;
        d->touchesEnded(set({0}), event);
        EXPECT_EQ(take(), c.ended) << c.what;
        // After a swallowed touch has ended, its moves may reach "std" again. An entry from
        // "first" or "second" would mean that a claim had outlived the end of the touch.
        d->touchesMoved(set({0}), event);  // ended: no longer claimed by anyone
        auto after = take();
        EXPECT_TRUE(after.empty() || after == std::vector<std::string>{"std:Moved1"}) << c.what;
    }
}

TEST_F(TouchDispatcherTest, StandardDelegatesGetTheUnswallowedRest) {
    Recorder* swallower = Recorder::named("sw");
    int calls = 0;
    swallower->onBegan = [&] { ++calls; };
    d->addTargetedDelegate(swallower, 0, true);
    d->addStandardDelegate(Recorder::named("std"), 0);
    // Both touches swallowed: the standard delegate hears nothing.
    d->touchesBegan(set({0, 1}), event);
    EXPECT_EQ(take(), (std::vector<std::string>{"sw:began", "sw:began"}));
    // Only one claimed: the other reaches the standard delegate alone.
    swallower->claim = false;
    Ref<UITouch> third = Ref<UITouch>::adopt(new UITouch());
    UITouchSet* s = UITouchSet::set();
    s->addObject(third);
    s->addObject(fingers[0]);
    // The set mixes an unclaimed touch with a claimed one. "sw" hears finger 0 alone, and the
    // standard delegate gets a set of one, the third touch.
    d->touchesMoved(s, event);
    EXPECT_EQ(take(), (std::vector<std::string>{"sw:moved", "std:Moved1"}));
}

TEST_F(TouchDispatcherTest, OnlyStandardDelegatesReceiveTheVerySet) {
    // A variable called `std` does not break `std::vector` below, because lookup of a name before
    // `::` ignores variables.
    Recorder* std = Recorder::named("std");
    d->addStandardDelegate(std, 0);
    UITouchSet* s = set({0, 1});
    d->touchesBegan(s, event);
    EXPECT_EQ(take(), (std::vector<std::string>{"std:Began2"}));
    // With no targeted delegate there is nothing to filter out, so the caller's own set is passed
    // on.
    EXPECT_EQ(std->lastSet, s);
    // With a targeted delegate too, standard ones get a copy they may keep.
    d->addTargetedDelegate(Recorder::named("t", false), 0, false);
    d->touchesBegan(s, event);
    EXPECT_NE(std->lastSet, s);
}

TEST_F(TouchDispatcherTest, ChangesDuringAnEventTakeEffectAfterIt) {
    Recorder* self = Recorder::named("self", false);
    Recorder* late = Recorder::named("late", false);
    Recorder* flip = Recorder::named("flip", false);
    Recorder* back = Recorder::named("back", false);
    // Taken before any handler exists, as the baseline for checking that the dispatcher keeps no
    // reference to `flip`.
    const unsigned flipRefs = flip->retainCount();
    self->onBegan = [&] {
        d->removeDelegate(self);                      // removed after the event
        d->addTargetedDelegate(late, 5, false);       // sees nothing of this event
        d->addTargetedDelegate(flip, 6, false);       // added, then removed: the last request wins
        d->removeDelegate(flip);
        d->removeDelegate(back);                      // removed, then added again: stays
        d->addTargetedDelegate(back, 7, false);
    };
    d->addTargetedDelegate(self, 0, false);
    d->addTargetedDelegate(Recorder::named("other", false), 1, false);
    d->addTargetedDelegate(back, 2, false);
    {
        // Without this inner pool, autoreleased handlers would live until the test ends and still
        // hold `flip` when its count is compared below.
        NSAutoreleasePool eventPool;  // drains the handlers made during the event
        d->touchesBegan(set({0}), event);
    }
    // "back" is heard although its removal was requested earlier in the same event, while "late"
    // is not, although its priority of 5 would have placed it last.
    EXPECT_EQ(take(), (std::vector<std::string>{"self:began", "other:began", "back:began"}));
    EXPECT_EQ(flip->retainCount(), flipRefs);  // not held by the dispatcher
    self->onBegan = nullptr;
    d->touchesBegan(set({1}), event);
    // "back" now follows "late", so it took its new priority: at its former 2 it would have come
    // before 5.
    EXPECT_EQ(take(), (std::vector<std::string>{"other:began", "late:began", "back:began"}));

    // Everything removed, then one added: only that one is left.
    Recorder* after = Recorder::named("after", false);
    late->onBegan = [&] {
        // Both requests wait for the end of the event, and the removal must be applied before the
        // addition, or `after` would be lost with the rest.
        d->removeAllDelegates();
        d->addStandardDelegate(after, 0);
    };
    d->touchesBegan(set({0}), event);
    take();
    EXPECT_TRUE(d->targetedHandlers().empty());
    ASSERT_EQ(d->standardHandlers().size(), 1u);
    EXPECT_EQ(d->standardHandlers()[0]->delegate(), after);
}

TEST_F(TouchDispatcherTest, UnimplementedPhasesAreNotSent) {
    auto* partial = NSCreate<BeganOnly>();
    partial->name = "p";
    {
        // Drains the references left by making the handlers, so that the exact count checked
        // further down is not inflated.
        NSAutoreleasePool inner;  // the handlers' own autoreleases
        d->addTargetedDelegate(partial, 0, false);
        d->addStandardDelegate(partial, 0);
    }
    EXPECT_EQ(d->targetedHandlers()[0]->enabledSelectors(), kCCTouchSelectorBeganBit);
    EXPECT_EQ(d->standardHandlers()[0]->enabledSelectors(), kCCTouchSelectorBeganBit);
    d->touchesBegan(set({0}), event);
    d->touchesMoved(set({0}), event);
    d->touchesEnded(set({0}), event);
    // The delegate claimed the touch, yet its move and end are skipped because neither method is
    // registered. The claim does not swallow, so the standard began still arrives.
    EXPECT_EQ(take(), (std::vector<std::string>{"p:began", "p:Began1"}));
    EXPECT_EQ(partial->retainCount(), 3u);  // held by the pool and its two handlers
    // One call drops both handlers, taking the count from 3 to 1, the pool's own reference.
    d->removeDelegate(partial);
    EXPECT_EQ(partial->retainCount(), 1u);
}

TEST_F(TouchDispatcherTest, AssertionsAndDroppedEvents) {
    Recorder* r = Recorder::named("r");
    d->addStandardDelegate(r, 0);
    // Runs `f` and returns the reason of the exception it raised. The return type is deduced, so
    // the fallback has to be a std::string, not a literal.
    auto reason = [](auto&& f) {
        try {
            f();
        } catch (const NSException& e) {
            return e.reason();
        }
        return std::string("no assertion");
    };
    // A different priority does not make it a different entry: the delegate itself is what may
    // appear only once per array.
    EXPECT_EQ(reason([&] { d->addStandardDelegate(r, 3); }), "Delegate already added to touch dispatcher.");
    d->addTargetedDelegate(r, 0, false);  // the other array is fine
    EXPECT_EQ(reason([&] { d->touches(set({0}), event, 4); }), "Invalid idx value");
    EXPECT_EQ(reason([&] { d->setPriority(1, r); }), "Set priority no implemented yet. Don't forget to report this bug!");
    EXPECT_EQ(reason([&] { CCTouchHandler::handlerWithDelegate(nullptr, 0); }), "Touch delegate may not be nil");
    // The fixture has already obtained the shared instance, so this construction must fail.
    EXPECT_EQ(reason([&] { new CCTouchDispatcher(); }), "Attempted to allocate a second instance of a singleton.");
    // Empties the log so that the next check sees only what gets through while dispatching is off.
    take();
    d->setDispatchEvents(false);
    d->touchesBegan(set({0}), event);
    EXPECT_TRUE(take().empty());
    d->setDispatchEvents(true);
    d->removeDelegate(r);  // leaves both arrays
    EXPECT_TRUE(d->targetedHandlers().empty());
    EXPECT_TRUE(d->standardHandlers().empty());
}

}  // namespace
