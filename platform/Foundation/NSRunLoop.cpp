#include "Foundation/NSRunLoop.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"

NS_IMPLEMENT_CLASS(NSRunLoop, NSObject)

namespace {
// Loops live as long as the process: other threads may still post to a loop
// whose thread has ended, and the main loop is reached from static code.
thread_local NSRunLoop* t_loop = nullptr;
NSRunLoop* g_main = nullptr;
std::mutex g_mainLock;
}  // namespace

NSRunLoop* NSRunLoop::currentRunLoop() {
    if (!t_loop) {
        if (NSThread::isMainThread()) return mainRunLoop();
        t_loop = new NSRunLoop();
    }
    return t_loop;
}

NSRunLoop* NSRunLoop::mainRunLoop() {
    std::lock_guard g(g_mainLock);
    if (!g_main) g_main = new NSRunLoop();
    if (NSThread::isMainThread()) t_loop = g_main;
    return g_main;
}

void NSRunLoop::wake() { cond_.notify_all(); }

void NSRunLoop::perform(std::function<void()> task) {
    {
        std::lock_guard g(lock_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

void NSRunLoop::performAndWait(std::function<void()> task) {
    if (t_loop == this) {
        NSAutoreleasePool pool;
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    perform([task = std::move(task), done] {
        try {
            task();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    finished.get();
}

void NSRunLoop::addTimer(NSTimer* timer) {
    if (!timer || !timer->isValid()) return;
    {
        std::lock_guard g(lock_);
        if (timer->fireDate_ == 0) timer->fireDate_ = NSClock::monotonic() + timer->interval_;
        timers_.emplace_back(timer);
    }
    wake();
}

void NSRunLoop::cancelPerformRequests(NSObject* target, SEL s) {
    std::vector<Ref<NSTimer>> cancelled;
    {
        std::lock_guard g(lock_);
        for (auto& t : timers_)
            if (t->performRequest_ && t->valid_ && t->target_.get() == target && (!s || t->selector_ == s))
                cancelled.push_back(t);
    }
    for (auto& t : cancelled) t->invalidate();
}

bool NSRunLoop::runReady() {
    std::deque<std::function<void()>> tasks;
    std::vector<Ref<NSTimer>> due;
    double now = NSClock::monotonic();
    {
        std::lock_guard g(lock_);
        tasks.swap(tasks_);
        std::erase_if(timers_, [](const Ref<NSTimer>& t) { return !t->valid_; });
        for (auto& t : timers_)
            if (t->fireDate_ <= now) due.push_back(t);
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Ref<NSTimer>& a, const Ref<NSTimer>& b) { return a->fireDate_ < b->fireDate_; });
    for (auto& task : tasks) {
        NSAutoreleasePool pool;
        task();
    }
    for (auto& t : due) {
        if (!t->valid_) continue;
        if (t->repeats_) {
            // Missed firings are skipped, not made up.
            double next = t->fireDate_ + std::max(t->interval_, 1e-4);
            if (next <= now) next = now + std::max(t->interval_, 1e-4);
            t->fireDate_ = next;
        }
        NSAutoreleasePool pool;
        t->fire();
    }
    return !tasks.empty() || !due.empty();
}

int NSRunLoop::addTurnHook(std::function<bool()> hook, double slice) {
    int id = nextHookId_++;
    hooks_.push_back({id, std::move(hook), std::max(1e-4, slice)});
    return id;
}

void NSRunLoop::removeTurnHook(int id) {
    std::erase_if(hooks_, [id](const TurnHook& h) { return h.id == id; });
}

bool NSRunLoop::runHooks() {
    bool did = false;
    // A hook may add or remove hooks: walk a copy.
    std::vector<TurnHook> hooks = hooks_;
    for (auto& h : hooks) {
        NSAutoreleasePool pool;
        did = h.hook() || did;
    }
    return did;
}

bool NSRunLoop::runOnce(double timeout) {
    t_loop = t_loop ? t_loop : this;
    double deadline = NSClock::monotonic() + std::max(0.0, timeout);
    for (;;) {
        bool hooked = runHooks();
        if (runReady() || hooked) return true;
        double slice = 1e300;
        for (auto& h : hooks_) slice = std::min(slice, h.slice);
        std::unique_lock g(lock_);
        if (!tasks_.empty()) continue;
        if (stopped_) {
            stopped_ = false;
            return false;
        }
        double wakeAt = deadline;
        for (auto& t : timers_)
            if (t->valid_) wakeAt = std::min(wakeAt, t->fireDate_);
        double now = NSClock::monotonic();
        if (now >= deadline && wakeAt >= deadline) return false;
        wakeAt = std::min(wakeAt, now + slice);
        if (wakeAt > now)
            cond_.wait_for(g, std::chrono::duration<double>(wakeAt - now));
    }
}

void NSRunLoop::run() { runUntil(1e300); }

void NSRunLoop::runUntil(double monotonicDate) {
    {
        std::lock_guard g(lock_);
        stopRun_ = false;
    }
    for (;;) {
        double left = monotonicDate - NSClock::monotonic();
        if (left <= 0) return;
        runOnce(std::min(left, 1.0));
        std::lock_guard g(lock_);
        if (stopRun_) {
            stopRun_ = false;
            return;
        }
    }
}

void NSRunLoop::stop() {
    {
        std::lock_guard g(lock_);
        stopped_ = true;
        stopRun_ = true;
    }
    wake();
}

std::size_t NSRunLoop::pendingTaskCount() const {
    std::lock_guard g(lock_);
    return tasks_.size();
}

std::size_t NSRunLoop::timerCount() const {
    std::lock_guard g(lock_);
    return std::count_if(timers_.begin(), timers_.end(), [](const Ref<NSTimer>& t) { return t->valid_; });
}
