// Asynchronous requests share the request loop's thread: ten thousand queued
// requests to nginx start no thread of their own, reuse kept-alive
// connections, and all finish.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSString.h"
#include "HTTPTestSupport.h"
#include "NginxTestServer.h"
#include "OFNetworkQueue.h"
#include "OFRequestLoop.h"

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
        if (request) connections.insert(request->connectionID());
    }
    void failed(NSObject*) { ++failures; }
    void queueDone(NSObject*) { ++queueFinishes; }
    int finishes = 0, good = 0, failures = 0, queueFinishes = 0;
    std::set<int> connections;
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
        for (int i = 0; i < total; ++i) q->addOperation(request(url));
        q->go();
        EXPECT_TRUE(spinUntil(
            [&] {
                std::set<long> now = threadIds();
                most = std::max(most, now.size());
                seen.insert(now.begin(), now.end());
                return delegate->queueFinishes == 1;
            },
            300.0));
    }
    EXPECT_EQ(delegate->finishes, total);
    EXPECT_EQ(delegate->good, total);
    EXPECT_EQ(delegate->failures, 0);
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
