// The game tests never touch the user's own home: the whole program runs
// with a scratch home of its own (tests that need a fresh one set their own).
#include <gtest/gtest.h>

#include "Foundation/NSPathUtilities.h"
#include "TestPaths.h"

namespace {
class ScratchHome : public testing::Environment {
public:
    void SetUp() override { NSSetHomeDirectory(home_.path()); }

private:
    ScratchDir home_;
};

[[maybe_unused]] testing::Environment* const g_home = testing::AddGlobalTestEnvironment(new ScratchHome);
}  // namespace
