/*
 * Exercises run loops, timers, threads, operation queues and locks against real threads and short
 * real delays. The loop tests share a pattern: queue work on the current thread's loop, turn it
 * with runOnce, run or waitForBackgroundWork, then check what ran. Loops nearly always belong to
 * the thread running the test, so tasks and timers left by one test would run in the next. Retain
 * counts are compared exactly to show who holds a target, an argument or a captured object. Time
 * limits are loose upper bounds, wide enough for a slow machine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSLock.h"
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"

namespace {
// A target whose calls can be counted. The count is atomic because detached threads and queue
// operations bump it while the test thread polls it.
class Counter : public NSObject {
    NS_CLASS(Counter, NSObject)
    std::atomic<int> n{0};
    // Kept without a retain, so remembering the argument never shifts the retain counts the tests
    // compare.
    NSObject* lastArg = nullptr;
    void bump() { ++n; }
    void bumpWith(NSObject* o) {
        ++n;
        lastArg = o;
    }
};
}  // namespace
NS_IMPLEMENT_CLASS(Counter, NSObject,
    cls.method("bump", &Counter::bump);
    cls.method("bumpWith:", &Counter::bumpWith);
)

TEST(NSRunLoop, RunOnceTellsWhetherASourceRan) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    EXPECT_FALSE(loop->runOnce(0.01));
    int ran = 0;
    // Joining first means the task is queued before the loop turns. The block itself runs on this
    // thread inside runOnce, so a plain int is enough for the count.
    std::thread([&] { loop->perform([&] { ++ran; }); }).join();
    EXPECT_TRUE(loop->runOnce(1.0));
    EXPECT_EQ(ran, 1);
}

TEST(NSRunLoop, TaskRunsInsideItsOwnPool) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    Counter* c = new Counter();
    // The retain is balanced by the autorelease, so the count stands at 2 until a pool drains. A
    // task that left it to an outer pool would still show 2 below.
    loop->perform([c] { NSRetain(c)->autorelease(); });
    loop->runOnce(0);
    EXPECT_EQ(c->retainCount(), 1u);  // the task's pool already drained
    c->release();
}

TEST(NSRunLoop, TimersFireInOrderRepeatAndStopWhenInvalidated) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    std::vector<int> order;
    // Scheduled first but due last: the expected order 1, 2 comes from the fire times, not from
    // the order of scheduling.
    NSTimer* later = NSTimer::scheduledTimerWithTimeInterval(0.03, false, [&](NSTimer*) { order.push_back(2); });
    NSTimer::scheduledTimerWithTimeInterval(0.01, false, [&](NSTimer*) { order.push_back(1); });
    int repeats = 0;
    NSTimer* rep = NSTimer::scheduledTimerWithTimeInterval(0.005, true, [&](NSTimer* t) {
        // Invalidated from inside its own callback, so the loop has to cope with a timer that goes
        // away while it is firing.
        if (++repeats == 3) t->invalidate();
    });
    // The third repeat is due after about 15 ms and the later timer after 30 ms. The rest of the
    // 200 ms would expose a fourth repeat.
    double until = NSClock::monotonic() + 0.2;
    while (NSClock::monotonic() < until) loop->runOnce(0.05);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(repeats, 3);
    EXPECT_FALSE(later->isValid());
    EXPECT_FALSE(rep->isValid());
    EXPECT_EQ(loop->timerCount(), 0u);
}

TEST(NSRunLoop, TargetTimerRetainsTargetUntilInvalidated) {
    Counter* c = new Counter();
    NSTimer* t = NSTimer::scheduledTimerWithTimeInterval(0.001, c, sel("bumpWith:"), nullptr, true);
    // One reference from new and one held by the timer. The timer repeats, so firing does not end
    // its hold; only the invalidate below does.
    EXPECT_EQ(c->retainCount(), 2u);
    while (c->n < 2) NSRunLoop::currentRunLoop()->runOnce(0.05);
    EXPECT_EQ(c->lastArg, t);  // a one-argument selector receives the timer
    t->invalidate();
    EXPECT_EQ(c->retainCount(), 1u);
    c->release();
}

TEST(NSRunLoop, PerformAfterDelayAndCancel) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    Ref<Counter> c = Ref<Counter>::adopt(new Counter());
    Ref<Counter> arg = Ref<Counter>::adopt(new Counter());
    c->performSelectorAfterDelay(sel("bumpWith:"), arg, 0.0);
    c->performSelectorAfterDelay(sel("bump"), nullptr, 0.0);
    // Both requests have a zero delay but still wait for a turn of the loop, which leaves time to
    // cancel. The selector picks out the one to drop, so the bumpWith: request stays.
    NSObject::cancelPreviousPerformRequests(c, sel("bump"));
    loop->runOnce(0.1);
    // A second turn gives a request that escaped the cancel its chance to run; the count would
    // then be 2.
    loop->runOnce(0.01);
    EXPECT_EQ(c->n, 1);
    EXPECT_EQ(c->lastArg, arg.get());
}

TEST(NSRunLoop, StopEndsRunFromAnotherThread) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    std::thread stopper([loop] {
        // The pause lets run() get going before stop() arrives from the other thread.
        NSThread::sleepForTimeInterval(0.05);
        loop->stop();
    });
    double start = NSClock::monotonic();
    loop->run();
    stopper.join();
    EXPECT_LT(NSClock::monotonic() - start, 5.0);
}

TEST(NSThread, MainThreadAndDetachedThreads) {
    EXPECT_TRUE(NSThread::isMainThread());
    EXPECT_EQ(NSThread::currentName(), "main");
    // 0 means the block has not run yet, so the loop below can wait on it; 1 and 2 tell the main
    // thread from another one.
    std::atomic<int> state{0};
    NSThread::detachNewThread([&] { state = NSThread::isMainThread() ? 1 : 2; }, "worker");
    while (state == 0) NSThread::sleepForTimeInterval(0.001);
    EXPECT_EQ(state, 2);
    Counter* c = new Counter();
    NSThread::detachNewThreadSelector(sel("bump"), c, nullptr);
    while (c->n == 0) NSThread::sleepForTimeInterval(0.001);
    while (c->retainCount() > 1) NSThread::sleepForTimeInterval(0.001);  // the thread lets go
    c->release();
}

TEST(NSOperationQueue, RunsEveryOperationWithinTheLimit) {
    Ref<NSOperationQueue> q = Ref<NSOperationQueue>::adopt(new NSOperationQueue());
    q->setMaxConcurrentOperationCount(2);
    std::atomic<int> running{0}, peak{0}, done{0};
    for (int i = 0; i < 12; ++i)
        q->addOperationWithBlock([&] {
            int now = ++running;
            int p = peak;
            // Raises the peak to this operation's count unless another thread has already stored
            // as much. A failed exchange reloads p: with now 2 and p 1, if another thread stored 2
            // first, p becomes 2 and the loop ends.
            while (now > p && !peak.compare_exchange_weak(p, now)) {
            }
            // Keeps the operation running long enough to overlap with others; without it the limit
            // might never be put to the test.
            NSThread::sleepForTimeInterval(0.005);
            --running;
            ++done;
        });
    q->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(done, 12);
    // An upper bound and not an equality, as the scheduler need not overlap two operations.
    EXPECT_LE(peak, 2);
    EXPECT_EQ(q->operationCount(), 0u);
}

TEST(NSOperationQueue, SerialQueueKeepsOrderAndInvocationsRetain) {
    Ref<NSOperationQueue> q = Ref<NSOperationQueue>::adopt(new NSOperationQueue());
    q->setMaxConcurrentOperationCount(1);
    std::vector<int> order;
    std::mutex m;
    for (int i = 0; i < 5; ++i)
        q->addOperationWithBlock([&, i] {
            std::lock_guard g(m);
            order.push_back(i);
        });
    Counter* c = new Counter();
    auto* op = NSMakeAutoreleased<NSInvocationOperation>(
        [&](NSInvocationOperation* o) { return o->initWithTarget(c, sel("bumpWith:"), c); });
    // One from new, one for the target and one for the argument, which are the same object here.
    // Both extra references must be gone once the queue has finished.
    EXPECT_EQ(c->retainCount(), 3u);
    q->addOperation(op);
    q->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(c->n, 1);
    EXPECT_EQ(c->retainCount(), 1u);
    c->release();
}

TEST(NSLock, SynchronizedIsRecursiveAndExcludesOtherThreads) {
    Counter obj;
    int shared = 0;
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            NSSynchronized outer(&obj);
            NSSynchronized inner(&obj);  // re-entry on the same thread
            // A plain int on purpose: with two threads adding 2000 each, a failing lock would lose
            // updates and end below 4000.
            ++shared;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(shared, 4000);
}

TEST(NSLock, ConditionWaitsAndTimesOut) {
    Ref<NSCondition> c = Ref<NSCondition>::adopt(new NSCondition());
    bool ready = false;
    std::thread t([&] {
        NSThread::sleepForTimeInterval(0.02);
        c->lock();
        ready = true;
        c->signal();
        c->unlock();
    });
    // The flag is read under the lock, so a signal sent before this point is not missed: ready is
    // then already true and the wait is skipped.
    c->lock();
    while (!ready) c->wait();
    // The other thread signals once, and that has passed, so this wait can end only by running out
    // of time.
    EXPECT_FALSE(c->waitFor(0.01));
    c->unlock();
    t.join();
}

TEST(NSRunLoop, ClosedLoopDropsQueuedAndLaterTasksAndWhatTheyHold) {
    NSAutoreleasePool pool;
    Ref<NSRunLoop> loop;
    // Takes the loop of a short-lived thread, so closing it leaves the loop of the test thread
    // usable for the other tests.
    std::thread([&] { loop = Ref<NSRunLoop>::adopt(NSRunLoop::currentRunLoop()); }).join();
    Ref<NSObject> held = NSCreate<NSObject>();
    bool ran = false;
    loop->perform([held, &ran] { ran = true; });
    EXPECT_EQ(held->retainCount(), 3u);  // here, the pool, the queued task
    loop->close();
    EXPECT_TRUE(loop->isClosed());
    // Closing destroys the queued block without running it, which frees the reference it captured.
    EXPECT_EQ(held->retainCount(), 2u);
    loop->perform([held, &ran] { ran = true; });
    EXPECT_EQ(held->retainCount(), 2u);
    EXPECT_EQ(loop->pendingTaskCount(), 0u);
    EXPECT_FALSE(loop->runOnce(0));
    EXPECT_FALSE(ran);
}

// Another event loop's work runs on every turn and is never left behind a
// long wait: a turn waits at most the hook's slice.
TEST(NSRunLoop, TurnHooksRunEveryTurnWithoutLongWaits) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    int turns = 0;
    std::atomic<bool> flagged{false};
    bool seen = false;
    int id = loop->addTurnHook(
        [&] {
            ++turns;
            // The exchange clears the flag as it reads it, so setting it once makes one turn
            // report work.
            if (flagged.exchange(false)) {
                seen = true;
                return true;
            }
            return false;
        },
        0.005);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        flagged = true;  // nothing wakes the loop: only the hook sees it
    });
    double start = NSClock::monotonic();
    while (!seen && NSClock::monotonic() - start < 5) loop->runOnce(10.0);
    other.join();
    EXPECT_TRUE(seen);
    EXPECT_LT(NSClock::monotonic() - start, 1.0);
    // At 5 ms a slice, the 30 ms before the flag is set allow about six turns; more than two
    // leaves room for slow ones.
    EXPECT_GT(turns, 2);

    // A hook that did something counts as a turn that ran something.
    flagged = true;
    EXPECT_TRUE(loop->runOnce(0));
    loop->removeTurnHook(id);
    int before = turns;
    flagged = true;
    // The flag is set but the hook is gone, so nothing reads it and the turn reports no work.
    EXPECT_FALSE(loop->runOnce(0.02));
    EXPECT_EQ(turns, before);
}

// What a fixed-step frame waits for: another thread's work whose answers come
// back as tasks, in two rounds here (the first answer, run on the loop, asks
// for the second). The wait runs both answers and fires no timer (a timer
// would draw a frame); work busy for longer than the limit holds nobody.
TEST(NSRunLoop, WaitingForBackgroundWorkRunsItsAnswersAndNoTimer) {
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    using Steady = std::chrono::steady_clock;
    std::mutex lock;
    NSRunLoop::BusySince since = Steady::now();
    int answers = 0;
    std::atomic<int> asked{1};
    bool fired = false;
    // Due at once, so a wait that turned the loop in the ordinary way would fire it.
    NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(0, false, [&](NSTimer*) { fired = true; });
    // Reports since when the work has been busy; an empty value means idle. The mutex is needed
    // because the worker clears the value while the loop asks for it.
    const int id = NSRunLoop::addBackgroundWork([&] {
        std::lock_guard g(lock);
        return since;
    });
    std::thread worker([&] {
        for (int round = 1; round <= 2; ++round) {
            while (asked.load() < round) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The first answer lets the worker start round two. If the wait did not run tasks,
            // round two would not begin and the wait would last to its 30 second limit.
            loop->perform([&, round] {
                ++answers;
                if (round == 1) asked = 2;
            });
            // Idle once the last answer is handed over.
            if (round == 2) {
                // Cleared only after the last answer is queued. The other way round, the wait
                // could see idle work and return with that answer still to come.
                std::lock_guard g(lock);
                since.reset();
            }
        }
    });
    loop->waitForBackgroundWork(30);
    worker.join();
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(loop->runOnce(0));
    EXPECT_TRUE(fired);
    EXPECT_FALSE(timer->isValid());

    // Busy since longer than the limit: no wait, the task stays queued.
    {
        std::lock_guard g(lock);
        // The limit counts from the start of the work, not of the wait: busy for 10 seconds
        // against a limit of 1 returns at once.
        since = Steady::now() - std::chrono::seconds(10);
    }
    bool ran = false;
    loop->perform([&] { ran = true; });
    loop->waitForBackgroundWork(1);
    EXPECT_FALSE(ran);
    // Busy from now on and never done: the wait gives up after the limit.
    {
        std::lock_guard g(lock);
        since = Steady::now();
    }
    loop->waitForBackgroundWork(0.05);
    EXPECT_TRUE(ran);
    // The callback refers to locals of this test, so it must be gone before they are.
    NSRunLoop::removeBackgroundWork(id);
}
