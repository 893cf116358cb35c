/*
 * Pins down the object base: reference counts, autorelease pools, two-phase init, class records,
 * selectors, assertions and work handed to the main thread. Probe and SubProbe are the
 * instruments: the destructor counts into g_deallocs, and each registered method leaves a trace in
 * value, lastText or its result. A test that checks deaths sets the counter to 0 first. Objects
 * from NSCreate belong to the innermost pool, so a test opens a pool before it makes them, while
 * objects from plain new are released by hand or adopted by a Ref.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "Foundation/Ref.h"

namespace {

int g_deallocs = 0;

class Probe : public NSObject {
    NS_CLASS(Probe, NSObject)
    ~Probe() override { ++g_deallocs; }

    int value = 0;
    std::string lastText;
    bool initCalled = false;

    // Funnels into the virtual initWithValue, so a subclass that overrides only that one still
    // takes part in plain init.
    bool init() override {
        initCalled = true;
        return initWithValue(1);
    }
    // A negative value reports failure, which NSMake turns into a release and nullptr.
    virtual bool initWithValue(int v) {
        value = v;
        return v >= 0;
    }
    void poke() { ++value; }
    void add(NSObject* o) { lastText = o ? o->className() : "nil"; }
    int sum(int a, double b) { return a + static_cast<int>(b); }
    void tick(float dt) { value += static_cast<int>(dt * 100); }
    void clicked(NSObject*) { value = 42; }
};

// Its override multiplies by ten before calling Probe, so init's 1 arrives as 10 and shows which
// version ran.
class SubProbe : public Probe {
    NS_CLASS(SubProbe, Probe)
    bool initWithValue(int v) override { return Probe::initWithValue(v * 10); }
};

}  // namespace

// Each colon in a selector stands for one argument of the bound method: sum:plus: takes two, poke
// none. SubProbe registers nothing itself and still answers to poke and add:, because lookup goes
// on to the superclass.
NS_IMPLEMENT_CLASS(Probe, NSObject,
    cls.method("poke", &Probe::poke);
    cls.method("add:", &Probe::add);
    cls.method("sum:plus:", &Probe::sum);
    cls.method("tick:", &Probe::tick);
    cls.method("playClicked:", &Probe::clicked);
)
NS_IMPLEMENT_CLASS(SubProbe, Probe)

TEST(NSObject, RetainReleaseAndDeallocExactlyAtZero) {
    g_deallocs = 0;
    auto* p = new Probe();
    EXPECT_EQ(p->retainCount(), 1u);
    p->retain();
    EXPECT_EQ(p->retainCount(), 2u);
    p->release();
    EXPECT_EQ(g_deallocs, 0);
    p->release();
    EXPECT_EQ(g_deallocs, 1);
}

TEST(NSObject, AutoreleasedObjectLivesUntilDrainAndIsCounted) {
    g_deallocs = 0;
    Probe* p;
    {
        NSAutoreleasePool pool;
        p = NSCreate<Probe>();
        EXPECT_EQ(p->retainCount(), 1u);  // the pending autorelease
        p->retain();
        EXPECT_EQ(p->retainCount(), 2u);
        pool.drain();
        EXPECT_EQ(g_deallocs, 0);
        EXPECT_EQ(p->retainCount(), 1u);
        // The count of 1 from retain is handed to the same pool after its drain; the pool's end
        // then brings it to zero.
        p->autorelease();
    }
    EXPECT_EQ(g_deallocs, 1);
}

TEST(NSObject, NestedPoolsDrainInnermostOnly) {
    g_deallocs = 0;
    NSAutoreleasePool outer;
    NSCreate<Probe>();
    {
        NSAutoreleasePool inner;
        NSCreate<Probe>();
        EXPECT_EQ(inner.pendingCount(), 1u);
    }
    EXPECT_EQ(g_deallocs, 1);
    outer.drain();
    EXPECT_EQ(g_deallocs, 2);
}

// Pools one after another on a thread take over each other's room: each
// still holds exactly what was handed to it, whatever the pools before held.
TEST(NSObject, PoolsOneAfterAnotherHoldOnlyTheirOwn) {
    g_deallocs = 0;
    int released = 0;
    // Sizes rise and fall so that a small pool follows a large one: after 100 come 3 and then 0.
    for (std::size_t n : {1u, 5u, 100u, 3u, 0u, 40u, 2u}) {
        {
            NSAutoreleasePool pool;
            EXPECT_EQ(pool.pendingCount(), 0u);
            for (std::size_t i = 0; i < n; ++i) NSCreate<Probe>();
            EXPECT_EQ(pool.pendingCount(), n);
            {
                NSAutoreleasePool inner;
                EXPECT_EQ(inner.pendingCount(), 0u);
                NSCreate<Probe>();
                EXPECT_EQ(inner.pendingCount(), 1u);
            }
            EXPECT_EQ(g_deallocs, released + 1);
            EXPECT_EQ(pool.pendingCount(), n);
            pool.drain();
            EXPECT_EQ(pool.pendingCount(), 0u);
            NSCreate<Probe>();
        }
        // n before the drain, one from the inner pool and one made after the drain: for n = 5 that
        // is 7.
        released += static_cast<int>(n) + 2;
        EXPECT_EQ(g_deallocs, released);
    }
}

TEST(NSObject, TwoPhaseInitReachesOverrideAndFailureReleases) {
    g_deallocs = 0;
    NSAutoreleasePool pool;
    auto* s = NSCreate<SubProbe>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->initCalled);
    EXPECT_EQ(s->value, 10);  // Probe::init called the subclass's initWithValue
    // Initialising with -1 fails, so NSMake drops the object at once; the single dealloc is this
    // one, as s still waits in the pool.
    auto* bad = NSMake<Probe>([](Probe* p) { return p->initWithValue(-1); });
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(g_deallocs, 1);
}

TEST(NSObject, RefHoldsAndReleases) {
    g_deallocs = 0;
    {
        Ref<Probe> a = Ref<Probe>::adopt(new Probe());
        Ref<Probe> b = a;
        EXPECT_EQ(a->retainCount(), 2u);
        b = a;  // self-assignment through another handle
        EXPECT_EQ(a->retainCount(), 2u);
        Ref<NSObject> c = a;
        EXPECT_EQ(a->retainCount(), 3u);
        c.reset();
        b = nullptr;
        EXPECT_EQ(a->retainCount(), 1u);
    }
    EXPECT_EQ(g_deallocs, 1);
}

TEST(NSObject, ClassRecordsAndLookupByName) {
    NSAutoreleasePool pool;
    EXPECT_EQ(Probe::staticClass()->name(), "Probe");
    EXPECT_EQ(SubProbe::staticClass()->superclass(), Probe::staticClass());
    EXPECT_EQ(NSClassFromString("SubProbe"), SubProbe::staticClass());
    EXPECT_EQ(NSClassFromString("NoSuchClass"), nullptr);
    // createInstance runs init as well, so the value checked at the end is 1 times 10.
    NSObject* made = NSClassFromString("SubProbe")->createInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->className(), "SubProbe");
    EXPECT_TRUE(made->isKindOfClass(Probe::staticClass()));
    EXPECT_TRUE(made->isKindOf<Probe>());
    EXPECT_FALSE(made->isMemberOfClass(Probe::staticClass()));
    EXPECT_EQ(static_cast<Probe*>(made)->value, 10);
}

TEST(NSObject, SelectorsInternedAndPerformed) {
    NSAutoreleasePool pool;
    // Joined at run time so the text is not the same literal; equal pointers then show that
    // selectors are interned by content.
    SEL fromString = NSSelectorFromString(std::string("play") + "Clicked:");
    EXPECT_EQ(fromString, sel("playClicked:"));
    EXPECT_EQ(fromString->argumentCount(), 1u);
    auto* p = NSCreate<SubProbe>();
    EXPECT_TRUE(p->respondsToSelector(fromString));
    EXPECT_FALSE(p->respondsToSelector(sel("optionalMissing:")));
    EXPECT_TRUE(SubProbe::instancesRespondToSelector(sel("poke")));
    p->performSelector(fromString, NSArg(static_cast<NSObject*>(p)));
    EXPECT_EQ(p->value, 42);
    p->performSelector(sel("poke"));
    EXPECT_EQ(p->value, 43);
    p->performSelector(sel("add:"), NSArg(static_cast<NSObject*>(p)));
    EXPECT_EQ(p->lastText, "SubProbe");
    p->performSelector(sel("add:"));  // a missing argument arrives as nil
    EXPECT_EQ(p->lastText, "nil");
    // sum cuts 3.5 down to 3, and 2 + 3 gives 5; the int result comes back widened to int64_t.
    NSArg r = p->performSelector(sel("sum:plus:"), NSArg(int64_t(2)), NSArg(3.5));
    EXPECT_EQ(std::get<int64_t>(r), 5);
    p->value = 0;
    p->performSelector(sel("tick:"), NSArg(0.25));
    EXPECT_EQ(p->value, 25);
    try {
        p->performSelector(sel("nothing"));
        FAIL();
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "NSInvalidArgumentException");
        EXPECT_NE(e.reason().find("-[SubProbe nothing]: unrecognized selector"), std::string::npos);
    }
}

TEST(NSObject, AssertionCarriesFunctionFileLineAndMessage) {
    try {
        NSAssert(1 + 1 == 3, "Invalid tag %d", -1);
        FAIL();
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
        EXPECT_EQ(e.reason(), "Invalid tag -1");
        EXPECT_EQ(e.file(), "tests/platform/Foundation/NSObjectTest");
        EXPECT_GT(e.line(), 0);
        EXPECT_EQ(e.function(), "TestBody");
    }
    int* nothing = nullptr;
    try {
        NSParameterAssert(nothing != nullptr);
        FAIL();
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason(), "Invalid parameter not satisfying: nothing != nullptr");
    }
}

TEST(NSObject, UncopyableClassRaises) {
    NSAutoreleasePool pool;
    auto* p = NSCreate<Probe>();
    EXPECT_THROW(p->copy(), NSException);
}

TEST(NSObject, NilMessagesDoNothing) {
    Probe* none = nullptr;
    NSSend(none, &Probe::poke);
    // A nil receiver yields the zero value of the return type; the same call on a real object
    // gives 3.
    EXPECT_EQ(NSSend(none, &Probe::sum, 1, 2.0), 0);
    NSAutoreleasePool pool;
    auto* p = NSCreate<Probe>();
    EXPECT_EQ(NSSend(p, &Probe::sum, 1, 2.0), 3);
    NSRelease(none);
    EXPECT_EQ(NSRetain(none), nullptr);
}

TEST(NSObject, PerformOnMainThreadWaitingFromWorker) {
    NSAutoreleasePool pool;
    Ref<Probe> p = NSCreate<Probe>();
    p->value = 0;
    std::atomic<bool> returned{false};
    std::atomic<int> seenByWorker{-1};
    std::thread worker([&] {
        p->performSelectorOnMainThread(sel("poke"), nullptr, true);
        seenByWorker = p->value;  // the main loop ran it before we returned
        returned = true;
    });
    // The worker blocks until its selector has run, so this thread has to keep turning the loop;
    // the count of 200 bounds the loop if the selector never arrives.
    for (int i = 0; i < 200 && !returned; ++i) NSRunLoop::mainRunLoop()->runOnce(0.05);
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(seenByWorker, 1);
}

TEST(NSObject, PerformOnMainThreadFromMainRunsAtOnceWhenWaiting) {
    NSAutoreleasePool pool;
    auto* p = NSCreate<Probe>();
    // Queuing the call and waiting here would block the very thread that has to run it, so it runs
    // at once: init's 1 becomes 2.
    p->performSelectorOnMainThread(sel("poke"), nullptr, true);
    EXPECT_EQ(p->value, 2);
    // Without waiting it is queued even from the main thread and runs on the loop's next turn,
    // taking 2 to 3.
    p->performSelectorOnMainThread(sel("poke"), nullptr, false);
    EXPECT_EQ(p->value, 2);
    EXPECT_TRUE(NSRunLoop::mainRunLoop()->runOnce(0));
    EXPECT_EQ(p->value, 3);
}

TEST(NSObject, ClassLockReenteredFromSharedAccessor) {
    // A shared accessor takes the class lock, then alloc takes it again.
    static Probe* shared = nullptr;
    auto alloc = [] {
        // Runs while sharedProbe already holds this lock on the same thread, so the lock has to be
        // recursive.
        std::lock_guard g(Probe::staticClass()->lock());
        return new Probe();
    };
    auto sharedProbe = [&] {
        std::lock_guard g(Probe::staticClass()->lock());
        if (!shared) shared = alloc();
        return shared;
    };
    std::thread other([&] { sharedProbe(); });
    Probe* mine = sharedProbe();
    other.join();
    EXPECT_EQ(mine, sharedProbe());
    NSRelease(shared);
    shared = nullptr;
}

TEST(NSObjectDeathTest, UncaughtExceptionIsLoggedAndExitsNonZero) {
    // In this style the child process runs the test binary afresh instead of going on from a fork,
    // which suits a statement that starts a thread.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            NSException::installUncaughtHandler();
            // Nothing above the thread's function catches it.
            std::thread([] { NSAssert(false, "Attempted to allocate a second instance of a singleton."); }).join();
        },
        testing::ExitedWithCode(1),
        "Terminating app due to uncaught exception 'NSInternalInconsistencyException', reason: 'Attempted to "
        "allocate a second instance of a singleton.'");
}
