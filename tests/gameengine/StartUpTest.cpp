// The start-up, the lifecycle and the crash mark, run as the probe process.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixtures.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "GameEngineStorage.h"
#include "ProbeProcess.h"
#include "TestPaths.h"

namespace {

// Runs a separate probe process against a scratch home and bundle, then judges it by its exit
// code, its log and the files it leaves. Probes started within one test share the same home, so
// what one run leaves behind, such as running.dat or gamedata.plist, is what the next run finds.
class StartUpTest : public testing::Test {
protected:
    void SetUp() override {
        // Taken before the assertion below, because TearDown runs even when SetUp fails and would
        // otherwise set an empty home.
        previousHome = NSHomeDirectory();
        ASSERT_TRUE(enginefixtures::writeDefaultSheet(bundle.path()));
    }
    void TearDown() override { NSSetHomeDirectory(previousHome); }

    // The common options come first and the test's own follow. No frame count is included, so a
    // test that passes none has to end its probe with a signal.
    std::vector<std::string> args(std::vector<std::string> more) const {
        std::vector<std::string> all = {"--home", home.path(), "--resources", bundle.path(), "--headless"};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    std::string documents(const std::string& name) const { return home.path() + "/Documents/" + name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(documents(name)); }
    // The store as the next start would read it.
    GameEngineStorage* savedStore() const {
        // Moves the home of the test process itself, not of the probe, so that the bare file name
        // is looked up where the probe saved. TearDown puts the old home back.
        NSSetHomeDirectory(home.path());
        return NSMakeAutoreleased<GameEngineStorage>([](GameEngineStorage* s) { return s->initWithFile("gamedata.plist"); });
    }

    ScratchDir home, bundle, logs;
    std::string previousHome;
};

// Keeps the log's order and strips the prefix, so "GameEngineBase: created GameEngine" yields
// "GameEngine". An empty result means that no line began with the prefix, which the tests use to
// show that something did not happen.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

TEST_F(StartUpTest, LaunchCreatesTheSingletonsInOrderOnceAndQuitsCleanly) {
    // The frame limit lets the probe quit by itself, so wait() needs no signal before it.
    ProbeProcess probe(args({"--fixed-step", "--frames", "3"}), logs.file("log"));
    ASSERT_EQ(probe.wait(), 0) << probe.log();
    const std::vector<std::string> lines = probe.logLines();
    // The whole list is compared, so a missing, extra, repeated or reordered creation fails. A new
    // singleton at start-up has to be entered here at its place.
    EXPECT_EQ(linesStartingWith(lines, "GameEngineBase: created "),
              (std::vector<std::string>{"GameEngineCrashHandler", "GameEngine", "GameEngineCamera", "GameEngineRandom",
                                        "GameEngineStorage", "GameEngineStatistics", "GameEngineDevice", "GameEngineMath",
                                        "GameEngineMisc", "GameEngineGL", "GameEnginePhysic", "GameEngineAudio",
                                        "GameEngineVuzovedev", "GameEngineInAppPurchase", "GameEngineAnalytics", "GameEngineMenuLayer",
                                        "GameEngineController", "GameEngineSpriteSheet gameEngineSpriteSheetDefault", "GameEnginePhysicWorld",
                                        "GameEngineAnimationProvider", "GameEngineParticleManager", "GameEngineAds",
                                        "GameEngineNewsFeed", "GameEngineNewsService"}))
        << probe.log();
    // The second call made nothing.
    auto second = std::find(lines.begin(), lines.end(), "probe: second Instance is the same object: yes");
    // Must be fatal: with no marker line the range below would be empty and its check would pass
    // without testing anything.
    ASSERT_NE(second, lines.end()) << probe.log();
    EXPECT_TRUE(linesStartingWith(std::vector<std::string>(second, lines.end()), "GameEngineBase: created ").empty());
    EXPECT_TRUE(linesStartingWith(lines, "GameEngineSpriteSheet:").empty()) << "the default sheet loads";
    // The news feed's first download asked the reachability manager.
    EXPECT_FALSE(linesStartingWith(lines, "GameEngineReachabilityManager: InternetConnection\t").empty())
        << probe.log();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "probe: physics world with gravity (0, 0), 2 steps per tick"),
              lines.end());

    // First start, then a clean quit: the mark was made and is gone, the storage saved.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GameEngineCrashHandler: Clean start"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GameEngineCrashHandler: Mark as clean shutdown"), lines.end());
    EXPECT_FALSE(exists("running.dat"));
    EXPECT_TRUE(exists("gamedata.plist"));
}

