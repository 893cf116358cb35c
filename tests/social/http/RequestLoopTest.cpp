// Asynchronous requests share the request loop's thread: ten thousand queued
// requests to nginx start no thread of their own, reuse kept-alive
// connections, and all finish.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSString.h"
#include "HTTPTestSupport.h"
#include "NginxTestServer.h"
#include "OFNetworkQueue.h"
#include "OFRequestLoop.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace request_loop_test {

using namespace httptest;

namespace {
std::set<long> threadIds() {
    std::set<long> ids;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ids.insert(std::atol(e->d_name));
        ::closedir(d);
    }
    return ids;
}

class CountingDelegate : public NSObject {
    NS_CLASS(CountingDelegate, NSObject)
public:
    void finished(NSObject* r) {
        ++finishes;
        auto* request = NSCast<OFHTTPRequest>(r);
        if (request && request->responseStatusCode() == 200 && request->responseString() &&
            request->responseString()->description() == "hello from nginx\n")
            ++good;
        else
            note(request, "finished with status " + std::to_string(request ? request->responseStatusCode() : 0) +
                              ", body \"" + (request && request->responseString() ? request->responseString()->description() : "<nil>") + "\"");
        if (request) connections.insert(request->connectionID());
    }
    void failed(NSObject* r) {
        ++failures;
        auto* request = NSCast<OFHTTPRequest>(r);
        NSError* e = request ? request->error() : nullptr;
        note(request, e ? "failed: error " + std::to_string(e->code()) + " (" + e->description() + ")" : "failed without an error");
    }
    void queueDone(NSObject*) { ++queueFinishes; }
    // What went wrong, for the assertions' messages: the first few requests
    // that failed or brought the wrong reply, by their place in the queue.
    std::string problems() const {
        std::string text = std::to_string(finishes) + " finished (" + std::to_string(good) + " good), " +
                           std::to_string(failures) + " failed";
        for (const std::string& p : noted) text += "\n  " + p;
        if (unnoted) text += "\n  and " + std::to_string(unnoted) + " more";
        return text;
    }
    int finishes = 0, good = 0, failures = 0, queueFinishes = 0;
    std::set<int> connections;

private:
    void note(OFHTTPRequest* request, const std::string& what) {
        if (noted.size() >= 10) {
            ++unnoted;
            return;
        }
        auto* place = request && request->userInfo() ? NSCast<NSNumber>(request->userInfo()->objectForKey("place")) : nullptr;
        noted.push_back("request " + (place ? std::to_string(place->intValue()) : std::string("?")) + " " + what);
    }
    std::vector<std::string> noted;
    int unnoted = 0;
};
}  // namespace

NS_IMPLEMENT_CLASS(CountingDelegate, NSObject,
    cls.method("finished:", &CountingDelegate::finished);
    cls.method("failed:", &CountingDelegate::failed);
    cls.method("queueDone:", &CountingDelegate::queueDone);
)

TEST(OFRequestLoop, TenThousandQueuedRequestsStartNoThreadAndReuseConnections) {
    NginxTestServer nginx;
    ASSERT_TRUE(nginx.available()) << nginx.problem();
    const std::string url = nginx.url("/files/a.txt");

    // One request first, so that the loop's thread is among the threads counted.
    {
        NSAutoreleasePool pool;
        OFHTTPRequest* warm = request(url);
        warm->start();
        ASSERT_TRUE(spinUntil([&] { return warm->complete(); }));
        ASSERT_EQ(warm->error(), nullptr);
    }
    ASSERT_TRUE(spinUntil([] { return OFRequestLoop::shared().activeCount() == 0; }));
    const std::set<long> before = threadIds();

    const int total = 10000;
    auto* delegate = NSCreate<CountingDelegate>();
    std::set<long> seen;
    std::size_t most = 0;
    {
        NSAutoreleasePool pool;
        OFNetworkQueue* q = OFNetworkQueue::queue();
        q->setDelegate(delegate);
        q->setRequestDidFinishSelector(sel("finished:"));
        q->setRequestDidFailSelector(sel("failed:"));
        q->setQueueDidFinishSelector(sel("queueDone:"));
        for (int i = 0; i < total; ++i) {
            OFHTTPRequest* r = request(url);
            // What is judged is threads and connections, not how soon a
            // loaded machine answers: under the sanitizers at a load of 55
            // one of the 10,000 waited past the usual 5 s, and the queue then
            // cancelled the rest.
            r->setTimeOutSeconds(60);
            r->setUserInfo(NSDictionary::dictionaryWithObject(NSNumber::numberWithInt(i), "place"));
            q->addOperation(r);
        }
        q->go();
        EXPECT_TRUE(spinUntil(
            [&] {
                std::set<long> now = threadIds();
                most = std::max(most, now.size());
                seen.insert(now.begin(), now.end());
                return delegate->queueFinishes == 1;
            },
            300.0))
            << "the queue did not finish: " << delegate->problems() << "; " << q->operationCount()
            << " operations in the queue, " << OFRequestLoop::shared().activeCount() << " on the loop";
    }
    EXPECT_EQ(delegate->finishes, total) << delegate->problems();
    EXPECT_EQ(delegate->good, total) << delegate->problems();
    EXPECT_EQ(delegate->failures, 0) << delegate->problems();
    // Every thread seen during the run was there before it, loop included.
    EXPECT_EQ(most, before.size());
    std::size_t started = 0;
    for (long id : seen) started += before.count(id) ? 0 : 1;
    EXPECT_EQ(started, 0u) << "threads started during the run";
    // nginx closes a connection after 100 requests: four requests at a time
    // need about total / 100 connections, never one each.
    EXPECT_LE(delegate->connections.size(), static_cast<std::size_t>(total / 100 + 8));
}

