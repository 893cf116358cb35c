/*
 * Checks the shared file manager on real files in a scratch folder: existence, folders, contents,
 * sizes, dates, listing, copying, moving and removal. A small tree with a text file, a binary file
 * and a relative link feeds the copy, move and removal tests. Outcomes come back as a bool result
 * or through an ok flag, and after several refusals the tests also look at the disk to see that
 * existing files are untouched and no partial result remains.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "Foundation/NSFileManager.h"
#include "TestPaths.h"

namespace fs = std::filesystem;

namespace {

NSFileManager* fm() { return NSFileManager::defaultManager(); }

// Records a failed read with its path and carries on. A fatal ASSERT cannot be used in a function
// that returns a value.
std::string read(const std::string& path) {
    std::string s;
    EXPECT_TRUE(fm()->contentsAtPath(path, s)) << path;
    return s;
}

// A small tree: root/a.txt, root/sub/b.bin, root/sub/link -> b.bin
void makeTree(const std::string& root) {
    // Has to come first, as createFileAtPath does not make missing parents. Passing true creates
    // root along with sub.
    ASSERT_TRUE(fm()->createDirectoryAtPath(root + "/sub", true));
    ASSERT_TRUE(fm()->createFileAtPath(root + "/a.txt", "alpha"));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    ASSERT_TRUE(fm()->createFileAtPath(root + "/sub/b.bin", std::string("\0\xFF\x01", 3)));
    // The target is relative to the link's own folder, so the link still resolves once the tree is
    // copied or moved.
    ASSERT_EQ(::symlink("b.bin", (root + "/sub/link").c_str()), 0);
}

}  // namespace

TEST(NSFileManager, SharedManager) {
    EXPECT_EQ(NSFileManager::defaultManager(), fm());
    EXPECT_EQ(fm()->className(), "NSFileManager");
}

TEST(NSFileManager, ExistenceAndKinds) {
    ScratchDir dir;
    ASSERT_TRUE(fm()->createFileAtPath(dir.file("f"), "x"));
    ASSERT_EQ(::symlink("missing", dir.file("dangling").c_str()), 0);
    ASSERT_EQ(::symlink(dir.path().c_str(), dir.file("dirlink").c_str()), 0);

    // Links are followed: a link to a folder counts as a folder, and one whose target is missing
    // counts as not existing.
    struct Case {
        std::string path;
        bool exists, isDirectory;
    } cases[] = {
        {dir.path(), true, true},  {dir.file("f"), true, false},       {dir.file("dirlink"), true, true},
        {dir.file("dangling"), false, false}, {dir.file("none"), false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        // Starts as true, so the call has to write false itself, even for a path that does not
        // exist.
        bool isDir = true;
        EXPECT_EQ(fm()->fileExistsAtPath(c.path, &isDir), c.exists) << c.path;
        EXPECT_EQ(isDir, c.isDirectory) << c.path;
        EXPECT_EQ(fm()->isReadableFileAtPath(c.path), c.exists) << c.path;
    }
    EXPECT_TRUE(fm()->isWritableFileAtPath(dir.file("f")));
    EXPECT_FALSE(fm()->isWritableFileAtPath(dir.file("none")));
}

TEST(NSFileManager, CreatingFolders) {
    ScratchDir dir;
    const std::string deep = dir.file("a/b/c");
    EXPECT_FALSE(fm()->createDirectoryAtPath(deep, false));  // no parent
    EXPECT_TRUE(fm()->createDirectoryAtPath(deep, true));
    EXPECT_TRUE(fm()->createDirectoryAtPath(deep, true));    // already there is fine with intermediates
    EXPECT_FALSE(fm()->createDirectoryAtPath(deep, false));  // ... but not without
    // A trailing slash is accepted, and the parent "a" is there from the calls above.
    EXPECT_TRUE(fm()->createDirectoryAtPath(dir.file("a/d/"), false));
    bool isDir = false;
    EXPECT_TRUE(fm()->fileExistsAtPath(dir.file("a/d"), &isDir) && isDir);

    ASSERT_TRUE(fm()->createFileAtPath(dir.file("file"), "x"));
    // "Already there" is accepted for folders only: a file of that name makes the call fail with
    // or without intermediates.
    EXPECT_FALSE(fm()->createDirectoryAtPath(dir.file("file"), true));
    EXPECT_FALSE(fm()->createDirectoryAtPath(dir.file("file"), false));
    EXPECT_FALSE(fm()->createDirectoryAtPath(dir.file("file/under"), true));
    EXPECT_FALSE(fm()->createDirectoryAtPath("", true));
}

TEST(NSFileManager, FileContentsSizeAndDate) {
    ScratchDir dir;
    const std::string path = dir.file("data.bin");
    // 4 + 1 + 4 + 1 = 10 bytes. The zero in the middle and the 0xFF at the end show that contents
    // are handled as raw bytes, not as text.
    const std::string bytes("head\0tail\xFF", 10);
    const double before = std::floor(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    ASSERT_TRUE(fm()->createFileAtPath(path, bytes));
    EXPECT_EQ(read(path), bytes);
    bool ok = false;
    EXPECT_EQ(fm()->fileSizeAtPath(path, &ok), 10u);
    EXPECT_TRUE(ok);
    const double mtime = fm()->modificationDateAtPath(path, &ok);
    EXPECT_TRUE(ok);
    EXPECT_GE(mtime, before - 1.0);  // file times come from the coarse clock, a tick behind
    EXPECT_LT(mtime, before + 600);

    // Leaves the access time alone and sets the modification time to 1000000000 s plus 500000000
    // ns, which is 1000000000.5. A double holds that exactly, so a lost fraction would show.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_DOUBLE_EQ(fm()->modificationDateAtPath(path), 1000000000.5);

    ASSERT_TRUE(fm()->createFileAtPath(path, "new"));  // replaces
    EXPECT_EQ(read(path), "new");
    ASSERT_TRUE(fm()->createFileAtPath(dir.file("empty"), ""));
    // An empty file and a failure both give size 0; only ok tells them apart.
    EXPECT_EQ(fm()->fileSizeAtPath(dir.file("empty"), &ok), 0u);
    EXPECT_TRUE(ok);

    // Failures are reported and leave nothing behind.
    std::string out = "stale";
    EXPECT_FALSE(fm()->contentsAtPath(dir.file("missing"), out));
    EXPECT_TRUE(out.empty());
    // A folder exists and can be opened, yet it has no contents to read and, below, no file size.
    EXPECT_FALSE(fm()->contentsAtPath(dir.path(), out));
    EXPECT_EQ(fm()->fileSizeAtPath(dir.file("missing"), &ok), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(fm()->fileSizeAtPath(dir.path(), &ok), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(fm()->modificationDateAtPath(dir.file("missing"), &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fm()->createFileAtPath(dir.file("no/folder/f"), "x"));
    EXPECT_FALSE(fm()->createFileAtPath(dir.path(), "x"));  // a folder is not replaced
    EXPECT_FALSE(fm()->createFileAtPath("", "x"));
}

TEST(NSFileManager, ListingIsSortedAndComplete) {
    ScratchDir dir;
    // Created out of order, so a sorted result cannot come from the order of creation.
    for (const char* name : {"b", "a", ".hidden", "C", "a0"}) ASSERT_TRUE(fm()->createFileAtPath(dir.file(name), ""));
    ASSERT_TRUE(fm()->createDirectoryAtPath(dir.file("sub"), false));
    bool ok = false;
    // Sorted by byte value: the dot comes before capitals, capitals before small letters, and "a"
    // before the longer "a0". Hidden files and folders are listed, but the entries for the folder
    // itself and its parent are not.
    EXPECT_EQ(fm()->contentsOfDirectoryAtPath(dir.path(), &ok),
              (std::vector<std::string>{".hidden", "C", "a", "a0", "b", "sub"}));
    EXPECT_TRUE(ok);
    // An empty folder and a missing one both give an empty list, so ok has to be checked as well.
    EXPECT_TRUE(fm()->contentsOfDirectoryAtPath(dir.file("sub"), &ok).empty());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fm()->contentsOfDirectoryAtPath(dir.file("missing"), &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fm()->contentsOfDirectoryAtPath(dir.file("a"), &ok).empty());
    EXPECT_FALSE(ok);
}

TEST(NSFileManager, CopyingFilesAndTrees) {
    ScratchDir dir;
    makeTree(dir.file("src"));
    ASSERT_TRUE(fm()->copyItemAtPath(dir.file("src"), dir.file("dst")));
    EXPECT_EQ(read(dir.file("dst/a.txt")), "alpha");
    EXPECT_EQ(read(dir.file("dst/sub/b.bin")), std::string("\0\xFF\x01", 3));
    EXPECT_TRUE(fs::is_symlink(dir.file("dst/sub/link")));  // links are copied as links
    // The link's text is kept as it was, so the copied link points at the b.bin beside it and not
    // back into the source.
    EXPECT_EQ(fs::read_symlink(dir.file("dst/sub/link")), "b.bin");
    EXPECT_TRUE(fm()->fileExistsAtPath(dir.file("src/a.txt")));

    ASSERT_TRUE(fm()->copyItemAtPath(dir.file("src/a.txt"), dir.file("copy.txt")));
    EXPECT_EQ(read(dir.file("copy.txt")), "alpha");

    // Nothing at the destination is replaced.
    ASSERT_TRUE(fm()->createFileAtPath(dir.file("taken"), "keep"));
    EXPECT_FALSE(fm()->copyItemAtPath(dir.file("src/a.txt"), dir.file("taken")));
    EXPECT_EQ(read(dir.file("taken")), "keep");
    // dst is there from the first copy. An existing folder is refused too, rather than merged
    // into.
    EXPECT_FALSE(fm()->copyItemAtPath(dir.file("src"), dir.file("dst")));

    // A folder cannot be copied into itself; a missing source copies nothing.
    EXPECT_FALSE(fm()->copyItemAtPath(dir.file("src"), dir.file("src/sub/inner")));
    EXPECT_FALSE(fm()->fileExistsAtPath(dir.file("src/sub/inner")));
    EXPECT_FALSE(fm()->copyItemAtPath(dir.file("missing"), dir.file("x")));
    EXPECT_FALSE(fm()->fileExistsAtPath(dir.file("x")));
    EXPECT_FALSE(fm()->copyItemAtPath(dir.file("src/a.txt"), dir.file("no/folder/a.txt")));
}

TEST(NSFileManager, CopyThatFailsPartwayLeavesNothing) {
    ScratchDir dir;
    makeTree(dir.file("src"));
    ASSERT_EQ(::mkfifo(dir.file("src/sub/pipe").c_str(), 0600), 0);  // not a kind of file that copies
    EXPECT_FALSE(fm()->copyItemAtPath(dir.file("src"), dir.file("dst")));
    // The pipe sits one level down, so whatever had been copied before it was met must be taken
    // away again.
    EXPECT_FALSE(fm()->fileExistsAtPath(dir.file("dst")));
}

TEST(NSFileManager, MovingFilesAndTrees) {
    ScratchDir dir;
    makeTree(dir.file("src"));
    ASSERT_TRUE(fm()->moveItemAtPath(dir.file("src"), dir.file("moved")));
    EXPECT_FALSE(fm()->fileExistsAtPath(dir.file("src")));
    // Reads through the link, which shows that its relative target still resolves at the new
    // place.
    EXPECT_EQ(read(dir.file("moved/sub/link")), std::string("\0\xFF\x01", 3));

    ASSERT_TRUE(fm()->createFileAtPath(dir.file("taken"), "keep"));
    // A refused move must leave both sides alone: the destination keeps its text and the source
    // stays where it was.
    EXPECT_FALSE(fm()->moveItemAtPath(dir.file("moved/a.txt"), dir.file("taken")));
    EXPECT_EQ(read(dir.file("taken")), "keep");
    EXPECT_EQ(read(dir.file("moved/a.txt")), "alpha");
    EXPECT_FALSE(fm()->moveItemAtPath(dir.file("moved"), dir.file("moved/sub/inside")));
    EXPECT_FALSE(fm()->moveItemAtPath(dir.file("missing"), dir.file("x")));
    EXPECT_TRUE(fm()->moveItemAtPath(dir.file("moved/a.txt"), dir.file("a.txt")));
    EXPECT_EQ(read(dir.file("a.txt")), "alpha");

    // Onto another file system the tree is copied and the original removed.
    struct stat here {}, shm {};
    // Ends the test early, without failing, when no second file system can be written to. With
    // equal device numbers a plain rename would do, and the copying path would not be tried.
    if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        return;
    const std::string away = "/dev/shm/" + fs::path(dir.path()).filename().string();
    // The destructor also runs when an ASSERT below returns early, so nothing stays behind outside
    // the scratch folder. The error_code form of remove_all does not report failures by throwing,
    // and a path already gone is no error to it.
    struct Cleanup {
        std::string path;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } cleanup{away};
    ASSERT_TRUE(fm()->moveItemAtPath(dir.file("moved"), away));
    EXPECT_FALSE(fm()->fileExistsAtPath(dir.file("moved")));
    EXPECT_EQ(read(away + "/sub/b.bin"), std::string("\0\xFF\x01", 3));
    EXPECT_TRUE(fs::is_symlink(away + "/sub/link"));
    ASSERT_TRUE(fm()->createFileAtPath(dir.file("back"), "x"));
    // The refusal must hold across file systems as well, where the move is a copy followed by a
    // removal.
    EXPECT_FALSE(fm()->moveItemAtPath(away, dir.file("back")));  // still refuses to replace
    EXPECT_TRUE(fm()->removeItemAtPath(away));
}

TEST(NSFileManager, RemovingItems) {
    ScratchDir dir;
    makeTree(dir.file("tree"));
    ASSERT_EQ(::symlink(dir.file("tree").c_str(), dir.file("treelink").c_str()), 0);
    ASSERT_EQ(::symlink("missing", dir.file("dangling").c_str()), 0);

    EXPECT_TRUE(fm()->removeItemAtPath(dir.file("treelink")));  // the link, not the folder
    EXPECT_TRUE(fm()->fileExistsAtPath(dir.file("tree/a.txt")));
    EXPECT_TRUE(fm()->removeItemAtPath(dir.file("dangling")));
    // is_symlink looks at the link itself. fileExistsAtPath would answer false for a dangling link
    // even if it were still there.
    EXPECT_FALSE(fs::is_symlink(dir.file("dangling")));
    EXPECT_TRUE(fm()->removeItemAtPath(dir.file("tree/a.txt")));
    EXPECT_FALSE(fm()->fileExistsAtPath(dir.file("tree/a.txt")));
    // The folder still holds sub with its file and link, so removal has to go down the tree.
    EXPECT_TRUE(fm()->removeItemAtPath(dir.file("tree")));
    EXPECT_FALSE(fm()->fileExistsAtPath(dir.file("tree")));
    // Removing something already gone is reported as a failure, not passed over.
    EXPECT_FALSE(fm()->removeItemAtPath(dir.file("tree")));
    EXPECT_FALSE(fm()->removeItemAtPath(""));
    bool ok = false;
    // Each item made in this test has been removed, so anything listed here would be a leftover.
    EXPECT_TRUE(fm()->contentsOfDirectoryAtPath(dir.path(), &ok).empty());
    EXPECT_TRUE(ok);
}
