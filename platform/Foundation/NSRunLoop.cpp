#include "Foundation/NSRunLoop.h"

#include <algorithm>
#include <optional>
#include <chrono>
#include <exception>
#include <future>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"

NS_IMPLEMENT_CLASS(NSRunLoop, NSObject)

const char* const NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
const char* const NSRunLoopCommonModes = "kCFRunLoopCommonModes";
const char* const UITrackingRunLoopMode = "UITrackingRunLoopMode";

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

namespace {
std::mutex g_backgroundWorkLock;
std::vector<std::pair<int, std::function<NSRunLoop::BusySince()>>>& backgroundWork() {
    static auto* work = new std::vector<std::pair<int, std::function<NSRunLoop::BusySince()>>>;
    return *work;
}
int g_nextBackgroundWorkId = 1;
// No timer is added in this mode: a turn in it runs posted tasks only.
const char* const kBackgroundWorkMode = "BackgroundWorkMode";
}  // namespace

int NSRunLoop::addBackgroundWork(std::function<BusySince()> busySince) {
    std::lock_guard g(g_backgroundWorkLock);
    const int id = g_nextBackgroundWorkId++;
    backgroundWork().emplace_back(id, std::move(busySince));
    return id;
}

void NSRunLoop::removeBackgroundWork(int id) {
    std::lock_guard g(g_backgroundWorkLock);
    std::erase_if(backgroundWork(), [id](const auto& w) { return w.first == id; });
}

void NSRunLoop::waitForBackgroundWork(double limit) {
    std::vector<std::pair<int, std::function<BusySince()>>> work;
    {
        std::lock_guard g(g_backgroundWorkLock);
        work = backgroundWork();
    }
    if (work.empty()) return;
    using Steady = std::chrono::steady_clock;
    const auto longest = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(limit));
    const auto start = Steady::now();
    static const std::string mode(kBackgroundWorkMode);
    for (;;) {
        const auto now = Steady::now();
        if (now >= start + 2 * longest) return;
        // Asked again each time: an answer run here may ask for more.
        bool busy = false;
        for (auto& w : work)
            if (BusySince since = w.second(); since && now < *since + longest) busy = true;
        if (!busy) return;
        // Answers come back as tasks, which wake the turn at once.
        runOnce(0.002, mode);
    }
}

NSRunLoop* NSRunLoop::mainRunLoop() {
    std::lock_guard g(g_mainLock);
    if (!g_main) g_main = new NSRunLoop();
    if (NSThread::isMainThread()) t_loop = g_main;
    return g_main;
}

void NSRunLoop::wake() {
    cond_.notify_all();
    int fd = wakeFd_.load();
    if (fd >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
    }
}

int NSRunLoop::addFileDescriptorSource(int fd, short events, std::function<void(short)> callback) {
    if (wakeFd_.load() < 0) wakeFd_.store(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    int id = nextFdSourceId_++;
    fdSources_.push_back({id, fd, events, std::make_shared<std::function<void(short)>>(std::move(callback))});
    return id;
}

void NSRunLoop::setFileDescriptorEvents(int id, short events) {
    for (auto& s : fdSources_)
        if (s.id == id) s.events = events;
}

void NSRunLoop::removeFileDescriptorSource(int id) {
    std::erase_if(fdSources_, [id](const FdSource& s) { return s.id == id; });
}

bool NSRunLoop::pollSources(double seconds) {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    const int wakeFd = wakeFd_.load();
    fds.push_back({wakeFd, POLLIN, 0});
    for (auto& s : fdSources_) {
        fds.push_back({s.fd, s.events, 0});
        ids.push_back(s.id);
    }
    int ms = seconds <= 0 ? 0 : static_cast<int>(std::min(seconds * 1000.0 + 0.999, 2.0e9));
    int n = ::poll(fds.data(), fds.size(), ms);
    if (n <= 0) return false;
    if (fds[0].revents) {
        uint64_t v;
        while (::read(wakeFd, &v, sizeof v) > 0) {
        }
    }
    bool fired = false;
    for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        // A callback may remove sources (its own or others): look each up again.
        auto it = std::find_if(fdSources_.begin(), fdSources_.end(),
                               [&](const FdSource& s) { return s.id == ids[i - 1]; });
        if (it == fdSources_.end()) continue;
        auto cb = it->callback;
        NSAutoreleasePool pool;
        (*cb)(fds[i].revents);
        fired = true;
    }
    return fired;
}

void NSRunLoop::perform(std::function<void()> task) {
    bool first = false;
    {
        std::lock_guard g(lock_);
        if (!closed_) {
            first = tasks_.empty();
            tasks_.push_back(std::move(task));
            task = nullptr;
        }
    }
    // A task for a closed loop is dropped here, outside the lock.
    if (task) {
        task = nullptr;
        return;
    }
    // Tasks already waiting have woken the loop, and it takes every waiting
    // task at once: only the first of a batch costs a wake-up.
    if (first) wake();
}

void NSRunLoop::close() {
    std::deque<std::function<void()>> dropped;
    std::vector<Entry> timers;
    {
        std::lock_guard g(lock_);
        closed_ = true;
        dropped.swap(tasks_);
        timers.swap(timers_);
    }
}