// The loop's transfers share one pool of sockets: waves of eight requests to
// one server go over the sockets the first wave opened, requests cancelled from
// the main thread in the middle of their replies give theirs up (never to be
// handed to the next request half-read), and the requests beside them finish.
TEST(OFRequestLoop, TransfersShareSocketsAndCancelsLeaveThePoolSound) {
    HTTPTestServer server;
    server.handle("/k", [](auto& req, auto& c) { c.respond(200, "k" + std::to_string(req.connection)); });
    server.handle("/slow", [](auto&, auto& c) {
        // Half a reply, then a wait the test cuts short by cancelling.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
        c.pause(3.0);
        c.close();
    });
    NSAutoreleasePool pool;
    auto wave = [&](const std::string& path, int n) {
        std::vector<Ref<OFHTTPRequest>> rs;
        for (int i = 0; i < n; ++i) {
            rs.emplace_back(request(server.url(path)));
            rs.back()->start();
        }
        return rs;
    };
    auto allComplete = [](const std::vector<Ref<OFHTTPRequest>>& rs) {
        for (auto& r : rs)
            if (!r->complete()) return false;
        return true;
    };
    std::set<std::string> sockets;
    for (int w = 0; w < 5; ++w) {
        auto rs = wave("/k", 8);
        ASSERT_TRUE(spinUntil([&] { return allComplete(rs); }));
        for (auto& r : rs) {
            ASSERT_EQ(r->error(), nullptr);
            EXPECT_EQ(body(r.get()), "k" + r->responseHeader("X-Connection"));
            sockets.insert(r->responseHeader("X-Connection"));
        }
    }
    EXPECT_LE(sockets.size(), 8u);
    EXPECT_LE(server.connectionsAccepted(), 8);

    auto slow = wave("/slow", 4);
    auto quick = wave("/k", 4);
    ASSERT_TRUE(spinUntil([&] {
        for (auto& r : slow)
            if (r->totalBytesRead() == 0) return false;
        return true;
    }));
    for (auto& r : slow) r->cancel();
    ASSERT_TRUE(spinUntil([&] { return allComplete(quick) && allComplete(slow); }));
    for (auto& r : quick) EXPECT_EQ(r->error(), nullptr);
    for (auto& r : slow) {
        ASSERT_NE(r->error(), nullptr);
        EXPECT_EQ(r->error()->code(), OFRequestCancelledErrorType);
    }
    // The cancelled transfers' sockets are gone; the pool still serves whole replies.
    auto after = wave("/k", 8);
    ASSERT_TRUE(spinUntil([&] { return allComplete(after); }));
    for (auto& r : after) {
        ASSERT_EQ(r->error(), nullptr);
        EXPECT_EQ(body(r.get()), "k" + r->responseHeader("X-Connection"));
    }
    ASSERT_TRUE(spinUntil([] { return OFRequestLoop::shared().activeCount() == 0; }));
}

