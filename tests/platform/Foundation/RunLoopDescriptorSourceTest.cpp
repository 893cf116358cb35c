// Descriptor sources of the run loop: a ready descriptor calls back on the
// loop's thread, a task posted from another thread still ends a wait in
// poll(), and a removed source is quiet.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// Tasks posted in bursts from other threads wake the loop once per batch: none
// is lost or reordered, and no wait outlasts its batch, whether the loop waits
// on its condition or in poll() beside a descriptor. Each burst (one to five
// tasks) is posted only once the one before it has run, so that it lands in
// an empty queue of a loop that is asleep or about to be.
TEST(RunLoopDescriptorSource, BurstsOfTasksFromOtherThreadsAllRunInOrderWithoutAStalledWait) {
    for (bool withDescriptor : {false, true}) {
        std::thread([withDescriptor] {
            NSRunLoop* loop = threadLoop();
            Pair p;
            int id = withDescriptor ? loop->addFileDescriptorSource(p.fd[0], POLLIN, [](short) {}) : -1;
            constexpr int kPosters = 2, kBursts = 60;
            std::vector<std::vector<int>> seen(kPosters);
            std::atomic<int> ran[kPosters] = {};
            std::atomic<int> posted{0};
            std::atomic<bool> done{false};
            std::vector<std::thread> posters;
            for (int k = 0; k < kPosters; ++k)
                posters.emplace_back([loop, k, &seen, &ran, &posted] {
                    int n = 0;
                    for (int b = 0; b < kBursts; ++b) {
                        const int size = b % 5 + 1;
                        for (int i = 0; i < size; ++i, ++n)
                            loop->perform([k, n, &seen, &ran] {
                                seen[k].push_back(n);
                                ++ran[k];
                            });
                        posted += size;
                        const auto t0 = std::chrono::steady_clock::now();
                        while (ran[k].load() < n && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(20))
                            std::this_thread::yield();
                        if (b % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
                    }
                });
            std::thread ender([&] {
                for (auto& t : posters) t.join();
                done = true;
                loop->perform([] {});
            });
            double longest = 0;
            while (!done.load() || ran[0].load() + ran[1].load() < posted.load()) {
                const auto w0 = std::chrono::steady_clock::now();
                loop->runOnce(10.0);
                longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
            }
            ender.join();
            loop->runOnce(0);
            EXPECT_LT(longest, 5.0) << "a posted task must end every wait; descriptor: " << withDescriptor;
            for (int k = 0; k < kPosters; ++k) {
                ASSERT_EQ(seen[k].size(), std::size_t(ran[k].load()));
                for (std::size_t n = 0; n < seen[k].size(); ++n) ASSERT_EQ(seen[k][n], int(n)) << "poster " << k;
                EXPECT_EQ(ran[k].load(), kBursts / 5 * 15) << "poster " << k;
            }
            if (id >= 0) loop->removeFileDescriptorSource(id);
        }).join();
    }
}
