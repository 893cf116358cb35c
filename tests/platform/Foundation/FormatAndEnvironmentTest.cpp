/*
 * Checks string formatting, log capture, replaceable clocks and resource lookup. Log captures and
 * manual clocks take effect when constructed and give way to what was there before when their
 * scope ends, so they have to be nested. The home folder has no such guard here and is put back by
 * hand. Two clock tests add a reader thread, whose loop ends only once the test sets a flag, and
 * then join it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/Ref.h"
#include "TestPaths.h"

namespace {
// Gives %@ a fixed description to print.
class Named : public NSObject {
    NS_CLASS(Named, NSObject)
    std::string description() const override { return "<Named>"; }
};
}  // namespace
NS_IMPLEMENT_CLASS(Named, NSObject)

TEST(NSFormat, PrintfSetAndObjects) {
    Ref<Named> n = Ref<Named>::adopt(new Named());
    // A typed null pointer, so that %@ receives an object argument; it prints as "(null)".
    Named* none = nullptr;
    struct Case {
        std::string got, want;
    } cases[] = {
        {NSFormat("%d|%5d|%-4d|%03d", 7, -42, 3, 5), "7|  -42|3   |005"},
        {NSFormat("%u %x %X %o", 4000000000u, 255, 255, 8), "4000000000 ff FF 10"},
        {NSFormat("%ld %lld %lu %zu", 1L, -2LL, 3UL, size_t(4)), "1 -2 3 4"},
        {NSFormat("%.1f %.2f %g %e", 59.94f, 0.5, 0.25, 1.0), "59.9 0.50 0.25 1.000000e+00"},
        {NSFormat("%s+%s", "c", std::string("cpp")), "c+cpp"},
        {NSFormat("%@ %@", n, none), "<Named> (null)"},
        {NSFormat("%@Clicked:", std::string("play")), "playClicked:"},
        {NSFormat("%c%c", 'o', 'k'), "ok"},
        {NSFormat("%%d %5.2s|", "abc"), "%d    ab|"},
        {NSFormat("%*d|%-*d|", 4, 1, 3, 2), "   1|2  |"},
        {NSFormat("%08X", 0xBEEFu), "0000BEEF"},
        {NSFormat("%i", 3.9), "3"},     // a mismatched argument is converted
        {NSFormat("%d %d", 1), "1 0"},  // a missing argument reads as 0
        {NSFormat("tail %"), "tail %"},
    };
    // The texts were all formatted while the array was built; this loop only compares them. In
    // "%5.2s", the precision cuts "abc" to "ab" before the width pads it to five characters.
    for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(NSLog, CaptureCollectsLinesAndRestores) {
    {
        NSLogCapture cap;
        NSLog("scene2d: %s %d", "hello", 3);
        EXPECT_EQ(cap.lines(), (std::vector<std::string>{"scene2d: hello 3"}));
        {
            // The innermost capture takes the lines while it lives, so the outer one must not see
            // "inner". Once it is gone, the outer one collects again.
            NSLogCapture inner;
            NSLog("inner");
            EXPECT_TRUE(inner.contains("inner"));
        }
        NSLog("outer again");
        EXPECT_TRUE(cap.contains("outer again"));
        EXPECT_FALSE(cap.contains("inner"));
    }
}

TEST(NSClock, ManualClockReplacesAndRestores) {
    double real = NSClock::now();
    {
        // A quarter second is exact in binary, so splitting the time gives precisely 100 seconds
        // and 250000 microseconds.
        NSManualClock clock(100.25);
        EXPECT_EQ(NSClock::now(), 100.25);
        long s, us;
        NSClock::timeOfDay(&s, &us);
        EXPECT_EQ(s, 100);
        EXPECT_EQ(us, 250000);
        clock.advance(-50);  // clocks may go back
        EXPECT_EQ(NSClock::now(), 50.25);
    }
    // The real clock is back once the scope ends. Equality is allowed because two close readings
    // can be the same.
    EXPECT_GE(NSClock::now(), real);
}

// Run loops on other threads read the manual clocks while the test moves
// them (ThreadSanitizer checks this one).
TEST(NSClock, ManualClocksMoveWhileOtherThreadsReadThem) {
    NSManualClock wall(10);
    NSManualMonotonicClock monotonic(20);
    std::atomic<bool> done{false};
    // Plain doubles are enough: only the reader writes them, and the test reads them after join,
    // which orders the accesses.
    double lastWall = 0, lastMonotonic = 0;
    std::thread reader([&] {
        while (!done.load()) {
            lastWall = NSClock::now();
            lastMonotonic = NSClock::monotonic();
        }
    });
    for (int i = 0; i < 1000; ++i) {
        wall.advance(1);
        // Reading and then setting is not one atomic step; no update is lost because only this
        // thread moves the clock.
        monotonic.set(monotonic.now() + 1);
    }
    done = true;
    reader.join();
    // Only upper bounds hold: the reader may stop at an earlier value, or never get a turn and
    // leave 0. The final values are 10 + 1000 and 20 + 1000.
    EXPECT_LE(lastWall, 1010);
    EXPECT_LE(lastMonotonic, 1020);
    EXPECT_EQ(NSClock::now(), 1010);
    EXPECT_EQ(NSClock::monotonic(), 1020);
}

// A test's clocks go while request threads still read them: a reader that
// took the source just before a clock went must not read freed memory
// (AddressSanitizer and ThreadSanitizer check this one).
TEST(NSClock, ManualClocksGoWhileOtherThreadsReadThem) {
    std::atomic<bool> done{false};
    // Counts finished rounds of both clock reads, which lets the main thread wait for the reader
    // to make progress.
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            NSClock::now();
            NSClock::monotonic();
            reads.fetch_add(1);
        }
    });
    for (int i = 0; i < 3000; ++i) {
        NSManualClock wall(10 + i);
        NSManualMonotonicClock monotonic(20 + i);
        // Each clock lives until the reader has read at least once more.
        const long seen = reads.load();
        while (reads.load() == seen) std::this_thread::yield();
    }
    // Set only after the loop, since each pass waits for the reader and would spin forever if it
    // had already stopped.
    done = true;
    reader.join();
    // Every pass waits for at least one more round, so 3000 passes guarantee 3000 reads.
    EXPECT_GE(reads.load(), 3000);
}

TEST(NSBundle, ResourceLookupAndHomeFolders) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.file("res/fonts"));
    // Asserted, because the lookups below mean nothing if the files were not written.
    ASSERT_TRUE(NSWriteFile(dir.file("res/fps_images.png"), "x", 1));
    ASSERT_TRUE(NSWriteFile(dir.file("res/fonts/a.fnt"), "x", 1));
    NSBundle* b = NSBundle::bundleWithPath(dir.file("res"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pathForResource("fps_images", "png"), dir.file("res/fps_images.png"));
    // With an empty extension, the name is taken as the complete file name.
    EXPECT_EQ(b->pathForResource("fps_images.png", ""), dir.file("res/fps_images.png"));
    EXPECT_EQ(b->pathForResource("a", "fnt", "fonts"), dir.file("res/fonts/a.fnt"));
    // Subfolders are not searched unless named, so a.fnt is found only with "fonts" given.
    EXPECT_EQ(b->pathForResource("a", "fnt"), "");
    EXPECT_EQ(b->pathForResource("fonts", ""), "");  // a folder is not a resource file
    EXPECT_EQ(NSBundle::bundleWithPath(dir.file("missing")), nullptr);

    // Saved because the setting outlives this test. The checks in between use EXPECT, so a failing
    // one still reaches the restore.
    std::string before = NSHomeDirectory();
    NSSetHomeDirectory(dir.file("home"));
    EXPECT_EQ(NSDocumentsDirectory(), dir.file("home/Documents"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("home/Library")) ||
                std::filesystem::is_directory(NSLibraryDirectory()));
    NSSetHomeDirectory(before);
}
