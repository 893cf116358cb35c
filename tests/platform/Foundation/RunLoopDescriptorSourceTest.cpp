// Descriptor sources of the run loop: a ready descriptor calls back on the
// loop's thread, a task posted from another thread still ends a wait in
// poll(), and a removed source is quiet.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Foundation/NSRunLoop.h"

namespace {
// Loops live as long as the process; this keeps those of the test threads reachable.
NSRunLoop* threadLoop() {
    static auto* kept = new std::vector<Ref<NSRunLoop>>();
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    kept->emplace_back(loop);
    return loop;
}

struct Pair {
    int fd[2];
    Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
    ~Pair() {
        ::close(fd[0]);
        ::close(fd[1]);
    }
};
}  // namespace

TEST(RunLoopDescriptorSource, ReadableDescriptorCallsBackUntilRemoved) {
    std::thread([] {
        NSRunLoop* loop = threadLoop();
        Pair p;
        int calls = 0;
        std::string got;
        int id = loop->addFileDescriptorSource(p.fd[0], POLLIN, [&](short revents) {
            EXPECT_TRUE(revents & POLLIN);
            char buf[16];
            long n = ::read(p.fd[0], buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
            ++calls;
        });
        EXPECT_FALSE(loop->runOnce(0.05)) << "nothing to read yet";
        ASSERT_EQ(::write(p.fd[1], "ab", 2), 2);
        EXPECT_TRUE(loop->runOnce(1.0));
        EXPECT_EQ(got, "ab");
        EXPECT_EQ(calls, 1);
        // Interest can be switched off and on without removing the source.
        loop->setFileDescriptorEvents(id, 0);
        ASSERT_EQ(::write(p.fd[1], "c", 1), 1);
        EXPECT_FALSE(loop->runOnce(0.05));
        loop->setFileDescriptorEvents(id, POLLIN);
        EXPECT_TRUE(loop->runOnce(1.0));
        EXPECT_EQ(got, "abc");
        loop->removeFileDescriptorSource(id);
        EXPECT_EQ(loop->fileDescriptorSourceCount(), 0u);
        ASSERT_EQ(::write(p.fd[1], "d", 1), 1);
        EXPECT_FALSE(loop->runOnce(0.05));
        EXPECT_EQ(calls, 2);
    }).join();
}

TEST(RunLoopDescriptorSource, TaskFromAnotherThreadEndsAWaitInPoll) {
    std::thread([] {
        NSRunLoop* loop = threadLoop();
        Pair p;
        int id = loop->addFileDescriptorSource(p.fd[0], POLLIN, [](short) {});
        bool ran = false;
        std::thread poster([loop, &ran] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            loop->perform([&ran] { ran = true; });
        });
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(loop->runOnce(10.0));
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        poster.join();
        EXPECT_TRUE(ran);
        EXPECT_LT(waited, 5.0) << "the posted task must wake the loop";
        loop->removeFileDescriptorSource(id);
    }).join();
}
