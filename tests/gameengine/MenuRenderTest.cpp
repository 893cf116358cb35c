// The fixture menu drawn through the engine's start-up on each device profile
// (one process each): buttons with their captions, the sprite and the
// background where the file puts them. Writes menu-<profile>.png into the
// build folder for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MenuFixtures.h"
#include "RgbaImage.h"
#include "TestPaths.h"
#include "ProbeProcess.h"

namespace {

struct Shot {
    birdtools::RgbaImage image;
    float logicalW = 480, logicalH = 320;
    // The pixel at a logical point (y up).
    const uint8_t* at(float x, float y) const {
        const int px = static_cast<int>(x * image.width / logicalW);
        const int py = static_cast<int>((logicalH - y) * image.height / logicalH);
        return image.at(px, py);
    }
    bool is(float x, float y, int r, int g, int b) const {
        const uint8_t* p = at(x, y);
        return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
    }
    // Pixels of a logical rectangle whose green clearly beats red and blue.
    int greenish(float x0, float y0, float x1, float y1) const {
        int n = 0;
        for (float y = y0; y < y1; y += 0.5f)
            for (float x = x0; x < x1; x += 0.5f) {
                const uint8_t* p = at(x, y);
                if (p[1] > 120 && p[1] > p[0] + 40 && p[1] > p[2] + 40) ++n;
            }
        return n;
    }
};

class MenuRender : public testing::TestWithParam<const char*> {};

TEST_P(MenuRender, FixtureMenuShowsButtonsCaptionsAndSprites) {
    const std::string profile = GetParam();
    ScratchDir home, bundle;
    ASSERT_TRUE(menufixtures::writeBundle(bundle.path()));
    ASSERT_TRUE(menufixtures::writeHDBundle(bundle.path()));
    for (const char* name : {"gameEngineSpriteSheetDefault.plist", "gameEngineSpriteSheetDefault.png",
                             "gameEngineSpriteSheetDefault-hd.plist", "gameEngineSpriteSheetDefault-hd.png"})
        ASSERT_TRUE(menufixtures::copyResource(name, bundle.path()));
    const std::string out = std::string(BIRD_BINARY_DIR) + "/menu-" + profile + ".png";
    std::filesystem::remove(out);
    ProbeProcess probe({"--home", home.path(), "--resources", bundle.path(), "--scene", "ScTest", "--layer", "LrMain",
                        "--device", profile, "--headless", "--fixed-step", "--frames", "3", "--screenshot", out},
                       home.file("log.txt"), MENUS_PROBE);
    ASSERT_TRUE(probe.started());
    ASSERT_EQ(probe.wait(240), 0) << probe.log();

    Shot shot;
    std::string error;
    ASSERT_TRUE(birdtools::readPng(out, shot.image, &error)) << error;
    if (profile == "ipad") shot.logicalW = 512, shot.logicalH = 384;

    // Buttons: red btnFirst (70..130 x 85..115) beneath blue btnSecond (120..180),
    // which comes later in the file; the sprite turned upright at (420, 280).
    EXPECT_TRUE(shot.is(74, 100, 255, 0, 0));
    EXPECT_TRUE(shot.is(126, 88, 0, 0, 255));
    EXPECT_TRUE(shot.is(176, 112, 0, 0, 255));
    EXPECT_TRUE(shot.is(420, 305, 0, 0, 255));
    EXPECT_TRUE(shot.is(445, 280, 40, 60, 90));
    // Opacity 254 still draws; a missing opacity draws nothing over the background.
    EXPECT_TRUE(shot.is(275, 250, 255, 0, 0));
    EXPECT_TRUE(shot.is(300, 200, 40, 60, 90));
    EXPECT_TRUE(shot.is(20, 300, 40, 60, 90));
    // Green captions centred on their buttons ("A" on red, "B" on blue), none beside them.
    EXPECT_GT(shot.greenish(92, 90, 108, 110), 8) << "caption A";
    EXPECT_GT(shot.greenish(142, 90, 158, 110), 8) << "caption B";
    EXPECT_EQ(shot.greenish(20, 20, 60, 60), 0);
    EXPECT_EQ(shot.greenish(72, 90, 84, 110), 0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, MenuRender, testing::Values("iphone", "iphone-retina", "ipad"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
