// Test programs run on the main thread with an autorelease pool around each
// test, and with a scratch home of their own: no test touches the user's home,
// and tests run side by side never share their saved files (tests that need a
// fresh home set their own).
#include <gtest/gtest.h>

#include <cstdlib>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSPathUtilities.h"
#include "TestPaths.h"

namespace {

// Takes the home at once, before any test environment starts (those registered
// at load time start first), and keeps the folder as long as gtest keeps its
// environments: until the program's own clean-up has run.
// A death test runs the program again and ends it without clean-up: that run
// takes the home of the run that started it (from the environment) instead of
// making a folder it would never remove.
class ScratchHome : public testing::Environment {
public:
    ScratchHome() {
        NSSetHomeDirectory(home_.path());
        setenv(kVariable, home_.path().c_str(), 1);
        // The game started by a test without a home of its own takes this one too.
        setenv("BIRD_HOME", home_.path().c_str(), 0);
    }
    static constexpr const char* kVariable = "BIRD_TEST_PROGRAM_HOME";

private:
    ScratchDir home_;
};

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
    if (const char* inherited = getenv(ScratchHome::kVariable)) NSSetHomeDirectory(inherited);
    else testing::AddGlobalTestEnvironment(new ScratchHome);
    return RUN_ALL_TESTS();
}
