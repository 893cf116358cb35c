// The test programs' scratch folders go even when a test ends the program
// without unwinding: a signal, abort, exit() inside the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestPaths.h"

namespace {
// The folder the dying child makes its scratch folders in: the parent's, handed
// down through the environment (a threadsafe death test runs the test again
// from its start in a new process).
std::string sharedFolder(const ScratchDir& mine) {
    if (!getenv("BIRD_SCRATCH_PROBE")) setenv("BIRD_SCRATCH_PROBE", mine.path().c_str(), 1);
    return getenv("BIRD_SCRATCH_PROBE");
}

void leaveAFolderAndDie(const std::string& inside, int how) {
    setenv("TMPDIR", inside.c_str(), 1);
    // Neither exit() nor a signal unwinds this: only the test main can remove it.
    ScratchDir local;
    std::ofstream(local.file("note")) << "scratch";
    if (how == 0) std::exit(3);
    raise(how);
}
}  // namespace

TEST(ScratchFolderDeathTest, RemovedWhenTheProgramEndsWithoutUnwinding) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    ScratchDir mine;
    const std::string inside = sharedFolder(mine);
    EXPECT_EXIT(leaveAFolderAndDie(inside, 0), testing::ExitedWithCode(3), "");
    EXPECT_TRUE(std::filesystem::is_empty(inside));
    EXPECT_EXIT(leaveAFolderAndDie(inside, SIGABRT), testing::KilledBySignal(SIGABRT), "");
    EXPECT_TRUE(std::filesystem::is_empty(inside));
    EXPECT_EXIT(leaveAFolderAndDie(inside, SIGTERM), testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(std::filesystem::is_empty(inside));
    unsetenv("BIRD_SCRATCH_PROBE");
}
