#include "OFRequestLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "Foundation/NSRunLoop.h"
#include "Network/CurlGlobal.h"
#include "OFHTTPRequest.h"

namespace {
std::atomic<OFRequestLoop*> g_loop{nullptr};

// Requests are stepped at least this often while they run (their time-outs,
// progress and throttling), whatever their sockets do.
constexpr auto kStepPeriod = std::chrono::milliseconds(10);

// Idle kept-alive sockets the loop's pool holds at most (the oldest go first).
constexpr long kIdleSockets = 64;

// While requests keep the loop busy, the calls for the main thread wait at
// most this long to go over together: one wake-up of the main thread for
// many requests' calls instead of one per round. An idle loop sends them at once.
constexpr auto kMainThreadBatching = std::chrono::milliseconds(2);
}  // namespace

namespace {
thread_local unsigned t_round = 0;
std::atomic<OFRequestLoop::IdleWaitHook> g_idleWaitHook{nullptr};
}  // namespace

void OFRequestLoop::setIdleWaitHook(IdleWaitHook hook) { g_idleWaitHook.store(hook); }

unsigned OFRequestLoop::roundOnThisThread() { return t_round; }

struct OFRequestLoop::Active {
    Ref<OFHTTPRequest> request;
    std::chrono::steady_clock::time_point deadline;
    bool due = false;
};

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
    CurlGlobal::setUp();
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) NSException::raise("NSInternalInconsistencyException", "The request loop has no wake-up descriptor");
    multi_ = curl_multi_init();
    if (!multi_) NSException::raise("NSInternalInconsistencyException", "The request loop has no multi handle");
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &OFRequestLoop::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &OFRequestLoop::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    // libcurl's default keeps idle sockets for four times the transfers in the
    // handle at the moment one ends: as a wave of requests drains, it would
    // close the sockets the next wave is about to reuse.
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kIdleSockets);
    // A fixed-step run's frames wait for the answers asked for (see NSRunLoop).
    NSRunLoop::addBackgroundWork([this] { return busySince(); });
    std::thread loop([this] { run(); });
    threadId_ = loop.get_id();
    loop.detach();
}

int OFRequestLoop::onSocket(CURL*, curl_socket_t fd, int what, void* data, void*) {
    auto* self = static_cast<OFRequestLoop*>(data);
    auto& socks = self->curlSockets_;
    auto it = std::find_if(socks.begin(), socks.end(), [fd](const pollfd& p) { return p.fd == fd; });
    if (what == CURL_POLL_REMOVE) {
        if (it != socks.end()) socks.erase(it);
        return 0;
    }
    short events = 0;
    if (what & CURL_POLL_IN) events |= POLLIN;
    if (what & CURL_POLL_OUT) events |= POLLOUT;
    if (it == socks.end()) socks.push_back(pollfd{fd, events, 0});
    else it->events = events;
    return 0;
}

int OFRequestLoop::onTimer(CURLM*, long timeoutMs, void* data) {
    auto* self = static_cast<OFRequestLoop*>(data);
    self->curlTimerSet_ = timeoutMs >= 0;
    if (timeoutMs >= 0) self->curlDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return 0;
}

bool OFRequestLoop::needsWakeLocked() {
    // Added by the loop itself (a request's end starting the next): taken
    // before it next waits, no wake-up needed.
    if (isLoopThread() || wakeSignalled_) return false;
    wakeSignalled_ = true;
    return true;
}

void OFRequestLoop::add(OFHTTPRequest* request) {
    bool signal;
    {
        std::lock_guard<std::mutex> g(lock_);
        incoming_.emplace_back(request);
        takeWorkLocked();
        // Many requests started together cost the loop one wake-up.
        signal = needsWakeLocked();
    }
    if (signal) wake();
}

void OFRequestLoop::performOnLoop(std::function<void()> task) {
    bool signal;
    {
        std::lock_guard<std::mutex> g(lock_);
        loopTasks_.push_back(std::move(task));
        takeWorkLocked();
        signal = needsWakeLocked();
    }
    if (signal) wake();
}

void OFRequestLoop::takeWorkLocked() {
    if (!idle_) return;
    idle_ = false;
    busySince_ = std::chrono::steady_clock::now();
}

std::optional<std::chrono::steady_clock::time_point> OFRequestLoop::busySince() const {
    std::lock_guard<std::mutex> g(lock_);
    if (idle_) return std::nullopt;
    return busySince_;
}

