#include "OFRequestLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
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
    std::mutex started;
    std::condition_variable ready;
    bool running = false;
    std::thread([this, &started, &ready, &running] {
        {
            std::lock_guard<std::mutex> g(started);
            threadId_ = std::this_thread::get_id();
            running = true;
        }
        ready.notify_all();
        run();
    }).detach();
    std::unique_lock<std::mutex> g(started);
    ready.wait(g, [&] { return running; });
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

bool OFRequestLoop::onLoopThread() {
    OFRequestLoop* l = g_loop.load();
    return l && l->isLoopThread();
}

std::size_t OFRequestLoop::activeCount() const {
    std::lock_guard<std::mutex> g(lock_);
    return activeCount_ + incoming_.size();
}

void OFRequestLoop::run() {
    NSAutoreleasePool outer;
    std::vector<Ref<OFHTTPRequest>> active;
    std::vector<pollfd> fds;
    for (;;) {
        NSAutoreleasePool pool;
        std::vector<Ref<OFHTTPRequest>> fresh;
        {
            std::lock_guard<std::mutex> g(lock_);
            fresh.swap(incoming_);
        }
        for (auto& r : fresh)
            if (r->beginOnLoop()) active.push_back(r);
        fresh.clear();
        {
            std::lock_guard<std::mutex> g(lock_);
            activeCount_ = active.size();
        }
        // Idle: sleep until something is added or handed over. Busy: wake for
        // the sockets, libcurl's own timers, and at least every 10 ms for the
        // requests' time-outs, progress and throttling.
        fds.clear();
        fds.push_back(pollfd{wakeFd_, POLLIN, 0});
        long timeoutMs = active.empty() ? -1 : 10;
        for (auto& r : active) r->addLoopSockets(fds, timeoutMs);
        ::poll(fds.data(), fds.size(), static_cast<int>(timeoutMs));
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        step(active);
    }
}

void OFRequestLoop::step(std::vector<Ref<OFHTTPRequest>>& active) {
    // Stepping one request can end others (a queue cancelling the rest on a
    // failure): each is kept alive through its own step.
    std::vector<Ref<OFHTTPRequest>> now = active;
    for (auto& r : now)
        if (!r->stepOnLoop()) std::erase_if(active, [&](const Ref<OFHTTPRequest>& a) { return a.get() == r.get(); });
}
