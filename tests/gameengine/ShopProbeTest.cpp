// The shop screen through the engine's start-up over the project's bundle,
// one process per start: drawn headless, and bought from with scripted
// touches across restarts. Writes shop-iphone.png into the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ProbeProcess.h"
#include "RgbaImage.h"
#include "TestPaths.h"

namespace {

// Starts the shop program through ProbeProcess and judges it by its printed lines, its log, its
// exit status and the files it leaves. startArgs() gives the runs their common arguments. One test
// reads the screenshot back and counts pixels where the shop's parts should be; the other runs
// three processes one after another on the same home, so that only the files there carry a
// purchase from one start to the next.
const std::string kResources = std::string(BIRD_SOURCE_DIR) + "/resources";

std::vector<std::string> startArgs(const ScratchDir& home, std::vector<std::string> more) {
    std::vector<std::string> all = {"--home", home.path(), "--resources", kResources, "--headless", "--fixed-step"};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ShopProbe, TheShopDrawsItsRowsOverTheRunningScene) {
    ScratchDir home;
    const std::string out = std::string(BIRD_BINARY_DIR) + "/shop-iphone.png";
    // An image left by an earlier run would otherwise be read as this run's result if the program
    // failed to write one.
    std::filesystem::remove(out);
    ProbeProcess probe(startArgs(home, {"--device", "iphone", "--frames", "12", "--screenshot", out}),
                       home.file("log.txt"), SHOP_PROBE);
    ASSERT_TRUE(probe.started());
    // The expected line comes first, with the longer limit, as waitForLine() is what reads the
    // child's output; wait() only polls for the exit.
    ASSERT_TRUE(probe.waitForLine("seeds 0", 240)) << probe.log();
    ASSERT_EQ(probe.wait(60), 0) << probe.log();
    EXPECT_FALSE(contains(probe.log(), "cannot connect")) << probe.log();

    birdtools::RgbaImage shot;
    std::string error;
    ASSERT_TRUE(birdtools::readPng(out, shot, &error)) << error;
    ASSERT_EQ(shot.width, 480);
    // Pixels of a logical rectangle (y up) that differ from the corner's colour.
    const uint8_t* corner = shot.at(2, 160);
    auto drawn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Image rows count from the top, so logical y 0 is row 319 and y 319 is row 0.
                const uint8_t* p = shot.at(x, 319 - y);
                // The comparison adds 0 or 1. Differences of 20 in each channel make 60 and do not
                // count; one step more does.
                n += std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) + std::abs(p[2] - corner[2]) > 60;
            }
        return n;
    };
    // The area is 80 x 100 = 8000 pixels, so an eighth of it has to differ from the background.
    EXPECT_GT(drawn(80, 180, 160, 280), 1000) << "the first row's picture at (120, 230)";
    EXPECT_GT(drawn(80, 40, 160, 140), 1000) << "the second row's picture at (120, 90)";
    EXPECT_GT(drawn(225, 260, 400, 290), 100) << "the first row's title";
    EXPECT_GT(drawn(225, 178, 400, 195), 40) << "the first row's status line";
    EXPECT_GT(drawn(390, 170, 450, 200), 300) << "the first row's buy button";
    EXPECT_GT(drawn(430, 0, 480, 20), 100) << "the back button";
}

// The drag from y 20 to y 300 lifts the fourth row from -190 to 90. A buy button sits 44 points
// below its row's position, which puts this one at 46, where the second touch lands.
TEST(ShopProbe, ASeedPackPendingAtQuitIsGrantedAtTheNextStartAndOnlyThen) {
    ScratchDir home;
    // Scroll the seed pack's row (the fourth, at y -190) up by 280 points, hold
    // still so that no flick follows, then tap its buy button at (420, 46).
    std::ofstream(home.file("touches.txt")) << "5 began 1 200 20\n6 moved 1 200 100\n7 moved 1 200 180\n"
                                               "8 moved 1 200 260\n9 moved 1 200 300\n10 moved 1 200 300\n"
                                               "12 ended 1 200 300\n20 began 2 420 46\n21 ended 2 420 46\n";
    {
        // The scripted outcome leaves the payment unsettled, so the process ends with nothing
        // granted; 40 frames leave room for the last touch, at 21.
        ProbeProcess first(startArgs(home, {"--outcome", "SeedPack5=purchasing", "--touches", home.file("touches.txt"),
                                            "--frames", "40"}),
                           home.file("log1.txt"), SHOP_PROBE);
        ASSERT_TRUE(first.waitForLine("seeds 0", 240)) << first.log();
        ASSERT_EQ(first.wait(60), 0) << first.log();
        EXPECT_FALSE(contains(first.log(), "probe: granted")) << first.log();
    }
    std::ifstream pending(home.path() + "/Library/StoreKit/transactions.plist");
    const std::string kept((std::istreambuf_iterator<char>(pending)), {});
    ASSERT_TRUE(contains(kept, "SeedPack5")) << "the payment under way is kept for the next start";

    // Start 2 settles the kept payment and grants 15 seeds; start 3 must print the same 15 from
    // storage with no grant in its log. The log file is truncated at each start, so a grant line
    // found in it belongs to that start.
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        ProbeProcess next(startArgs(home, {"--frames", "10"}), home.file("log.txt"), SHOP_PROBE);
        ASSERT_TRUE(next.waitForLine("seeds 15", 240)) << next.log();
        ASSERT_EQ(next.wait(60), 0) << next.log();
        EXPECT_EQ(contains(next.log(), "probe: granted SeedPack5, seeds now 15"), start == 2) << next.log();
    }
}
