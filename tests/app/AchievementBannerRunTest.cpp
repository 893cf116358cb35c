// The game itself, headless: the first run's start unlocks "First flight" and
// the client's banner slides in from the top edge over the running game. A
// player who has not approved the network records nothing and sees nothing:
// the same run without a banner is the picture the others are compared with.
// With BIRD_WRITE_REVIEW set the frames are written to tests/app/review/.
#include <gtest/gtest.h>
#include <png.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RefusingPort.h"
#include "ScratchGameBundle.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// "Play", "Fly!", the tutorial's three taps, then the tap that starts the run
// (frame 240) and level flight after it.
std::string intoTheRun() {
    // "No Thanks" on the approval screen a fresh home's first start shows
    // (on an approved home the menu ignores it: its buttons have not arrived).
    std::string s =
        "36 b 1 240 101\n38 e 1 240 101\n"
        "80 b 1 240 186\n82 e 1 240 186\n"
        "110 b 1 396 34\n112 e 1 396 34\n"
        "170 b 1 240 160\n172 e 1 240 160\n"
        "190 b 1 240 160\n192 e 1 240 160\n"
        "210 b 1 240 160\n212 e 1 240 160\n";
    for (int f = 240; f < 400; f += 20)
        s += std::to_string(f) + " b 2 400 160\n" + std::to_string(f + 9) + " e 2 400 160\n";
    return s;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool read(const std::string& path) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
        image.format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        return true;
    }
    // Whether the pixel differs visibly from the other picture's.
    bool differs(const Picture& o, int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int(rgba[i + c]) - int(o.rgba[i + c]));
        return d > 24;
    }
    double differingShareOfRow(const Picture& o, int y) const {
        int n = 0;
        for (int x = 0; x < width; ++x) n += differs(o, x, y);
        return double(n) / width;
    }
};

// The last row, from the top, of which most pixels differ: the banner's lower edge.
int bannerBottom(const Picture& withBanner, const Picture& without) {
    int bottom = -1;
    for (int y = 0; y < withBanner.height / 2; ++y)
        if (withBanner.differingShareOfRow(without, y) > 0.5) bottom = y;
    return bottom;
}

// One number a query of the offline store answers, -1 when it cannot.
long long storedCount(const std::string& path, const char* sql) {
    long long n = -1;
    sqlite3* db = nullptr;
    if (fs::exists(path) && sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

// The achievements the offline store holds as "id percent" lines.
std::vector<std::string> storedAchievements(const std::string& path) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (!fs::exists(path) || sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT achievement_definition_id, percent_complete FROM unlocked_achievements", -1, &s,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + " " +
                           std::to_string(static_cast<int>(sqlite3_column_double(s, 1))));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

class AchievementBannerOverTheRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(down_.port(), 0);
        // The game's own bundle, its server pointed at a port that refuses.
        bundle_.pointClientAt(down_.url());
        std::ofstream(scratch_.file("run.touches")) << intoTheRun();
    }

    // A headless game writing its frame `frames` to `name`.png, on a home of its own.
    std::unique_ptr<ChildProcess> start(const std::string& name, int frames, bool approved) {
        const std::string home = scratch_.file(name);
        fs::create_directories(home + "/Library/Preferences");
        if (approved) ScratchGameBundle::approveNetworkIn(home);
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{BIRDGAME_PATH, "--headless", "--home", home, "--fixed-step", "--seed", "4242",
                                     "--frames", std::to_string(frames), "--touches", scratch_.file("run.touches"),
                                     "--screenshot", picture(name)},
            ChildOptions{.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", bundle_.environment()}});
    }
    std::string picture(const std::string& name) const { return scratch_.file(name + ".png"); }
    std::string store(const std::string& name) const { return scratch_.file(name) + "/Documents/rivor_offline"; }

    static void keepForReview(const std::string& from, const std::string& name) {
        if (!std::getenv("BIRD_WRITE_REVIEW")) return;
        const fs::path dir = fs::path(BIRD_SOURCE_DIR) / "tests/app/review";
        fs::create_directories(dir);
        fs::copy_file(from, dir / name, fs::copy_options::overwrite_existing);
    }

    ScratchDir scratch_;
    ScratchGameBundle bundle_{scratch_};
    RefusingPort down_;
};

TEST_F(AchievementBannerOverTheRun, TheFirstRunsUnlockShowsItsBannerOverTheGame) {
    // The run starts at frame 240; the banner is configured a turn later and
    // slides in over 0.25 s, then stays 4 s. The fixed step does not drive the
    // views' animations and timers (they follow the machine's clock), so the
    // frame is chosen for any plausible speed: 35 frames after the start the
    // banner is in (or all but in) and not yet leaving. Its slide itself is
    // pictured on the manual clock with the other banners.
    constexpr int kShown = 275;
    auto plain = start("unapproved", kShown, false);
    auto shown = start("shown", kShown, true);
    for (auto* game : {plain.get(), shown.get()}) {
        ASSERT_TRUE(game->wait(300)) << "still runs";
        ASSERT_EQ(game->status(), 0) << game->err();
        EXPECT_NE(game->err().find("LrGame: run 1 started at frame"), std::string::npos) << game->err();
    }

    // The bundle's offline config gave the store the game's 16 definitions,
    // which name the banner's achievement.
    EXPECT_EQ(storedCount(store("shown"), "SELECT COUNT(*) FROM achievement_definitions"), 16);
    EXPECT_EQ(storedCount(store("shown"),
                          "SELECT COUNT(*) FROM achievement_definitions WHERE id = '974032' AND title = 'First flight'"),
              1);
    // The approved player's unlock is recorded (under no user yet); the
    // other player's is not.
    EXPECT_EQ(storedAchievements(store("shown")), std::vector<std::string>{"974032 100"});
    EXPECT_TRUE(storedAchievements(store("unapproved")).empty());

    Picture without, full;
    ASSERT_TRUE(without.read(picture("unapproved")));
    ASSERT_TRUE(full.read(picture("shown")));
    ASSERT_EQ(full.width, 480) << "the landscape phone";
    ASSERT_EQ(full.height, 320);
    ASSERT_EQ(without.width, full.width);
    ASSERT_EQ(without.height, full.height);

    // A band along the top edge covers the game; nothing below it changes.
    const int bottom = bannerBottom(full, without);
    EXPECT_GE(bottom, 30) << "the banner's lower edge";
    EXPECT_LE(bottom, 70);
    for (int y = 5; y < bottom - 5; ++y)
        EXPECT_GT(full.differingShareOfRow(without, y), 0.5) << "row " << y << " of the banner";
    double below = 0;
    for (int y = bottom + 4; y < full.height; ++y) below += full.differingShareOfRow(without, y);
    EXPECT_LT(below / (full.height - bottom - 4), 0.01) << "the run under the banner is the same run";

    keepForReview(picture("shown"), "achievement-banner-over-run.png");
}

}  // namespace
