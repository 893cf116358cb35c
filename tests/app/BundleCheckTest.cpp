// The bundle checked against its manifest at start: every missing or damaged
// file in one message, and no start without the files of the first screen.
// Each case damages a copy of the project's bundle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestPaths.h"

namespace fs = std::filesystem;

namespace {
bool bundleCheckContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each search resumes one character past the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa".
int bundleCheckOccurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Remove is expected to be reported as "missing", the other two as "damaged". Garbage keeps the
// length, so a check that compared sizes alone would let it through.
enum class Damage { Remove, CutShort, Garbage };

// Changes the file in place, so the path has to lie in a scratch copy and not in the project's own
// bundle.
void damage(const std::string& path, Damage how) {
    if (how == Damage::Remove) {
        fs::remove(path);
        return;
    }
    // Taken before the garbage branch opens the file, because opening with trunc empties it and
    // the length would then read as 0.
    const auto size = fs::file_size(path);
    if (how == Damage::CutShort) {
        // Integer division: a file of 1001 bytes keeps its first 500.
        fs::resize_file(path, size / 2);
    } else {  // the same size, other bytes
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size, 'x');
    }
}
}  // namespace

TEST(BundleCheck, MissingAndDamagedFilesAreNamedAndTheFirstScreensEndTheStart) {
    const std::string bundle = std::string(BIRD_SOURCE_DIR) + "/resources";
    ASSERT_TRUE(fs::exists(bundle + "/bundle.manifest")) << "scripts/make-bundle writes it";
    // `status` 1 stands for a bundle that lacks something the first screen needs, 0 for one the
    // game reports but still starts with. `messages` are parts of standard error; the last case
    // also fixes the order, missing files before damaged ones.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, Damage>> files;
        int status;
        std::vector<const char*> messages;
    } cases[] = {
        {"whole", {}, 0, {}},
        {"the menus missing", {{"menu.menudata", Damage::Remove}}, 1, {"missing menu.menudata"}},
        {"the sprite sheet cut short",
         {{"gameEngineSpriteSheetDefault.png", Damage::CutShort}},
         1,
         {"damaged gameEngineSpriteSheetDefault.png"}},
        {"the menu font garbage", {{"menuFont-hd.fnt", Damage::Garbage}}, 1, {"damaged menuFont-hd.fnt"}},
        {"a sound, a particle file and a TrueType font",
         {{"click.wav", Damage::Remove}, {"particleFeder.plist", Damage::Garbage}, {"Marker Felt.ttf", Damage::CutShort}},
         0,
         {"missing click.wav; damaged Marker Felt.ttf, particleFeder.plist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and copy for each case, so the damage of one does not carry over into the
        // next.
        ScratchDir scratch;
        const std::string copy = scratch.file("bundle");
        fs::copy(bundle, copy, fs::copy_options::recursive);
        for (const auto& [name, how] : c.files) damage(copy + "/" + name, how);
        ChildProcess game({BIRDGAME_PATH, "--headless", "--fixed-step", "--frames", "2", "--home", scratch.file("home"),
                           "--resources", copy});
        ASSERT_TRUE(game.wait());
        EXPECT_EQ(game.status(), c.status) << game.err();
        const std::string err = game.err();
        // Three bad files must still give one report, so the count is compared with 1 and not with
        // the number of files.
        EXPECT_EQ(bundleCheckOccurrences(err, "is not whole"), c.files.empty() ? 0 : 1) << err;
        for (const char* message : c.messages) EXPECT_TRUE(bundleCheckContains(err, message)) << message << " in\n" << err;
        if (c.status == 1) {
            EXPECT_TRUE(bundleCheckContains(err, "the first screen cannot be shown without them")) << err;
            // This line on standard error marks a game that got under way; status 1 alone would
            // not show that it stopped before that.
            EXPECT_FALSE(bundleCheckContains(err, "GameEngineBase: created")) << "the game started";
        }
    }
}

// A bundle put together by hand has no manifest: nothing is checked.
TEST(BundleCheck, ABundleWithoutAManifestIsNotChecked) {
    ScratchDir scratch;
    const std::string copy = scratch.file("bundle");
    fs::copy(std::string(BIRD_SOURCE_DIR) + "/resources", copy, fs::copy_options::recursive);
    fs::remove(copy + "/bundle.manifest");
    // The case above shows that a missing click.wav is reported when there is a manifest, so
    // silence here comes from the manifest's absence.
    fs::remove(copy + "/click.wav");
    ChildProcess game({BIRDGAME_PATH, "--headless", "--fixed-step", "--frames", "2", "--home", scratch.file("home"),
                       "--resources", copy});
    ASSERT_TRUE(game.wait());
    EXPECT_EQ(game.status(), 0) << game.err();
    EXPECT_FALSE(bundleCheckContains(game.err(), "is not whole")) << game.err();
}
