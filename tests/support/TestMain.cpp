// Test programs run on the main thread with an autorelease pool around each test.
#include <gtest/gtest.h>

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
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new PoolPerTest);
    return RUN_ALL_TESTS();
}
