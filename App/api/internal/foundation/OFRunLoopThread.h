#pragma once
// A thread that keeps its run loop running until told to stop, so that
// invocations and timers can be delivered to it.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/Ref.h"

class OFRunLoopStarter : public NSObject {
    NS_CLASS(OFRunLoopStarter, NSObject)

    // On the new thread: runs its loop until terminate is set.
    void beginLoop();
    void setTerminate();
    bool terminate() const { return terminate_.load(); }

    // The thread's run loop, once the thread has started.
    NSRunLoop* waitForRunLoop();
    bool isFinished() const { return finished_.load(); }
    // Blocks until the loop has ended or the seconds have passed; answers whether it ended.
    bool waitUntilFinished(double seconds);

private:
    std::atomic<bool> terminate_{false};
    std::atomic<bool> finished_{false};
    std::mutex lock_;
    std::condition_variable cond_;
    Ref<NSRunLoop> runLoop_;
};

class OFRunLoopThread : public NSObject {
    NS_CLASS(OFRunLoopThread, NSObject)

    // A new, started thread (autoreleased).
    static OFRunLoopThread* runLoop();
    // Starts the thread at once; the thread keeps the holder alive while it runs.
    bool initWithHolder(OFRunLoopStarter* holder);
    // The loop ends after its current pass; the thread is woken for it.
    void terminateRunLoop();

    // Whether the calling thread is the one that runs the loop, answered
    // without making a loop for a thread that has none.
    static bool isCurrentThread(NSRunLoop* loop);

    // The thread's run loop, to name it as an invocation's thread.
    NSRunLoop* thread() const { return thread_; }
    OFRunLoopStarter* runLoopHolder() const { return holder_; }
    bool isFinished() const { return holder_ && holder_->isFinished(); }

private:
    OFRunLoopStarter* holder_ = nullptr;  // not retained: the running thread holds it
    Ref<OFRunLoopStarter> keepHolder_;    // until this object goes, so isFinished stays answerable
    Ref<NSRunLoop> thread_;
};
