// Test programs run on the main thread with an autorelease pool around each test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Foundation/NSAutoreleasePool.h"

namespace {
class PoolPerTest : public testing::EmptyTestEventListener {
    NSAutoreleasePool* pool_ = nullptr;
    void OnTestStart(const testing::TestInfo&) override { pool_ = new NSAutoreleasePool; }
    void OnTestEnd(const testing::TestInfo&) override {
        delete pool_;
        pool_ = nullptr;
    }
};
}  // namespace

int main(int argc, char** argv) {
    // Mesa's software rasterizer draws on the calling thread: no driver
    // threads alive at exit for the leak checker to trip over, and no
    // oversubscription when tests run side by side.
    setenv("LP_NUM_THREADS", "0", 0);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new PoolPerTest);
    return RUN_ALL_TESTS();
}
