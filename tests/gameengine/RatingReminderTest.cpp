// The statistics and the rating reminder on a manual clock, over a scratch
// bundle (Info.plist, Deployment.plist) and the storage of a scratch home.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSPathUtilities.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "TestPaths.h"
#include "UIKit/UIApplication.h"

namespace {

// Runs GameEngineStatistics through repeated starts of the application and checks when the rating
// alert may show and what each answer leaves behind. start() builds a statistics object over the
// stored values, due() asks for the alert and checks its texts, and answer() presses one of its
// buttons. The stored values are then read back from gamedata.plist through a separate storage
// object. Between these calls the tests move the clock forward by hand, so limits of a whole day
// can be hit to the second.
constexpr double kDay = 86400;

class RatingReminderTest : public testing::Test {
protected:
    void SetUp() override {
        // Both paths are read before they are replaced, because TearDown puts them back.
        previousHome = NSHomeDirectory();
        previousBundle = NSBundle::mainBundle()->bundlePath();
        NSSetHomeDirectory(home.path());
        NSBundle::setMainBundlePath(bundle.path());
        writeVersion("1.0");
        // The temporary stream is destroyed at the end of this statement, so the file is closed
        // and complete before anything reads it. The template holds its ampersand as the XML
        // entity, which is why the opened address is expected with a plain one.
        std::ofstream(bundle.file("Deployment.plist"))
            << "<plist version=\"1.0\"><dict><key>StoreIdPhone</key><string>424242</string>"
               "<key>StoreIdPad</key><string>515151</string>"
               "<key>ReviewURLTemplate</key><string>https://store.example/review?id=APP_ID&amp;type=8</string>"
               "</dict></plist>";
        GameEngineStorage::reset();
        // The opener captures this, so it must be taken out again before the fixture dies. It
        // records the address and answers true without opening anything.
        previousOpener = UIApplication::setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // Index -1 matches none of the three buttons (0 to 2), so the clean-up gives no answer to
        // the question.
        for (UIAlertView* a : UIAlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(-1, false);
        UIApplication::setURLOpener(previousOpener);
        GameEngineStorage::reset();
        NSBundle::setMainBundlePath(previousBundle);
        NSSetHomeDirectory(previousHome);
    }
    void writeVersion(const std::string& version) {
        std::ofstream(bundle.file("Info.plist"))
            << "<plist version=\"1.0\"><dict><key>CFBundleVersion</key><string>" << version << "</string></dict></plist>";
    }
    // One start of the application: a new statistics object over the stored values.
    GameEngineStatistics* start() {
        auto* s = NSMakeAutoreleased<GameEngineStatistics>([](GameEngineStatistics* st) { return st->init(); });
        s->updateStatistics();
        return s;
    }
    // Shows the alert when due; answers whether it showed, with the expected texts.
    static bool due(GameEngineStatistics* s) {
        const bool shown = s->showRatingAlert();
        // The returned value must agree with the alert's real state, whichever way the question
        // went.
        EXPECT_EQ(shown, s->ratingAlert() != nullptr && s->ratingAlert()->isVisible());
        if (shown) {
            EXPECT_EQ(s->ratingAlert()->title(), "");
            EXPECT_EQ(s->ratingAlert()->message(),
                      "If you like this game please rate it to keep free updates coming. Thanks!");
            EXPECT_EQ(s->ratingAlert()->buttonTitles(),
                      (std::vector<std::string>{"No, thanks", "Rate Bird Game", "Remind me later"}));
        }
        return shown;
    }
    // Indexes follow the order of buttonTitles: 0 declines, 1 rates, 2 asks for a reminder. A
    // failed ASSERT leaves only this helper, not the calling test.
    static void answer(GameEngineStatistics* s, int button) {
        ASSERT_NE(s->ratingAlert(), nullptr);
        s->ratingAlert()->dismissWithClickedButtonIndex(button, true);
    }
    // The value as the next start reads it from disk.
    bool storedBool(const std::string& key) const {
        // A new object has to read the file, so a value that was changed in memory but not saved
        // would show up here as missing.
        auto* fresh = NSMakeAutoreleased<GameEngineStorage>(
            [](GameEngineStorage* st) { return st->initWithFile("gamedata.plist"); });
        return fresh->getBoolValueForKey(key);
    }
    double storedDouble(const std::string& key) const {
        auto* fresh = NSMakeAutoreleased<GameEngineStorage>(
            [](GameEngineStorage* st) { return st->initWithFile("gamedata.plist"); });
        return fresh->getDoubleValueForKey(key);
    }

    NSAutoreleasePool pool;
    NSManualClock clock{1.7e9};
    ScratchDir home, bundle;
    std::string previousHome, previousBundle;
    UIApplication::URLOpener previousOpener;
    std::vector<std::string> opened;
};

TEST_F(RatingReminderTest, FiveStartsOverADayBeforeTheFirstAsk) {
    GameEngineStatistics* s = nullptr;
    // The four starts cover only 4 x 600 = 2400 seconds, so both the age and the number of starts
    // are still too low.
    for (int i = 0; i < 4; ++i) {
        s = start();
        clock.advance(600);
        EXPECT_FALSE(due(s)) << "start " << i + 1;
    }
    EXPECT_EQ(s->getGameStartCount(false), 4);
    // The age is now 88800 seconds, over a day, which leaves the missing fifth start as the only
    // obstacle.
    clock.advance(kDay);
    EXPECT_FALSE(due(s)) << "a day, but only four starts";
    s = start();
    EXPECT_EQ(s->getGameStartCount(true), 5);
    EXPECT_TRUE(due(s));
}

TEST_F(RatingReminderTest, TheSpecialCounterSkipsStartsAndAgeButNotAReminder) {
    GameEngineStatistics* s = start();
    // 29 is one below the limit; the next increment makes it 30 without any time passing or a
    // second start.
    for (int i = 0; i < 29; ++i) s->incSpecialRatingCounter();
    EXPECT_FALSE(due(s));
    s->incSpecialRatingCounter();
    EXPECT_TRUE(due(s)) << "first run of a fresh version, counter at 30";

    answer(s, 2);  // Remind me later
    EXPECT_EQ(storedDouble("StatisticsRatingReminderDate"), clock.now()) << "on disk at once";
    // The limit is inclusive: 86399 seconds after the answer is too early, 86400 is enough. The
    // counter is still at 30, so it does not override the reminder.
    clock.advance(kDay - 1);
    EXPECT_FALSE(due(s));
    clock.advance(1);
    EXPECT_TRUE(due(s)) << "exactly one day of quiet";
}

TEST_F(RatingReminderTest, NoThanksHoldsUntilTheVersionChanges) {
    GameEngineStatistics* s = start();
    for (int i = 0; i < 30; ++i) s->incSpecialRatingCounter();
    ASSERT_TRUE(due(s));
    answer(s, 0);
    EXPECT_TRUE(storedBool("StatisticsRateDeclined")) << "the answer is on disk at once";
    // Each round adds a day, a start and 30 counts, so only the stored refusal can keep the alert
    // away.
    for (int i = 0; i < 10; ++i) {
        clock.advance(kDay);
        s = start();
        for (int k = 0; k < 30; ++k) s->incSpecialRatingCounter();
        EXPECT_FALSE(due(s));
    }
    writeVersion("1.1");
    s = start();
    EXPECT_EQ(s->lastPlayedVersion(), "1.1");
    // The two counts part here: false gives the starts of this version, true those over all
    // versions, 1 + 10 + 1 = 12 so far.
    EXPECT_EQ(s->getGameStartCount(false), 1);
    EXPECT_GT(s->getGameStartCount(true), 10);
    for (int k = 0; k < 30; ++k) s->incSpecialRatingCounter();
    EXPECT_TRUE(due(s)) << "a new version asks again";
    EXPECT_TRUE(opened.empty());
}

TEST_F(RatingReminderTest, RateOpensTheEditionsReviewPageAndIsSavedAtOnce) {
    GameEngineStatistics* s = start();
    for (int i = 0; i < 30; ++i) s->incSpecialRatingCounter();
    ASSERT_TRUE(due(s));
    answer(s, 1);
    // The phone id 424242 has replaced APP_ID in the template; the pad id is not used here.
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/review?id=424242&type=8"});
    EXPECT_TRUE(storedBool("StatisticsRatedAlready"));
    clock.advance(30 * kDay);
    EXPECT_FALSE(due(s));
}

}  // namespace
