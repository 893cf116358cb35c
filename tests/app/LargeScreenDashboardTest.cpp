// The dashboard over the running game on the large screen, as the player
// sees it: the game's own bundle (no server: the main menu's trophy opens the
// offline dashboard at once), the same start twice, with and without the
// trophy's tap, and the last frames compared. Round the 640 x 480 frame the
// game is dimmed, and a shadow darkens the band along the frame's edges.
// With BIRD_WRITE_REVIEW set the picture goes to
// tests/app/review/large-dashboard-over-game.png.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ImageFixtures.h"
#include "TestPaths.h"

namespace {

struct LargeScreenFrame {
    unsigned w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // The mean of r + g + b over [x0, x1) x [y0, y1), y down.
    double level(int x0, int y0, int x1, int y1) const {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4];
                sum += p[0] + p[1] + p[2];
                ++n;
            }
        return n ? sum / n : 0;
    }
};

// The main menu at frame 300 of a first start on the large screen, the
// trophy tapped at frame 120 when asked.
struct LargeScreenRun {
    LargeScreenRun(bool trophy, std::string review) : review_(std::move(review)) {
        std::ofstream(scratch_.file("touches")) << (trophy ? "120 b 1 120 173\n122 e 1 120 173\n" : "");
        game_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{BIRDGAME_PATH, "--headless", "--fixed-step", "--seed", "4242", "--device", "ipad",
                                     "--home", scratch_.file("home"), "--touches", scratch_.file("touches"), "--frames",
                                     "300", "--screenshot", scratch_.file("last.png")},
            ChildOptions{.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"}});
    }
    LargeScreenFrame finish() {
        LargeScreenFrame f;
        EXPECT_TRUE(game_->wait(300)) << "still runs\n" << game_->err();
        EXPECT_EQ(game_->status(), 0) << game_->err();
        png_image image;
        f.rgba = fixtures::readPNGFileRGBA(scratch_.file("last.png"), image);
        f.w = image.width;
        f.h = image.height;
        if (!review_.empty() && std::getenv("BIRD_WRITE_REVIEW") && !f.rgba.empty()) {
            const std::filesystem::path dir = std::filesystem::path(BIRD_SOURCE_DIR) / "tests/app/review";
            std::filesystem::create_directories(dir);
            std::filesystem::copy_file(scratch_.file("last.png"), dir / review_,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return f;
    }

private:
    ScratchDir scratch_;
    std::string review_;
    std::unique_ptr<ChildProcess> game_;
};

}  // namespace

TEST(LargeScreenDashboard, DimsTheGameRoundItsFrameAndShadowsTheFramesEdges) {
    // Both starts at once: they share nothing but the bundle.
    LargeScreenRun withoutTap(false, ""), withTap(true, "large-dashboard-over-game.png");
    const LargeScreenFrame bare = withoutTap.finish();
    const LargeScreenFrame open = withTap.finish();
    ASSERT_FALSE(bare.rgba.empty());
    ASSERT_FALSE(open.rgba.empty());
    ASSERT_EQ(bare.w, 1024u);
    ASSERT_EQ(bare.h, 768u);
    ASSERT_EQ(open.w, 1024u);
    ASSERT_EQ(open.h, 768u);

    // The frame: 640 x 480 at (192, 133).
    constexpr int kLeft = 192, kTop = 133, kRight = kLeft + 640, kBottom = kTop + 480;
    // Open, the tab bar's middle tab is chosen (green): the dashboard shows.
    const uint8_t* tab = &open.rgba[(static_cast<size_t>(kBottom - 13) * open.w + 430) * 4];
    ASSERT_GT(tab[1], tab[0] + 20) << int(tab[0]) << "," << int(tab[1]) << "," << int(tab[2]);

    // The game well away from the frame, on each side of it: at most two
    // thirds as bright with the dashboard over it.
    struct Box {
        int x0, y0, x1, y1;
    };
    struct Area {
        const char* name;
        Box box;
    };
    for (const Area& area : {Area{"left", {20, 200, 150, 560}}, Area{"right", {874, 200, 1004, 560}},
                             Area{"above", {300, 10, 724, 100}}, Area{"below", {300, 650, 724, 750}}}) {
        SCOPED_TRACE(area.name);
        const Box& a = area.box;
        const double without = bare.level(a.x0, a.y0, a.x1, a.y1), with = open.level(a.x0, a.y0, a.x1, a.y1);
        EXPECT_GT(without, 30.0);
        EXPECT_LT(with, without * 2 / 3) << "without " << without << ", with " << with;
    }

    // The shadow: against each edge, outside the frame, the dimmed game is
    // darker than a little further out, compared as a share of what the game
    // there shows bare.
    struct Band {
        const char* name;
        Box near, far;
    };
    for (const Band& b : {Band{"left", {kLeft - 4, 200, kLeft - 1, 560}, {kLeft - 40, 200, kLeft - 37, 560}},
                          Band{"right", {kRight + 1, 200, kRight + 4, 560}, {kRight + 37, 200, kRight + 40, 560}},
                          Band{"top", {300, kTop - 4, 724, kTop - 1}, {300, kTop - 40, 724, kTop - 37}},
                          Band{"bottom", {300, kBottom + 1, 724, kBottom + 4}, {300, kBottom + 37, 724, kBottom + 40}}}) {
        SCOPED_TRACE(b.name);
        auto share = [&](const Box& a) {
            const double without = bare.level(a.x0, a.y0, a.x1, a.y1);
            return without > 0 ? open.level(a.x0, a.y0, a.x1, a.y1) / without : 1.0;
        };
        const double nearShare = share(b.near), farShare = share(b.far);
        EXPECT_LT(nearShare, farShare * 0.8) << "near " << nearShare << ", further out " << farShare;
    }
}
