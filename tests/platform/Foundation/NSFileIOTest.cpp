#include <gtest/gtest.h>

#include <filesystem>

#include "Foundation/NSFileIO.h"
#include "TestPaths.h"

TEST(NSFileIO, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    ScratchDir dir;
    std::string path = dir.file("a.plist");
    ASSERT_TRUE(NSWriteFileAtomically(path, "first version", 13));
    ASSERT_TRUE(NSWriteFileAtomically(path, "second", 6));
    std::string back;
    ASSERT_TRUE(NSReadWholeFile(path, back));
    EXPECT_EQ(back, "second");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(NSFileIO, FailuresAreReported) {
    ScratchDir dir;
    std::string out = "stale";
    EXPECT_FALSE(NSReadWholeFile(dir.file("missing"), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(NSWriteFileAtomically(dir.file("no/such/folder/x"), "x", 1));
    ASSERT_TRUE(NSWriteFile(dir.file("big"), "0123456789", 10));
    EXPECT_FALSE(NSReadWholeFile(dir.file("big"), out, 5));  // over the bound
    EXPECT_TRUE(NSReadWholeFile(dir.file("big"), out, 10));
}
