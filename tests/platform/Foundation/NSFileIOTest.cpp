/*
 * Checks whole-file reads and writes on real files in a scratch folder: replacement in one go,
 * failures reported as false, and the clearing of leftover temporary copies. The last test fills a
 * folder with stale and look-alike names, has a forked child hold one copy locked, and compares
 * the full listing after a save and a read.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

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
    // A failed read must empty the output, so old contents cannot pass for the file's.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(NSWriteFileAtomically(dir.file("no/such/folder/x"), "x", 1));
    ASSERT_TRUE(NSWriteFile(dir.file("big"), "0123456789", 10));
    EXPECT_FALSE(NSReadWholeFile(dir.file("big"), out, 5));  // over the bound
    // The bound is inclusive: ten bytes fit a limit of 10.
    EXPECT_TRUE(NSReadWholeFile(dir.file("big"), out, 10));
}

namespace {
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}
// A failed ASSERT returns from touch only, and the calling test runs on.
void touch(const std::string& path) { ASSERT_TRUE(NSWriteFile(path, "part", 4)); }
}  // namespace

// Copies left by a process killed inside a save are removed when the file is
// next written or read; a copy a live writer holds, and files that only look
// alike, stay.
TEST(NSFileIO, StaleTemporaryCopiesAreRemovedOnNextWriteOrRead) {
    ScratchDir dir;
    const std::string saved = dir.file("gamedata.plist"), other = dir.file("settings.plist");
    ASSERT_TRUE(NSWriteFileAtomically(saved, "v1", 2));
    ASSERT_TRUE(NSWriteFileAtomically(other, "s1", 2));
    for (const char* stale : {"gamedata.plist.Ab3xQz", "gamedata.plist.q7Rr0P.tmp", "settings.plist.Zz9aaB",
                              "settings.plist.k2j4h5.tmp"})
        touch(dir.file(stale));
    // Near misses that must stay: a longer suffix, one more extension, no dot, or a dash inside.
    // "backup" even has six letters, like the stale suffixes.
    for (const char* keep : {"gamedata.plist.corrupt", "gamedata.plist.backup", "gamedata.plist.Ab3xQz.old",
                             "gamedata.plistAb3xQz", "gamedata.plist.A-3xQz"})
        touch(dir.file(keep));

    // A copy held by a writer in another process is not touched.
    const std::string held = dir.file("gamedata.plist.H0ld3r.tmp");
    touch(held);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    // The child locks the copy, reports by one byte and sleeps, so the lock lasts until it is
    // killed.
    if (writer == 0) {
        const int fd = ::open(held.c_str(), O_RDWR);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    char c;
    // Blocks until the child has its lock; without this wait the save below could run first.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    // The save clears copies of gamedata.plist, the read those of settings.plist.
    ASSERT_TRUE(NSWriteFileAtomically(saved, "v2", 2));
    std::string back;
    ASSERT_TRUE(NSReadWholeFile(other, back));
    EXPECT_EQ(back, "s1");
    EXPECT_EQ(filesIn(dir.path()),
              (std::set<std::string>{"gamedata.plist", "settings.plist", "gamedata.plist.corrupt",
                                     "gamedata.plist.backup", "gamedata.plist.Ab3xQz.old", "gamedata.plistAb3xQz",
                                     "gamedata.plist.A-3xQz", "gamedata.plist.H0ld3r.tmp"}));

    // Killed while holding it: the copy is stale now.
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    // waitpid has returned, so the child's descriptor is closed and its lock gone.
    ASSERT_TRUE(NSWriteFileAtomically(saved, "v3", 2));
    EXPECT_FALSE(std::filesystem::exists(held));
    ASSERT_TRUE(NSReadWholeFile(saved, back));
    EXPECT_EQ(back, "v3");
}