// A finished request whose last references were the main thread's calls is
// let go of soon after they ran, also when the loop has nothing else to do
// (it is woken for it), and its delegate's objects are never kept past that.
TEST(OFRequestLoop, EndedRequestsAreLetGoOfOnceTheirCallsHaveRun) {
    HTTPTestServer server;
    server.handle("/k", [](auto&, auto& c) { c.respond(200, "k"); });
    auto* delegate = NSCreate<CountingDelegate>();
    for (int round = 0; round < 3; ++round) {
        std::vector<Ref<OFHTTPRequest>> held;
        Ref<OFNetworkQueue> queue;
        {
            NSAutoreleasePool made;
            queue = OFNetworkQueue::queue();
            queue->setDelegate(delegate);
            queue->setRequestDidFinishSelector(sel("finished:"));
            queue->setQueueDidFinishSelector(sel("queueDone:"));
            for (int i = 0; i < 3; ++i) {
                OFHTTPRequest* r = request(server.url("/k"), delegate);
                held.emplace_back(r);
                queue->addOperation(r);
            }
            queue->go();
        }
        ASSERT_TRUE(spinUntil([&] { return delegate->queueFinishes == round + 1; }));
        // Only this test's references remain (the idle loop is woken to let go of the rest).
        EXPECT_TRUE(spinUntil(
            [&] {
                for (auto& r : held)
                    if (r->retainCount() != 1) return false;
                return queue->retainCount() == 1;
            },
            5.0));
    }
    EXPECT_EQ(delegate->finishes, 9);
}

// Crossings between threads are counted, not timed: each wakes a thread that
// on a busy machine waits for a core. Requests started together from the
// main thread cost the loop one wake-up, and two queues running eight at a
// time wake it only to start: the next request starts on the loop itself,
// and the calls' batches come back to it without waking it.
TEST(OFRequestLoop, RequestsCrossToTheLoopOnceToStartAndNeverPerRequest) {
    NginxTestServer nginx;
    ASSERT_TRUE(nginx.available()) << nginx.problem();
    const std::string url = nginx.url("/files/a.txt");
    OFRequestLoop& loop = OFRequestLoop::shared();
    ASSERT_TRUE(spinUntil([&] { return loop.activeCount() == 0; }));

    {
        // The loop held in a task of its own while eight requests are started:
        // the first signals it, the rest find the signal unread.
        NSAutoreleasePool pool;
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false, released = false;
        loop.performOnLoop([&] {
            std::unique_lock<std::mutex> g(lock);
            entered = true;
            changed.notify_all();
            changed.wait(g, [&] { return released; });
        });
        {
            std::unique_lock<std::mutex> g(lock);
            changed.wait(g, [&] { return entered; });
        }
        const auto before = loop.wakeUps();
        std::vector<Ref<OFHTTPRequest>> rs;
        for (int i = 0; i < 8; ++i) {
            rs.emplace_back(request(url));
            rs.back()->start();
        }
        EXPECT_EQ(loop.wakeUps() - before, 1u);
        {
            std::lock_guard<std::mutex> g(lock);
            released = true;
        }
        changed.notify_all();
        ASSERT_TRUE(spinUntil([&] {
            for (auto& r : rs)
                if (!r->complete()) return false;
            return true;
        }));
        for (auto& r : rs) EXPECT_EQ(r->error(), nullptr);
    }
    ASSERT_TRUE(spinUntil([&] { return loop.activeCount() == 0; }));

    const int perQueue = 200;
    auto* delegate = NSCreate<CountingDelegate>();
    const auto wakesBefore = loop.wakeUps();
    const auto handOffsBefore = loop.handOffsToMainThread();
    {
        NSAutoreleasePool pool;
        std::vector<Ref<OFNetworkQueue>> queues;
        for (int k = 0; k < 2; ++k) {
            OFNetworkQueue* q = OFNetworkQueue::queue();
            q->setDelegate(delegate);
            q->setRequestDidFinishSelector(sel("finished:"));
            q->setRequestDidFailSelector(sel("failed:"));
            q->setQueueDidFinishSelector(sel("queueDone:"));
            for (int i = 0; i < perQueue; ++i) q->addOperation(request(url));
            queues.emplace_back(q);
        }
        for (auto& q : queues) q->go();
        ASSERT_TRUE(spinUntil([&] { return delegate->queueFinishes == 2; }, 60.0));
    }
    EXPECT_EQ(delegate->good, 2 * perQueue);
    EXPECT_EQ(delegate->failures, 0);
    // At most one wake-up per request the main thread started (four per
    // queue), however the threads' turns fell: none for the other 392.
    EXPECT_LE(loop.wakeUps() - wakesBefore, 8u);
    // The calls reached the main thread, in batches of at least one request's.
    const auto handOffs = loop.handOffsToMainThread() - handOffsBefore;
    EXPECT_GE(handOffs, 1u);
    EXPECT_LE(handOffs, static_cast<std::uint64_t>(2 * perQueue));
}

