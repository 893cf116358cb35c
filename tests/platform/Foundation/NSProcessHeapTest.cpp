#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "Foundation/NSProcessHeap.h"
#include "Foundation/NSRunLoop.h"

namespace {

// The process's resident size in bytes, as the system counts it.
long long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

// Small blocks freed below one still in use stay resident (the heap cannot
// shrink past the block at its top) until the heap is asked to give its free
// pages back.
TEST(NSProcessHeap, FreedBlocksBelowALiveOneGoBackWhenAsked) {
    if (!NSProcessHeap::returnFreedMemory())
        GTEST_SKIP() << "the heap is not the C library's here (a sanitizer's) or cannot give pages back";
    constexpr size_t kBlock = 4096, kBlocks = 12000;  // 47 MB, each block from the heap itself
    std::vector<void*> blocks(kBlocks);
    for (auto& b : blocks) {
        b = std::malloc(kBlock);
        ASSERT_NE(b, nullptr);
        std::memset(b, 0x5a, kBlock);
    }
    // The block kept is the highest: a later one can land in a hole that
    // earlier tests left lower down, and the heap would then shrink at once.
    blocks.push_back(std::malloc(kBlock));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), 1, kBlock);
    auto highest = std::max_element(blocks.begin(), blocks.end(), [](void* a, void* b) {
        return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
    });
    void* top = *highest;
    blocks.erase(highest);
    const long long filled = residentBytes();
    for (void* b : blocks) std::free(b);
    const long long freed = residentBytes();
    EXPECT_TRUE(NSProcessHeap::returnFreedMemory());
    const long long returned = residentBytes();
    std::free(top);
    EXPECT_GT(freed, filled - (8 << 20)) << "freed blocks stayed with the heap";
    EXPECT_LT(returned, freed - (36 << 20)) << "resident " << filled << " filled, " << freed << " freed, " << returned
                                            << " after the return";
}

// Closing screens asks several times in one turn; the heap is walked once,
// on the main loop's next turn, when the turn's objects have gone.
TEST(NSProcessHeap, ReturnsAskedForInOneTurnComeToOneOnTheNextTurn) {
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    while (loop->runOnce(0)) {
    }
    const unsigned before = NSProcessHeap::returnedCount();
    NSProcessHeap::returnFreedMemorySoon();
    NSProcessHeap::returnFreedMemorySoon();
    EXPECT_EQ(NSProcessHeap::returnedCount(), before) << "not before the turn ends";
    while (loop->runOnce(0)) {
    }
    EXPECT_EQ(NSProcessHeap::returnedCount(), before + 1);
    NSProcessHeap::returnFreedMemorySoon();
    while (loop->runOnce(0)) {
    }
    EXPECT_EQ(NSProcessHeap::returnedCount(), before + 2) << "a later ask is a new return";
}
