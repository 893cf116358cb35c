#include "OFRequestLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "Foundation/NSRunLoop.h"
#include "OFHTTPRequest.h"

namespace {
std::atomic<OFRequestLoop*> g_loop{nullptr};
}

OFRequestLoop& OFRequestLoop::shared() {
    // Made once and kept for the program's life, like the thread it runs.
    static OFRequestLoop* loop = [] {
        auto* l = new OFRequestLoop();
        g_loop = l;
        return l;
    }();
    return *loop;
}

OFRequestLoop::OFRequestLoop() {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) NSException::raise("NSInternalInconsistencyException", "The request loop has no wake-up descriptor");
    std::thread loop([this] { run(); });
    threadId_ = loop.get_id();
    loop.detach();
}

void OFRequestLoop::add(OFHTTPRequest* request) {
    {
        std::lock_guard<std::mutex> g(lock_);
        incoming_.emplace_back(request);
    }
    // Added by a request's end on the loop itself: taken before it next waits.
    if (!isLoopThread()) wake();
}

void OFRequestLoop::wake() {
    uint64_t one = 1;
    // A full counter already wakes the loop: nothing is lost when this fails.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void OFRequestLoop::wakeIfRunning() {
    if (OFRequestLoop* l = g_loop.load()) l->wake();
}

bool OFRequestLoop::isLoopThread() const { return std::this_thread::get_id() == threadId_.load(); }

bool OFRequestLoop::onLoopThread() {
    OFRequestLoop* l = g_loop.load();
    return l && l->isLoopThread();
}

void OFRequestLoop::performOnMainThread(std::function<void()> task) {
    OFRequestLoop* l = g_loop.load();
    if (l && l->isLoopThread()) {
        l->forMainThread_.push_back(std::move(task));
        return;
    }
    NSRunLoop::mainRunLoop()->perform(std::move(task));
}

void OFRequestLoop::flushToMainThread() {
    if (forMainThread_.empty()) return;
    std::vector<std::function<void()>> tasks;
    tasks.swap(forMainThread_);
    NSRunLoop::mainRunLoop()->perform([tasks = std::move(tasks)] {
        // One task's exception does not cost the others their turn.
        std::exception_ptr first;
        for (auto& task : tasks) {
            try {
                task();
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        }
        if (first) std::rethrow_exception(first);
    });
}

std::size_t OFRequestLoop::activeCount() const {
    std::lock_guard<std::mutex> g(lock_);
    return activeCount_ + incoming_.size();
}

namespace {
// A request's sockets as libcurl last asked for them, and when it is to be
// stepped at the latest. libcurl changes its sockets and timers only while
// the request is stepped, so they are asked for again only after a step.
struct Watch {
    std::vector<pollfd> fds;
    bool due = true;
    bool stale = true;
    std::chrono::steady_clock::time_point deadline;
};
// Requests whose sockets stay quiet are still stepped this often (their
// time-outs, progress and throttling, libcurl's timers).
constexpr long kStepPeriodMs = 10;
}  // namespace

void OFRequestLoop::run() {
    NSAutoreleasePool outer;
    std::vector<Ref<OFHTTPRequest>> active;
    std::vector<Watch> watches;
    std::vector<pollfd> fds;
    std::vector<std::size_t> firsts;
    std::vector<Ref<OFHTTPRequest>> due;
    for (;;) {
        NSAutoreleasePool pool;
        std::vector<Ref<OFHTTPRequest>> fresh;
        {
            std::lock_guard<std::mutex> g(lock_);
            fresh.swap(incoming_);
        }
        for (auto& r : fresh)
            if (r->beginOnLoop()) {
                active.push_back(r);
                watches.emplace_back();
            }
        fresh.clear();
        {
            std::lock_guard<std::mutex> g(lock_);
            activeCount_ = active.size();
        }
        // Idle: sleep until something is added or handed over. Busy: wake for
        // the sockets, libcurl's own timers, and at least every 10 ms.
        auto now = std::chrono::steady_clock::now();
        fds.clear();
        firsts.clear();
        fds.push_back(pollfd{wakeFd_, POLLIN, 0});
        long timeoutMs = active.empty() ? -1 : kStepPeriodMs;
        for (std::size_t i = 0; i < active.size(); ++i) {
            Watch& w = watches[i];
            if (w.stale) {
                w.fds.clear();
                long own = kStepPeriodMs;
                w.due = active[i]->addLoopSockets(w.fds, own) || w.due;
                w.deadline = now + std::chrono::milliseconds(own);
                w.stale = false;
            }
            if (w.due) timeoutMs = 0;
            long left = std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now).count();
            timeoutMs = std::min(timeoutMs, std::max(left, 0L));
            firsts.push_back(fds.size());
            fds.insert(fds.end(), w.fds.begin(), w.fds.end());
        }
        flushToMainThread();
        ::poll(fds.data(), fds.size(), static_cast<int>(timeoutMs));
        bool woken = fds[0].revents & POLLIN;
        if (woken) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        // Only the requests whose sockets, timers or handed-over work call for
        // it: a wake-up for one of many transfers costs one step.
        now = std::chrono::steady_clock::now();
        due.clear();
        for (std::size_t i = 0; i < active.size(); ++i) {
            Watch& w = watches[i];
            bool ready = w.due || now >= w.deadline || (woken && active[i]->hasLoopTasks());
            for (std::size_t k = firsts[i]; !ready && k < firsts[i] + w.fds.size(); ++k) ready = fds[k].revents != 0;
            if (ready) {
                w.due = false;
                w.stale = true;
                due.push_back(active[i]);
            }
        }
        // Stepping one request can end others (a queue cancelling the rest on
        // a failure): each is kept alive through its own step.
        for (auto& r : due) {
            if (r->stepOnLoop()) continue;
            for (std::size_t i = 0; i < active.size(); ++i)
                if (active[i].get() == r.get()) {
                    active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
                    watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        due.clear();
        flushToMainThread();
    }
}