namespace {
// Holds the loop's thread once where it is about to sleep with nothing but
// another thread to wake it, the first time after a hand-over to the main
// thread (a request's last calls). Its state outlives every test (the loop
// may be entering the hook as a gate goes); a gate lets the loop go and
// unhooks it however the test ends.
class IdleGate {
public:
    IdleGate() {
        std::lock_guard<std::mutex> g(state().lock);
        state().reset();
        OFRequestLoop::setIdleWaitHook(&IdleGate::atIdle);
    }
    ~IdleGate() {
        OFRequestLoop::setIdleWaitHook(nullptr);
        release();
    }
    IdleGate(const IdleGate&) = delete;
    IdleGate& operator=(const IdleGate&) = delete;
    void armAfterHandOffsBeyond(std::uint64_t handOffs) {
        std::lock_guard<std::mutex> g(state().lock);
        state().handOffs = handOffs;
        state().armed = true;
    }
    bool waitUntilHeld(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> g(state().lock);
        return state().changed.wait_for(g, limit, [] { return state().held; });
    }
    void release() {
        std::lock_guard<std::mutex> g(state().lock);
        state().armed = false;
        state().released = true;
        state().changed.notify_all();
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool armed = false, held = false, released = false;
        std::uint64_t handOffs = 0;
        void reset() {
            armed = held = released = false;
            handOffs = 0;
        }
    };
    static State& state() {
        static State* s = new State();
        return *s;
    }
    static void atIdle() {
        State& s = state();
        std::unique_lock<std::mutex> g(s.lock);
        if (!s.armed || OFRequestLoop::shared().handOffsToMainThread() == s.handOffs) return;
        s.armed = false;
        s.held = true;
        s.changed.notify_all();
        s.changed.wait(g, [&s] { return s.released; });
    }
};

bool allComplete(const std::vector<Ref<OFHTTPRequest>>& rs) {
    for (auto& r : rs)
        if (!r->complete()) return false;
    return true;
}

bool onlyOursHeld(const std::vector<Ref<OFHTTPRequest>>& rs) {
    for (auto& r : rs)
        if (r->retainCount() != 1) return false;
    return true;
}
}  // namespace

