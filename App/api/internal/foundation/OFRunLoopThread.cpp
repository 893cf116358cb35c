/*
 * Starts a thread that runs its own run loop, and gives the creator a handle to it. The
 * OFRunLoopStarter holds what the two threads share: an atomic terminate flag, plus the loop and
 * the finished flag, which are set under lock_ and announced through cond_. Creation blocks until
 * the new thread has published its loop, so thread() is usable at once. Letting the handle go does
 * not end the loop; terminateRunLoop does.
 */
#include "OFRunLoopThread.h"

#include <chrono>
#include <thread>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSThread.h"

NS_IMPLEMENT_CLASS(OFRunLoopStarter, NSObject,
    cls.method("beginLoop", &OFRunLoopStarter::beginLoop);
    cls.method("setTerminate", &OFRunLoopStarter::setTerminate);
)
NS_IMPLEMENT_CLASS(OFRunLoopThread, NSObject)

namespace {
// Run loops live as long as the process (others may still post to them);
// these keep the loops of ended threads reachable.
std::mutex gRunLoopThreadLoopsLock;
struct ThreadLoop {
    Ref<NSRunLoop> loop;
    std::thread::id thread;
};
// Allocated once and not freed, so that threads still running at process exit don't find the list
// destroyed.
std::vector<ThreadLoop>& threadLoops() {
    static auto* loops = new std::vector<ThreadLoop>();
    return *loops;
}
}  // namespace

void OFRunLoopStarter::beginLoop() {
    {
        std::lock_guard<std::mutex> g(lock_);
        runLoop_ = NSRunLoop::currentRunLoop();
    }
    {
        // This entry lets isCurrentThread match the loop to its thread when asked from another
        // thread.
        std::lock_guard<std::mutex> g(gRunLoopThreadLoopsLock);
        threadLoops().push_back({runLoop_, std::this_thread::get_id()});
    }
    cond_.notify_all();
    while (!terminate_.load()) {
        // A pool for each pass frees what that pass autoreleased; a single one around the loop
        // would let objects pile up until the thread ends.
        NSAutoreleasePool pool;
        runLoop_->runOnce(86400.0);
    }
    {
        // Although the flag is atomic, it is set under the lock: otherwise a waiter could test it,
        // miss the notification and then sleep until its timeout.
        std::lock_guard<std::mutex> g(lock_);
        finished_ = true;
    }
    cond_.notify_all();
}

void OFRunLoopStarter::setTerminate() { terminate_ = true; }

NSRunLoop* OFRunLoopStarter::waitForRunLoop() {
    std::unique_lock<std::mutex> g(lock_);
    // The condition is tested before sleeping, so a loop published before this call is not missed.
    cond_.wait(g, [this] { return runLoop_.get() != nullptr; });
    return runLoop_;
}

bool OFRunLoopStarter::waitUntilFinished(double seconds) {
    std::unique_lock<std::mutex> g(lock_);
    return cond_.wait_for(g, std::chrono::duration<double>(seconds), [this] { return finished_.load(); });
}

OFRunLoopThread* OFRunLoopThread::runLoop() {
    OFRunLoopStarter* holder = NSCreate<OFRunLoopStarter>();
    return NSMakeAutoreleased<OFRunLoopThread>([&](OFRunLoopThread* t) { return t->initWithHolder(holder); });
}

bool OFRunLoopThread::initWithHolder(OFRunLoopStarter* holder) {
    if (!holder) return false;
    holder_ = holder;
    keepHolder_ = holder;
    NSThread::detachNewThreadSelector(sel("beginLoop"), holder, nullptr);
    // Blocks until the new thread has stored its loop, so this must come after the detach.
    thread_ = holder->waitForRunLoop();
    return true;
}

void OFRunLoopThread::terminateRunLoop() {
    // Nothing was started if initWithHolder had no holder.
    if (!holder_) return;
    holder_->setTerminate();
    thread_->perform([] {});  // wake the loop so that it sees the flag now
}

bool OFRunLoopThread::isCurrentThread(NSRunLoop* loop) {
    // The main loop is not entered in threadLoops, so it is settled first.
    if (loop == NSRunLoop::mainRunLoop()) return NSThread::isMainThread();
    {
        std::lock_guard<std::mutex> g(gRunLoopThreadLoopsLock);
        for (const ThreadLoop& t : threadLoops())
            if (t.loop.get() == loop) return t.thread == std::this_thread::get_id();
    }
    // A loop of some other thread kind: the calling thread's own loop tells.
    return loop == NSRunLoop::currentRunLoop();
}
