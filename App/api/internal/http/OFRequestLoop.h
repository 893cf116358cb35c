#pragma once
// The one long-lived thread that runs every asynchronous request. Their
// transfers share one libcurl multi handle driven by socket events, so that
// a kept-alive connection made by one request is taken up by the next from
// libcurl's own pool, and a wake-up for one socket costs the work of that
// socket alone. A request costs no thread of its own, and because every
// transfer of an asynchronous request is driven and released on this
// thread, a connection is never touched from two threads at once.
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFHTTPRequest;

class OFRequestLoop {
public:
    // The threads the loop runs on (one).
    static constexpr std::size_t threadCount = 1;

    static OFRequestLoop& shared();

    // Runs the request on the loop: started there, then stepped until it ends.
    void add(OFHTTPRequest* request);
    // Wakes the loop so that it looks at its requests now (cheap; from any thread).
    void wake();
    // Wakes the loop when it has been started; nothing otherwise.
    static void wakeIfRunning();
    bool isLoopThread() const;
    static bool onLoopThread();
    // The multi handle the loop's transfers are driven in (the loop's thread only).
    CURLM* multi() const { return multi_; }
    // Runs the task on the loop's thread at its next round, outside libcurl.
    void performOnLoop(std::function<void()> task);
    // Runs the task on the main thread's run loop. Tasks posted by the loop's
    // own thread go over together once a round, before it waits, in the order posted: one
    // wake-up of the main thread for all the calls a round of requests makes.
    static void performOnMainThread(std::function<void()> task);
    // The same for a selector sent to a target with no, one or two objects
    // (`args`), or with an object and an amount: the loop's calls carry no
    // task object of their own.
    static void performSelectorOnMainThread(NSObject* target, SEL selector, unsigned args, NSObject* object,
                                            NSObject* second);
    static void performSelectorOnMainThread(NSObject* target, SEL selector, NSObject* object, NSArg amount);
    // The number of the loop's current round on its own thread, counted from
    // 1 and taken after the round has taken its new requests; 0 on any other thread.
    static unsigned roundOnThisThread();
    // The requests the loop drives now (for tests).
    std::size_t activeCount() const;
    // Counts since the loop was made, from any thread (for tests and
    // benchmarks): the times the loop's thread was signalled to wake, and the
    // hand-overs of calls to the main thread (each wakes it once).
    std::uint64_t wakeUps() const { return wakeUps_.load(std::memory_order_relaxed); }
    std::uint64_t handOffsToMainThread() const { return handOffs_.load(std::memory_order_relaxed); }
    // Called on the loop's thread each time it is about to sleep with nothing
    // to wake it but another thread (no request, no timer): after its last
    // look at the work handed over, before it waits. Tests hold the loop
    // there to hand it work at that very moment; null (the default) for none.
    using IdleWaitHook = void (*)();
    static void setIdleWaitHook(IdleWaitHook hook);
    // While the loop has requests or calls for the main thread not yet
    // handed over: since when (see NSRunLoop::addBackgroundWork).
    std::optional<std::chrono::steady_clock::time_point> busySince() const;

private:
    OFRequestLoop();
    void run();
    void flushToMainThread();
    void takeFinishedTransfers();
    static int onSocket(CURL* easy, curl_socket_t fd, int what, void* loop, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* loop);

    // Wakes the loop for work another thread handed over, unless a wake-up
    // for earlier work is still unread (with `lock_` held).
    bool needsWakeLocked();

    int wakeFd_ = -1;
    // A wake-up was signalled for handed-over work the loop has not taken yet (under `lock_`).
    bool wakeSignalled_ = false;
    std::atomic<std::uint64_t> wakeUps_{0}, handOffs_{0};
    CURLM* multi_ = nullptr;
    std::atomic<std::thread::id> threadId_{};
    mutable std::mutex lock_;
    std::vector<Ref<OFHTTPRequest>> incoming_;
    std::vector<std::function<void()>> loopTasks_;
    std::size_t activeCount_ = 0;
    // Idle since it last handed its calls over (under `lock_`); when work
    // came to an idle loop.
    bool idle_ = true;
    std::chrono::steady_clock::time_point busySince_;
    void takeWorkLocked();
    // A call for the main thread: a task, or a selector with its arguments.
    struct MainCall {
        enum class Kind : unsigned char { Task, Objects, Amount };
        Kind kind = Kind::Task;
        unsigned char args = 0;
        SEL selector = nullptr;
        Ref<NSObject> target, object, second;
        NSArg amount;
        std::function<void()> task;
        void run();
    };
    using MainBatch = std::vector<MainCall>;
    void runBatchOnMainThread(MainBatch* batch);
    MainBatch& forMainThread();
    // Touched by the loop's thread alone: the calls of this round.
    MainBatch* forMainThread_ = nullptr;
    std::chrono::steady_clock::time_point firstForMainThread_;
    // Batches the main thread has run, handed back (under `lock_`), and
    // those the loop has emptied for reuse (the loop's thread alone).
    std::vector<MainBatch*> returnedBatches_;
    std::vector<MainBatch*> spareBatches_;
    void takeBackBatches(std::vector<MainBatch*>& returned);
    std::vector<pollfd> curlSockets_;
    bool curlTimerSet_ = false;
    std::chrono::steady_clock::time_point curlDeadline_;
    struct Active;
    std::vector<Active>* active_ = nullptr;
};