// The loop held just before it sleeps, once a request's last calls have gone
// to the main thread: the main thread runs them and lets go of the request
// itself (nothing would take the batch back from a sleeping loop), and
// requests started and cancelled at that moment signal the loop once and
// wake it from that sleep.
TEST(OFRequestLoop, WorkHandedOverAsTheLoopFallsAsleepWakesIt) {
    HTTPTestServer server;
    server.handle("/k", [](auto&, auto& c) { c.respond(200, "k"); });
    OFRequestLoop& loop = OFRequestLoop::shared();
    ASSERT_TRUE(spinUntil([&] { return loop.activeCount() == 0; }));
    IdleGate gate;
    Ref<Recorder> heard;
    Ref<OFHTTPRequest> first;
    {
        NSAutoreleasePool pool;
        heard = NSCreate<Recorder>();
        first = request(server.url("/k"), heard.get());
        gate.armAfterHandOffsBeyond(loop.handOffsToMainThread());
        first->start();
    }
    ASSERT_TRUE(gate.waitUntilHeld(std::chrono::seconds(60)));
    ASSERT_TRUE(spinUntil([&] { return heard->ended(); }));
    EXPECT_EQ(heard->snapshot(), (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_TRUE(spinUntil([&] { return first->retainCount() == 1; }, 5.0)) << first->retainCount();

    const auto wakesBefore = loop.wakeUps();
    std::vector<Ref<OFHTTPRequest>> rs;
    std::vector<Ref<Recorder>> recorders;
    {
        NSAutoreleasePool pool;
        for (int i = 0; i < 8; ++i) {
            recorders.emplace_back(NSCreate<Recorder>());
            rs.emplace_back(request(server.url("/k"), recorders.back().get()));
            rs.back()->start();
        }
        for (int i : {1, 4, 6}) rs[static_cast<std::size_t>(i)]->cancel();
    }
    EXPECT_EQ(loop.wakeUps() - wakesBefore, 1u);
    gate.release();
    ASSERT_TRUE(spinUntil([&] { return allComplete(rs); }));
    for (std::size_t i = 0; i < rs.size(); ++i) {
        SCOPED_TRACE(i);
        const bool cancelled = i == 1 || i == 4 || i == 6;
        if (cancelled) {
            ASSERT_NE(rs[i]->error(), nullptr);
            EXPECT_EQ(rs[i]->error()->code(), OFRequestCancelledErrorType);
        } else {
            EXPECT_EQ(rs[i]->error(), nullptr);
            EXPECT_EQ(body(rs[i].get()), "k");
        }
        EXPECT_TRUE(spinUntil([&] { return recorders[i]->ended(); }));
        EXPECT_EQ(recorders[i]->count("finished") + recorders[i]->count("failed:4"), 1);
    }
    ASSERT_TRUE(spinUntil([&] { return loop.activeCount() == 0; }));
    EXPECT_TRUE(spinUntil([&] { return onlyOursHeld(rs); }, 5.0));
}

// Requests started from two threads and cancelled at every stage (before the
// loop takes them, as they run, half-way through a reply, as they end), again
// and again as the loop falls idle in between: each ends once, the loop goes
// idle, and nothing holds a request afterwards. A lost wake-up shows here as
// a request that never ends.
TEST(OFRequestLoop, RequestsStartedAndCancelledAsTheLoopFallsIdleAllEnd) {
    HTTPTestServer server;
    server.handle("/k", [](auto&, auto& c) { c.respond(200, "k"); });
    server.handle("/half", [](auto&, auto& c) {
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
        c.pause(3.0);
        c.close();
    });
    OFRequestLoop& loop = OFRequestLoop::shared();
    const std::string quick = server.url("/k"), half = server.url("/half");
    struct Stage {
        const char* name;
        const std::string* url;
        int spins;  // turns of the main loop between start and cancel; -1: once bytes arrived
    };
    const Stage stages[] = {
        {"before the loop takes it", &quick, 0},
        {"as it runs or ends", &quick, 1},
        {"after it ended", &quick, 3},
        {"half-way through the reply", &half, -1},
    };
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        for (const Stage& stage : stages) {
            SCOPED_TRACE(stage.name);
            SCOPED_TRACE(round);
            ASSERT_TRUE(spinUntil([&] { return loop.activeCount() == 0; }));
            std::vector<Ref<OFHTTPRequest>> mine;
            std::vector<Ref<OFHTTPRequest>> theirs;
            {
                NSAutoreleasePool pool;
                // Another thread starts two of its own at the same moment, so
                // that both threads hand over work around the loop's wake-up.
                std::thread other([&] {
                    NSAutoreleasePool threadPool;
                    for (int i = 0; i < 2; ++i) {
                        theirs.emplace_back(request(quick));
                        theirs.back()->start();
                    }
                });
                for (int i = 0; i < 3; ++i) {
                    mine.emplace_back(request(*stage.url));
                    mine.back()->start();
                }
                other.join();
                if (stage.spins < 0) {
                    ASSERT_TRUE(spinUntil([&] {
                        for (auto& r : mine)
                            if (r->totalBytesRead() == 0) return false;
                        return true;
                    }));
                }
                for (int i = 0; i < stage.spins; ++i) NSRunLoop::mainRunLoop()->runOnce(0);
                for (auto& r : mine) r->cancel();
            }
            ASSERT_TRUE(spinUntil([&] { return allComplete(mine) && allComplete(theirs); })) << [&] {
                std::string open = "active " + std::to_string(loop.activeCount()) + ";";
                for (auto& r : mine) open += r->complete() ? " done" : " mine-open";
                for (auto& r : theirs) open += r->complete() ? " done" : " theirs-open";
                return open;
            }();
            for (auto& r : theirs) EXPECT_EQ(r->error(), nullptr);
            for (auto& r : mine) {
                if (r->error()) {
                    EXPECT_EQ(r->error()->code(), OFRequestCancelledErrorType);
                }
            }
            ASSERT_TRUE(spinUntil([&] { return loop.activeCount() == 0; }));
            ASSERT_TRUE(spinUntil([&] { return onlyOursHeld(mine) && onlyOursHeld(theirs); }, 5.0));
        }
    }
}

}  // namespace request_loop_test