TEST_F(StartUpTest, IPadContentScaleIsSetBeforeTheViewJoinsTheWindow) {
    // The retina iPhone expects 1.0 like the plain one: the value follows the device being an
    // iPad, not the density of its screen.
    const std::pair<const char*, const char*> cases[] = {{"ipad", "2.0"}, {"iphone", "1.0"}, {"iphone-retina", "1.0"}};
    for (const auto& [device, scale] : cases) {
        SCOPED_TRACE(device);
        ProbeProcess probe(args({"--device", device, "--fixed-step", "--frames", "1"}), logs.file(device));
        ASSERT_EQ(probe.wait(), 0) << probe.log();
        // Comparing with a list of one also requires that the view joins the window exactly once.
        const std::vector<std::string> joins = linesStartingWith(probe.logLines(), "probe: view joins the window at ");
        EXPECT_EQ(joins, (std::vector<std::string>{std::string("iPad content scale ") + scale}));
    }
}

// Ending the application with a signal passes through resign-active (save),
// the background (clean mark) and terminate, in that order.
TEST_F(StartUpTest, SignalsSaveWhatWasSetAndRemoveTheCrashMark) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // Both rounds use the same home, so the store of the first is deleted; existed() below
        // then proves that this run wrote the file.
        std::filesystem::remove(documents("gamedata.plist"));
        // Differs by signal, for example 40 + 15 = 55 for SIGTERM and 40 + 2 = 42 for SIGINT, so a
        // value from the other round cannot pass.
        const std::string value = std::to_string(40 + sig);
        ProbeProcess probe(args({"--set", "score=" + value}), logs.file("log" + std::to_string(sig)));
        // Waits for the probe's own word that it is running; a signal sent earlier could arrive in
        // the middle of the start-up.
        ASSERT_TRUE(probe.waitForLine("running")) << probe.log();
        EXPECT_TRUE(exists("running.dat"));
        probe.signal(sig);
        // Exit code 0 shows that the signal was turned into an ordinary quit instead of killing
        // the process.
        ASSERT_EQ(probe.wait(), 0) << probe.log();
        EXPECT_FALSE(exists("running.dat"));
        GameEngineStorage* saved = savedStore();
        EXPECT_TRUE(saved->existed());
        EXPECT_EQ(saved->getIntValueForKey("score"), 40 + sig);
    }
}

TEST_F(StartUpTest, AStartAfterAKilledRunIsACrashStart) {
    {
        ProbeProcess probe(args({}), logs.file("killed"));
        ASSERT_TRUE(probe.waitForLine("running")) << probe.log();
        probe.signal(SIGKILL);
        // SIGKILL cannot be caught, so none of the shutdown steps run and the mark stays. The code
        // follows the shell's convention: 128 + 9 = 137.
        EXPECT_EQ(probe.wait(), 128 + SIGKILL);
        EXPECT_NE(probe.log().find("GameEngineCrashHandler: Clean start"), std::string::npos);
    }
    EXPECT_TRUE(exists("running.dat"));
    ProbeProcess next(args({"--fixed-step", "--frames", "2"}), logs.file("next"));
    ASSERT_EQ(next.wait(), 0) << next.log();
    EXPECT_NE(next.log().find("GameEngineCrashHandler: Crash start"), std::string::npos) << next.log();
    // The run after the crash quits normally, so it clears the mark that the killed run left.
    EXPECT_FALSE(exists("running.dat"));
}

// A save is atomic: killed at any moment after a save, the file is whole.
TEST_F(StartUpTest, AProcessKilledRightAfterSaveLeavesACompleteFile) {
    // The probe goes on saving after its first "saved" line, so different delays let the kill land
    // at different points of a later save.
    for (int delayMs : {0, 3, 17}) {
        SCOPED_TRACE(delayMs);
        ProbeProcess probe({"--home", home.path(), "--save-forever"}, logs.file("save"));
        // At least one save must be finished before the kill, or there might be no file to check.
        ASSERT_TRUE(probe.waitForLine("saved")) << probe.log();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        probe.signal(SIGKILL);
        EXPECT_EQ(probe.wait(), 128 + SIGKILL);

        GameEngineStorage* saved = savedStore();
        ASSERT_TRUE(saved->existed());
        EXPECT_FALSE(exists("gamedata.plist.corrupt"));
        EXPECT_EQ(saved->getIntValueForKey("int1999"), 1999);
        EXPECT_TRUE(saved->getBoolValueForKey("flag"));
        EXPECT_EQ(saved->getFloatValueForKey("ratio"), 0.25f);
        // Unlike 0.25, 0.1 has no exact binary form, so this equality holds only if the value is
        // stored with full double precision; a trip through float would change it.
        EXPECT_EQ(saved->getDoubleValueForKey("precise"), 0.1);
        ASSERT_NE(saved->getStringValueForKey("name"), nullptr);
        EXPECT_EQ(saved->getStringValueForKey("name")->string(), "Player");
        ASSERT_NE(saved->getDateValueForKey("when"), nullptr);
        EXPECT_EQ(saved->getDateValueForKey("when")->timeIntervalSince1970(), 1000000000);
    }
}

}  // namespace
