#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "TestPaths.h"

namespace {
struct HomeFolder {
    ScratchDir dir;
    std::string previous = NSHomeDirectory();
    HomeFolder() {
        NSUserDefaults::resetStandardUserDefaults();
        NSSetHomeDirectory(dir.path());
    }
    ~HomeFolder() {
        NSUserDefaults::resetStandardUserDefaults();
        NSSetHomeDirectory(previous);
    }
};
}  // namespace

TEST(NSUserDefaults, TypedValuesSurviveSynchronizeAndReload) {
    HomeFolder home;
    NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
    d->setBool(true, "b");
    d->setInteger(42, "i");
    d->setDouble(2.5, "d");
    NSMutableDictionary* marks = NSMutableDictionary::dictionaryWithObject(NSNumber::numberWithBool(true), "guid-1");
    d->setObject(marks, "marks");
    marks->setObject(NSNumber::numberWithBool(true), "guid-2");  // the defaults kept their own copy
    EXPECT_TRUE(d->synchronize());
    EXPECT_EQ(d->path(), home.dir.path() + "/Library/Preferences/BirdGame.plist");

    // A new instance holds what the file holds: the old one's values were
    // written at the reset, and a change to the file after it shows.
    NSUserDefaults::resetStandardUserDefaults();
    NSMutableDictionary* file = NSMutableDictionary::dictionaryWithContentsOfFile(home.dir.path() +
                                                                                  "/Library/Preferences/BirdGame.plist");
    ASSERT_NE(file, nullptr);
    file->setObject(NSString::stringWithString("from the file"), "edited");
    ASSERT_TRUE(file->writeToFile(home.dir.path() + "/Library/Preferences/BirdGame.plist", true));
    NSUserDefaults* again = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(again->stringForKey("edited"), "from the file");
    EXPECT_TRUE(again->boolForKey("b"));
    EXPECT_EQ(again->integerForKey("i"), 42);
    EXPECT_EQ(again->doubleForKey("d"), 2.5);
    ASSERT_NE(again->dictionaryForKey("marks"), nullptr);
    EXPECT_EQ(again->dictionaryForKey("marks")->count(), 1u);
    again->removeObjectForKey("b");
    EXPECT_FALSE(again->boolForKey("b"));
    EXPECT_EQ(again->objectForKey("missing"), nullptr);
}

TEST(NSUserDefaults, RefusesValuesThatAreNotPropertyLists) {
    HomeFolder home;
    auto plain = Ref<NSObject>::adopt(new NSObject());
    EXPECT_THROW(NSUserDefaults::standardUserDefaults()->setObject(plain, "x"), NSException);
}

TEST(NSUserDefaults, RegisteredDefaultsAnswerUntilAValueIsSetAndAreNeverWritten) {
    HomeFolder home;
    NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
    d->registerDefaults(NSDictionary::dictionaryWithEntries(
        {{"poll", NSString::stringWithString("30")}, {"flag", NSNumber::numberWithBool(true)}}));
    EXPECT_EQ(d->integerForKey("poll"), 30);
    EXPECT_TRUE(d->boolForKey("flag"));
    d->setInteger(45, "poll");
    EXPECT_EQ(d->integerForKey("poll"), 45);
    d->removeObjectForKey("poll");
    EXPECT_EQ(d->stringForKey("poll"), "30") << "removing a value uncovers the registered one";
    d->setBool(false, "flag");
    ASSERT_TRUE(d->synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    d = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(d->objectForKey("poll"), nullptr) << "registered values stay in memory";
    ASSERT_NE(d->objectForKey("flag"), nullptr);
    EXPECT_FALSE(d->boolForKey("flag"));
}

namespace {
// What the file holds under `key` now, read by a fresh instance.
long inTheFile(const std::string& path, const std::string& key) {
    auto fresh = Ref<NSUserDefaults>::adopt(
        NSMake<NSUserDefaults>([&](NSUserDefaults* d) { return d->initWithFile(path); }));
    return fresh->integerForKey(key);
}
}  // namespace

// A write handed to the writer thread reaches the file, and never lands on
// top of newer values: neither those a later synchronize wrote nor those of
// a later background write.
TEST(NSUserDefaults, BackgroundWritesReachTheFileInTheOrderTheValuesWereTaken) {
    HomeFolder home;
    NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
    d->setInteger(1, "n");
    d->synchronizeInBackground();
    d->waitForBackgroundWrites();
    EXPECT_EQ(inTheFile(d->path(), "n"), 1);

    d->setInteger(2, "n");
    d->synchronizeInBackground();
    d->setInteger(3, "n");
    EXPECT_TRUE(d->synchronize()) << "waits for the write before it, then writes its own";
    EXPECT_EQ(inTheFile(d->path(), "n"), 3);

    // Two threads setting and handing over writes as fast as they can: the
    // file ends with the last values once the writes are done.
    std::vector<std::thread> writers;
    for (int t = 0; t < 2; ++t)
        writers.emplace_back([d, t] {
            for (int i = 1; i <= 200; ++i) {
                d->setInteger(i, "t" + std::to_string(t));
                d->synchronizeInBackground();
            }
        });
    for (std::thread& w : writers) w.join();
    d->waitForBackgroundWrites();
    EXPECT_EQ(inTheFile(d->path(), "t0"), 200);
    EXPECT_EQ(inTheFile(d->path(), "t1"), 200);
    EXPECT_EQ(inTheFile(d->path(), "n"), 3);
}

// A background write that cannot reach the disk loses nothing: the values
// stay to be written, and the next synchronize says whether it could.
TEST(NSUserDefaults, AFailedBackgroundWriteLeavesTheValuesToTheNextSynchronize) {
    HomeFolder home;
    const std::string folder = home.dir.path() + "/Elsewhere";
    auto d = Ref<NSUserDefaults>::adopt(
        NSMake<NSUserDefaults>([&](NSUserDefaults* u) { return u->initWithFile(folder + "/Prefs.plist"); }));
    d->setInteger(7, "kept");
    d->synchronizeInBackground();  // the folder does not exist yet
    d->waitForBackgroundWrites();
    EXPECT_FALSE(d->synchronize()) << "still cannot be written, and says so";
    ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath(folder, true));
    EXPECT_TRUE(d->synchronize());
    EXPECT_EQ(inTheFile(folder + "/Prefs.plist", "kept"), 7);
}

// The defaults hold secrets (a Facebook session's key and secret): the file
// is readable by its user only, however it is written, and an older file
// left readable by all is made private by the next write.
TEST(NSUserDefaults, TheFileIsReadableByItsUserOnly) {
    HomeFolder home;
    NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
    auto mode = [&] {
        struct stat st {};
        return ::stat(d->path().c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    d->setObject(NSString::stringWithString("secret-1"), "OFFBSessionSecret");
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(mode(), 0600u) << "synchronize";

    ASSERT_EQ(::chmod(d->path().c_str(), 0644), 0);
    d->setObject(NSString::stringWithString("secret-2"), "OFFBSessionSecret");
    d->synchronizeInBackground();
    d->waitForBackgroundWrites();
    EXPECT_EQ(mode(), 0600u) << "background write over an older file";
}