bool NSRunLoop::isClosed() const {
    std::lock_guard g(lock_);
    return closed_;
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

void NSRunLoop::addTimer(NSTimer* timer, const std::string& mode) {
    if (!timer || !timer->isValid()) return;
    const double now = NSClock::monotonic();
    {
        std::lock_guard g(lock_);
        if (timer->fireDate_ == 0) timer->fireDate_ = now + timer->interval_;
        for (const Entry& e : timers_)
            if (e.timer.get() == timer && e.mode == mode) return;
        timers_.push_back({Ref<NSTimer>(timer), mode});
    }
    wake();
}

// The common modes are the default and the tracking mode, as the phone's
// main loop registers them.
bool NSRunLoop::modeMatches(const std::string& entryMode, const std::string& running) {
    if (entryMode == running) return true;
    return entryMode == NSRunLoopCommonModes && (running == NSDefaultRunLoopMode || running == UITrackingRunLoopMode);
}

std::string NSRunLoop::currentMode() const {
    std::lock_guard g(lock_);
    return mode_;
}

void NSRunLoop::cancelPerformRequests(NSObject* target, SEL s) {
    std::vector<Ref<NSTimer>> cancelled;
    {
        std::lock_guard g(lock_);
        for (auto& e : timers_) {
            NSTimer* t = e.timer.get();
            if (t->performRequest_ && t->valid_ && t->target_.get() == target && (!s || t->selector_ == s))
                cancelled.emplace_back(t);
        }
    }
    for (auto& t : cancelled) t->invalidate();
}

namespace {
// The outermost turn of each thread's loop takes its tasks into one deque
// kept for the thread: a turn costs no allocation for the deque itself (a
// new deque allocates even while empty). A turn inside a task's turn uses
// one of its own.
thread_local std::deque<std::function<void()>> t_turnTasks;
thread_local int t_turnDepth = 0;
}  // namespace

bool NSRunLoop::runReady(const std::string& mode) {
    std::optional<std::deque<std::function<void()>>> nested;
    std::deque<std::function<void()>>& tasks = t_turnDepth == 0 ? t_turnTasks : nested.emplace();
    ++t_turnDepth;
    struct TurnEnd {
        std::deque<std::function<void()>>& tasks;
        ~TurnEnd() {
            --t_turnDepth;
            // What a throwing task left is dropped, as it always was.
            tasks.clear();
        }
    } turnEnd{tasks};
    std::vector<Ref<NSTimer>> due;
    double now = NSClock::monotonic();
    {
        std::lock_guard g(lock_);
        if (!tasks_.empty()) tasks.swap(tasks_);
        std::erase_if(timers_, [](const Entry& e) { return !e.timer->valid_; });
        for (auto& e : timers_)
            if (e.timer->fireDate_ <= now && modeMatches(e.mode, mode) &&
                std::find(due.begin(), due.end(), e.timer) == due.end())
                due.push_back(e.timer);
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
    // The default mode's name made once: a loop turned every frame or every
    // step of a request makes no string for it.
    static const std::string* const defaultMode = new std::string(NSDefaultRunLoopMode);
    return runOnce(timeout, *defaultMode);
}

bool NSRunLoop::runOnce(double timeout, const std::string& mode) {
    t_loop = t_loop ? t_loop : this;
    {
        std::lock_guard g(lock_);
        mode_ = mode;
    }
    // Waiting is measured on the machine's clock: a manual clock in a test
    // does not move while the loop waits, and the wait must still end.
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                              std::chrono::duration<double>(std::max(0.0, timeout)));
    for (;;) {
        bool hooked = runHooks();
        if (runReady(mode) || hooked) return true;
        double slice = 1e300;
        for (auto& h : hooks_) slice = std::min(slice, h.slice);
        std::unique_lock g(lock_);
        if (!tasks_.empty()) continue;
        if (stopped_) {
            stopped_ = false;
            return false;
        }
        const double now = NSClock::monotonic();
        double untilTimer = 1e9;
        for (auto& e : timers_)
            if (e.timer->valid_ && modeMatches(e.mode, mode)) untilTimer = std::min(untilTimer, e.timer->fireDate_ - now);
        const auto realNow = Steady::now();
        if (realNow >= deadline) return false;
        auto wakeAt = deadline;
        // While another event loop's work is hooked in, wait at most a slice.
        if (slice < 1e299)
            wakeAt = std::min(wakeAt, realNow + std::chrono::duration_cast<Steady::duration>(
                                                    std::chrono::duration<double>(slice)));
        if (untilTimer < 1e8)
            wakeAt = std::min(wakeAt, realNow + std::chrono::duration_cast<Steady::duration>(
                                                    std::chrono::duration<double>(std::max(0.0, untilTimer))));
        if (!fdSources_.empty()) {
            // Descriptors are waited on with poll(); wake() writes the wake
            // descriptor, so tasks posted meanwhile still end the wait.
            g.unlock();
            double wait = std::chrono::duration<double>(wakeAt - realNow).count();
            if (pollSources(std::max(0.0, wait))) return true;
            continue;
        }
        if (wakeAt > realNow) cond_.wait_until(g, wakeAt);
        else if (untilTimer > 0) return false;  // a manual clock that stands still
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
    std::vector<const NSTimer*> valid;
    for (const Entry& e : timers_)
        if (e.timer->valid_ && std::find(valid.begin(), valid.end(), e.timer.get()) == valid.end())
            valid.push_back(e.timer.get());
    return valid.size();
}
