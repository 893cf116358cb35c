#pragma once
// The one long-lived thread that runs every asynchronous request: it waits on
// the sockets of all the requests it drives at once and steps each request
// when its sockets, its timers or work handed to it from other threads call
// for it. A request costs no thread of its own, and because every transfer
// of an asynchronous request is driven and released on this thread, a
// kept-alive connection is never touched from two threads at once.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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
    // Runs the task on the main thread's run loop. Tasks posted by the loop's
    // own thread go over together after each round, in the order posted: one
    // wake-up of the main thread for all the calls a round of requests makes.
    static void performOnMainThread(std::function<void()> task);
    // The requests the loop drives now (for tests).
    std::size_t activeCount() const;

private:
    OFRequestLoop();
    void run();
    void flushToMainThread();

    int wakeFd_ = -1;
    std::atomic<std::thread::id> threadId_{};
    mutable std::mutex lock_;
    std::vector<Ref<OFHTTPRequest>> incoming_;
    std::size_t activeCount_ = 0;
    // Touched by the loop's thread alone.
    std::vector<std::function<void()>> forMainThread_;
};