void OFRequestLoop::wake() {
    wakeUps_.fetch_add(1, std::memory_order_relaxed);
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

void OFRequestLoop::MainCall::run() {
    switch (kind) {
        case Kind::Task:
            task();
            break;
        case Kind::Objects:
            if (args >= 2) target->performSelector(selector, object.get(), second.get());
            else if (args == 1) target->performSelector(selector, object.get());
            else target->performSelector(selector);
            break;
        case Kind::Amount:
            if (selector->argumentCount() >= 2) target->performSelector(selector, object.get(), amount);
            else target->performSelector(selector, amount);
            break;
    }
}

OFRequestLoop::MainBatch& OFRequestLoop::forMainThread() {
    if (!forMainThread_ && !spareBatches_.empty()) {
        forMainThread_ = spareBatches_.back();
        spareBatches_.pop_back();
    }
    if (!forMainThread_) forMainThread_ = new MainBatch();
    if (forMainThread_->empty()) firstForMainThread_ = std::chrono::steady_clock::now();
    return *forMainThread_;
}

void OFRequestLoop::takeBackBatches(std::vector<MainBatch*>& returned) {
    for (MainBatch* batch : returned) {
        // The requests' last references are mostly these: let go of here,
        // their replies' memory goes back to the heap of the thread that
        // made it instead of being handed across from the main thread under
        // the heap's lock, request by request.
        batch->clear();
        spareBatches_.push_back(batch);
    }
    returned.clear();
}

void OFRequestLoop::performOnMainThread(std::function<void()> task) {
    OFRequestLoop* l = g_loop.load();
    if (l && l->isLoopThread()) {
        MainCall& call = l->forMainThread().emplace_back();
        call.task = std::move(task);
        return;
    }
    NSRunLoop::mainRunLoop()->perform(std::move(task));
}

void OFRequestLoop::performSelectorOnMainThread(NSObject* target, SEL selector, unsigned args, NSObject* object,
                                                NSObject* second) {
    OFRequestLoop* l = g_loop.load();
    if (l && l->isLoopThread()) {
        MainCall& call = l->forMainThread().emplace_back();
        call.kind = MainCall::Kind::Objects;
        call.args = static_cast<unsigned char>(std::min(args, 2u));
        call.selector = selector;
        call.target = target;
        call.object = object;
        call.second = second;
        return;
    }
    Ref<NSObject> t(target), a(object), b(second);
    NSRunLoop::mainRunLoop()->perform([t, selector, a, b, args] {
        if (args >= 2) t->performSelector(selector, a.get(), b.get());
        else if (args == 1) t->performSelector(selector, a.get());
        else t->performSelector(selector);
    });
}

void OFRequestLoop::performSelectorOnMainThread(NSObject* target, SEL selector, NSObject* object, NSArg amount) {
    OFRequestLoop* l = g_loop.load();
    if (l && l->isLoopThread()) {
        MainCall& call = l->forMainThread().emplace_back();
        call.kind = MainCall::Kind::Amount;
        call.selector = selector;
        call.target = target;
        call.object = object;
        call.amount = std::move(amount);
        return;
    }
    Ref<NSObject> t(target), o(object);
    NSRunLoop::mainRunLoop()->perform([t, o, selector, amount = std::move(amount)] {
        if (selector->argumentCount() >= 2) t->performSelector(selector, o.get(), amount);
        else t->performSelector(selector, amount);
    });
}

void OFRequestLoop::runBatchOnMainThread(MainBatch* batch) {
    // One call's exception does not cost the others their turn.
    std::exception_ptr first;
    for (auto& call : *batch) {
        try {
            call.run();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    // What the calls held is let go of where they ran (targets and their
    // arguments may be the application's objects), except the requests
    // themselves, which go back with the batch to the loop that made them.
    for (auto& call : *batch) {
        call.task = nullptr;
        call.target = nullptr;
        call.second = nullptr;
        call.amount = NSArg();
        if (call.object && !NSCast<OFHTTPRequest>(call.object.get())) call.object = nullptr;
    }
    // A busy loop takes the batch back at its next round, which comes soon
    // anyway: waking it for that would cost a wake-up per batch. An idle one
    // is left asleep and the requests are let go of here.
    bool loopBusy;
    {
        std::lock_guard<std::mutex> g(lock_);
        loopBusy = activeCount_ > 0 || !incoming_.empty();
        if (loopBusy) returnedBatches_.push_back(batch);
    }
    if (!loopBusy) delete batch;
    if (first) std::rethrow_exception(first);
}

void OFRequestLoop::flushToMainThread() {
    if (!forMainThread_ || forMainThread_->empty()) return;
    MainBatch* batch = forMainThread_;
    forMainThread_ = nullptr;
    handOffs_.fetch_add(1, std::memory_order_relaxed);
    // Two plain pointers: the task is held without an allocation of its own.
    NSRunLoop::mainRunLoop()->perform([this, batch] { runBatchOnMainThread(batch); });
}

std::size_t OFRequestLoop::activeCount() const {
    std::lock_guard<std::mutex> g(lock_);
    return activeCount_ + incoming_.size();
}

// Hands each ended transfer to its request, which is stepped this round.
void OFRequestLoop::takeFinishedTransfers() {
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        CURL* easy = m->easy_handle;
        CURLcode code = m->data.result;
        OFHTTPRequest* owner = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
        // A transfer its request has let go of is released by a task of its own.
        for (auto& a : *active_)
            if (a.request.get() == owner) {
                a.request->transferEndedOnLoop(easy, code);
                a.due = true;
                break;
            }
    }
}

void OFRequestLoop::run() {
    NSAutoreleasePool outer;
    std::vector<Active> active;
    active_ = &active;
    std::vector<pollfd> fds;
    std::vector<Ref<OFHTTPRequest>> due;
    std::vector<Ref<OFHTTPRequest>> fresh;
    std::vector<std::function<void()>> tasks;
    std::vector<MainBatch*> returned;
    for (;;) {
        NSAutoreleasePool pool;
        {
            std::lock_guard<std::mutex> g(lock_);
            fresh.swap(incoming_);
            tasks.swap(loopTasks_);
            returned.swap(returnedBatches_);
            // Work handed over from now on signals again.
            wakeSignalled_ = false;
        }
        takeBackBatches(returned);
        // Never 0 (which means "not the loop"), also when it wraps.
        if (++t_round == 0) t_round = 1;
        for (auto& task : tasks) task();
        tasks.clear();
        auto now = std::chrono::steady_clock::now();
        for (auto& r : fresh)
            if (r->beginOnLoop()) active.push_back(Active{r, now + kStepPeriod, false});
        fresh.clear();
        // libcurl's timer already due (transfers just added): acted on now,
        // not after a poll that could not wait anyway.
        now = std::chrono::steady_clock::now();
        if (curlTimerSet_ && now >= curlDeadline_) {
            curlTimerSet_ = false;
            int running = 0;
            curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
            takeFinishedTransfers();
            now = std::chrono::steady_clock::now();
        }
        bool pending;
        {
            std::lock_guard<std::mutex> g(lock_);
            activeCount_ = active.size();
            // Added or handed over by the loop's own work (libcurl's calls
            // just above included), or batches handed back while it was
            // still busy: taken without sleeping. The loop's own work signals
            // nothing, so this is its last look before it waits.
            pending = !incoming_.empty() || !loopTasks_.empty() || !returnedBatches_.empty();
        }
        // Idle: sleep until something is added or handed over. Busy: wake for
        // the sockets, libcurl's timer and the requests' own steps.
        long timeoutMs = pending ? 0 : -1;
        auto until = [&](std::chrono::steady_clock::time_point deadline) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
            left = std::max<long>(left, 0);
            timeoutMs = timeoutMs < 0 ? left : std::min<long>(timeoutMs, left);
        };
        if (curlTimerSet_) until(curlDeadline_);
        for (auto& a : active) {
            if (a.due) timeoutMs = 0;
            else until(a.deadline);
        }
        fds.clear();
        fds.push_back(pollfd{wakeFd_, POLLIN, 0});
        fds.insert(fds.end(), curlSockets_.begin(), curlSockets_.end());
        if (forMainThread_ && !forMainThread_->empty()) {
            const auto sendBy = firstForMainThread_ + kMainThreadBatching;
            if (timeoutMs < 0 || now >= sendBy) flushToMainThread();
            else until(sendBy);
        }
        // No request left and every call for the main thread over: the loop
        // is settled (libcurl's own timer for its idle connections is no
        // work of anyone's).
        if (active.empty() && (!forMainThread_ || forMainThread_->empty())) {
            std::lock_guard<std::mutex> g(lock_);
            if (incoming_.empty() && loopTasks_.empty()) idle_ = true;
        }
        // With work waiting the sockets are looked at next round: no call that cannot wait.
        if (!pending) {
            if (timeoutMs < 0)
                if (IdleWaitHook hook = g_idleWaitHook.load()) hook();
            ::poll(fds.data(), fds.size(), static_cast<int>(timeoutMs));
        }
        bool woken = fds[0].revents & POLLIN;
        if (woken) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        int running = 0;
        for (std::size_t k = 1; k < fds.size(); ++k) {
            short ev = fds[k].revents;
            if (!ev) continue;
            int mask = 0;
            if (ev & (POLLIN | POLLHUP)) mask |= CURL_CSELECT_IN;
            if (ev & POLLOUT) mask |= CURL_CSELECT_OUT;
            if (ev & (POLLERR | POLLNVAL)) mask |= CURL_CSELECT_ERR;
            curl_multi_socket_action(multi_, fds[k].fd, mask, &running);
        }
        if (curlTimerSet_ && std::chrono::steady_clock::now() >= curlDeadline_) {
            curlTimerSet_ = false;
            curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        takeFinishedTransfers();
        // Only the requests whose transfers ended, whose handed-over work or
        // whose own time calls for it: a socket's event costs no request a step.
        now = std::chrono::steady_clock::now();
        due.clear();
        for (auto& a : active)
            if (a.due || now >= a.deadline || (woken && a.request->hasLoopTasks())) {
                a.due = false;
                a.deadline = now + kStepPeriod;
                due.push_back(a.request);
            }
        // Stepping one request can end others (a queue cancelling the rest on
        // a failure): each is kept alive through its own step.
        for (auto& r : due) {
            if (r->stepOnLoop()) continue;
            for (std::size_t i = 0; i < active.size(); ++i)
                if (active[i].request.get() == r.get()) {
                    active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        due.clear();
        // The calls these steps made go over with the next round's, before it
        // waits: one wake-up of the main thread per round.
    }
}
