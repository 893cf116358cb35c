/*
 * Exercises a key-value store kept as a property list in the home folder's Documents, checking
 * both the values it answers and the files it leaves. The fixture points the process-wide home at
 * a scratch folder, and its helpers open new stores there or read and write raw bytes, so a test
 * can save, damage the file and open it again. The tests cover value kinds, update rules, damaged
 * files, an unwritable folder, the shared store's reset and text XML cannot hold. A previous save
 * sits beside the file as .backup, an unreadable one as .corrupt.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "GameEngineStorage.h"
#include "TestPaths.h"

namespace {

// Each test has a home of its own.
class StorageTest : public testing::Test {
protected:
    // The old home has to be read before the redirect; the other way round, TearDown would put
    // back the scratch folder.
    void SetUp() override {
        previousHome = NSHomeDirectory();
        NSSetHomeDirectory(home.path());
    }
    // Runs before the fixture's members are destroyed, so the process-wide home is switched back
    // while the scratch folder object still exists.
    void TearDown() override { NSSetHomeDirectory(previousHome); }

    // Builds a new store on each call instead of using the shared one, so opening after a save
    // shows what reached the disk and not what is still in memory. The result is autoreleased;
    // callers do not release it.
    GameEngineStorage* open() const {
        return NSMakeAutoreleased<GameEngineStorage>([](GameEngineStorage* s) { return s->initWithFile("gamedata.plist"); });
    }
    std::string path(const std::string& name = "gamedata.plist") const { return home.path() + "/Documents/" + name; }
    // Replaces the whole file. The folder is created first because a test may write before any
    // save has made it, and the temporary stream closes at the end of its statement, so the bytes
    // are on file before a store is opened. Binary mode keeps control bytes as given.
    void write(const std::string& bytes) const {
        std::filesystem::create_directories(home.path() + "/Documents");
        std::ofstream(path(), std::ios::binary) << bytes;
    }
    // A file that is missing reads as an empty string, so comparing the result with non-empty
    // bytes also proves that the file exists.
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ScratchDir home;
    std::string previousHome;
};

TEST_F(StorageTest, EveryKindReadsBackEqualAndOfTheSameKindAfterSave) {
    GameEngineStorage* store = open();
    EXPECT_FALSE(store->existed());
    EXPECT_FALSE(store->getBoolValueForKey("b"));
    EXPECT_EQ(store->getIntValueForKey("i"), 0);
    // The second argument is answered only because the key is missing; after the save the same
    // call gives -123456.
    EXPECT_EQ(store->getIntValueForKey("i", 7), 7);
    EXPECT_EQ(store->getFloatValueForKey("f"), 0.0f);
    EXPECT_EQ(store->getStringValueForKey("s"), nullptr);
    EXPECT_EQ(store->getDateValueForKey("d"), nullptr);
    EXPECT_EQ(store->getPreferredOnlineService(), 0);

    store->setValueForKey("b", true);
    store->setValueForKey("i", -123456);
    store->setValueForKey("f", 0.1f);
    // A third has no exact float or double form, so the exact comparison after reloading fails if
    // the value is narrowed to float or written with too few digits.
    store->setValueForKey("g", 1.0 / 3);
    store->setValueForKey("s", "Zoë 鳥");
    store->setValueForKey("d", NSDate::dateWithTimeIntervalSince1970(1234567890));
    store->setPreferredOnlineService(1);
    EXPECT_FALSE(std::filesystem::exists(path()));  // nothing written before save
    ASSERT_TRUE(store->save());

    GameEngineStorage* back = open();
    EXPECT_TRUE(back->existed());
    EXPECT_TRUE(back->getBoolValueForKey("b"));
    EXPECT_EQ(back->getIntValueForKey("i"), -123456);
    EXPECT_EQ(back->getIntValueForKey("i", 7), -123456);
    EXPECT_EQ(back->getFloatValueForKey("f"), 0.1f);
    EXPECT_EQ(back->getDoubleValueForKey("g"), 1.0 / 3);
    EXPECT_EQ(back->getStringValueForKey("s")->string(), "Zoë 鳥");
    EXPECT_EQ(back->getDateValueForKey("d")->timeIntervalSince1970(), 1234567890);
    EXPECT_EQ(back->getPreferredOnlineService(), 1);
    // The getters convert between kinds, so they could hide a boolean that came back as an
    // integer. Looking at the stored objects themselves shows the kind.
    NSMutableDictionary* p = back->preferences();
    EXPECT_TRUE(NSCast<NSNumber>(p->objectForKey("b"))->isBoolean());
    EXPECT_TRUE(NSCast<NSNumber>(p->objectForKey("i"))->isInteger());
    EXPECT_TRUE(NSCast<NSNumber>(p->objectForKey("f"))->isReal());
    EXPECT_TRUE(NSCast<NSNumber>(p->objectForKey("g"))->isReal());
    EXPECT_NE(NSCast<NSString>(p->objectForKey("s")), nullptr);
    EXPECT_NE(NSCast<NSDate>(p->objectForKey("d")), nullptr);
    // The string answered is a copy, not the stored object.
    EXPECT_NE(back->getStringValueForKey("s"), p->objectForKey("s"));
}

TEST_F(StorageTest, UpdatesAddsInitsAndRemovals) {
    GameEngineStorage* store = open();
    struct Case {
        const char* what;
        int stored;  // 0 for a missing key when `present` is false
        bool present;
        int value;
        bool updated;
        int after;
    };
    const Case cases[] = {
        {"equal", 5, true, 5, false, 5},
        {"smaller", 5, true, 4, false, 5},
        {"greater", 5, true, 6, true, 6},
        {"missing, negative", 0, false, -1, false, 0},
        {"missing, positive", 0, false, 3, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from an empty store; otherwise "best" left by the row before would make
        // the missing-key rows meaningless.
        store->preferences()->removeAllObjects();
        if (c.present) store->setValueForKey("best", c.stored);
        // Only a strictly greater value is stored, and a missing key compares as 0: -1 leaves the
        // key absent, while 3 creates it.
        EXPECT_EQ(store->updateValueIfGreaterForKey("best", c.value), c.updated);
        EXPECT_EQ(store->getIntValueForKey("best"), c.after);
        // A missing key and a stored 0 both read as 0, so only hasKey shows that a refused update
        // did not create the key.
        EXPECT_EQ(store->hasKey("best"), c.present || c.updated);
    }
    EXPECT_TRUE(store->updateValueIfGreaterForKey("dist", 1.5f));
    EXPECT_FALSE(store->updateValueIfGreaterForKey("dist", 1.5f));
    EXPECT_EQ(store->getFloatValueForKey("dist"), 1.5f);

    EXPECT_EQ(store->addToValueForKey("seeds", 3), 3);  // missing counts as 0
    // The sum is stored and answered: 0 + 3 gives 3, then 3 - 1 gives 2.
    EXPECT_EQ(store->addToValueForKey("seeds", -1), 2);
    EXPECT_EQ(store->addToValueForKey("total", 0.5f), 0.5f);

    store->initValueForKey("name", "first");
    store->initValueForKey("name", "second");
    EXPECT_EQ(store->getStringValueForKey("name")->string(), "first");
    // A stored false counts as present. If the check looked at the value instead of the key, the
    // second call would turn the flag to true.
    store->initValueForKey("flag", false);
    store->initValueForKey("flag", true);
    EXPECT_FALSE(store->getBoolValueForKey("flag"));
    // The cast picks the string overload for a null pointer. Initialising with null must not
    // create the key.
    store->initValueForKey("none", static_cast<NSString*>(nullptr));
    EXPECT_FALSE(store->hasKey("none"));

    // A nil string removes the key; a value's kind follows the last write.
    store->setValueForKey("name", static_cast<NSString*>(nullptr));
    EXPECT_FALSE(store->hasKey("name"));
    store->setValueForKey("k", 2.5f);
    // The integer replaces the real number object, so the kind changes along with the value.
    store->setValueForKey("k", 2);
    EXPECT_TRUE(NSCast<NSNumber>(store->preferences()->objectForKey("k"))->isInteger());
}

TEST_F(StorageTest, ValuesOfAnotherKindReadAsDefaultsAndNumericStringsAsNumbers) {
    GameEngineStorage* store = open();
    store->setValueForKey("when", NSDate::date());
    store->setValueForKey("text", "12abc");
    store->setValueForKey("number", 4);
    EXPECT_EQ(store->getIntValueForKey("when"), 0);
    EXPECT_EQ(store->getFloatValueForKey("when"), 0.0f);
    EXPECT_FALSE(store->getBoolValueForKey("when"));
    // Reading a string as a number takes the leading digits, 12 from "12abc". The reverse does not
    // happen: a stored number is not turned into a string, and the getter answers null.
    EXPECT_EQ(store->getIntValueForKey("text"), 12);
    EXPECT_EQ(store->getStringValueForKey("number"), nullptr);
    EXPECT_EQ(store->getDateValueForKey("number"), nullptr);
}

TEST_F(StorageTest, ADictionaryBackedStoreIsNeverWritten) {
    NSMutableDictionary* dict = NSMutableDictionary::dictionary();
    // The store works on the caller's dictionary itself and has no file behind it, so a write
    // shows up in dict at once and save() answers false.
    auto* store = NSMakeAutoreleased<GameEngineStorage>([&](GameEngineStorage* s) { return s->initWithDictionary(dict); });
    store->setValueForKey("x", 1);
    EXPECT_EQ(dict->intForKey("x"), 1);  // changed in place
    EXPECT_FALSE(store->save());
    // An empty Documents folder is allowed, only a file in it is not. The existence test comes
    // first because is_empty throws on a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/Documents") &&
                 !std::filesystem::is_empty(home.path() + "/Documents"));
}

// The player's progress is never overwritten by a save after a bad read.
TEST_F(StorageTest, ADamagedFileIsKeptAsideAndTheNextSaveWritesANewOne) {
    // The truncated case keeps 63 of these 126 bytes, which ends the text inside the opening dict
    // tag.
    const std::string good =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>seeds</key>\n"
        "\t<integer>30</integer>\n</dict>\n</plist>\n";
    // The rows fail at different depths: XML that stops early, bytes that are no XML, a
    // well-formed list with an array as its root, and a proper dictionary holding a value of a
    // kind the store does not keep.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not a property list", "\x01\x02 garbage"},
        {"root not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"a value of another kind",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>seeds</key><array/></dict></plist>"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        write(bytes);
        // A new capture for each row, started after the bytes are written, so exactly one line can
        // be expected from the opening.
        NSLogCapture log;
        GameEngineStorage* store = open();
        // No backup exists in any row: the damaged file was moved away, so the save below finds no
        // earlier file to keep. The store therefore starts empty and counts as new.
        EXPECT_FALSE(store->existed());
        EXPECT_FALSE(store->hasKey("seeds"));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("gamedata.plist.corrupt"), std::string::npos) << log.lines()[0];
        // The newest damaged file is the one kept.
        EXPECT_EQ(read("gamedata.plist.corrupt"), bytes);
        // The file is moved and not copied, which leaves the name free for the next save.
        EXPECT_FALSE(std::filesystem::exists(path()));

        store->setValueForKey("seeds", 3);
        ASSERT_TRUE(store->save());
        EXPECT_EQ(open()->getIntValueForKey("seeds"), 3);
        EXPECT_EQ(read("gamedata.plist.corrupt"), bytes);
    }
}

// Each save keeps the one before it beside the file; a damaged file starts
// the game from that one instead of from nothing.
TEST_F(StorageTest, ADamagedFileStartsFromTheLastGoodSave) {
    GameEngineStorage* store = open();
    store->setValueForKey("seeds", 30);
    ASSERT_TRUE(store->save());
    EXPECT_FALSE(std::filesystem::exists(path("gamedata.plist.backup")));  // nothing to keep yet
    store->setValueForKey("seeds", 33);
    ASSERT_TRUE(store->save());
    // Each save moves the one before it to the backup. After this third save the file holds 36,
    // the backup 33, and 30 is gone.
    store->setValueForKey("seeds", 36);
    ASSERT_TRUE(store->save());
    // Putting 33 in place of 36 in the current text must give the backup byte for byte, so the two
    // files differ in nothing but the value.
    EXPECT_EQ(read("gamedata.plist.backup"), read("gamedata.plist").replace(read("gamedata.plist").find("36"), 2, "33"));

    // Both strings are made before the first pass, while the file still holds 36, so the second
    // one is the start of a real save.
    for (const std::string& damage : {std::string("\x01\x02 garbage"), read("gamedata.plist").substr(0, 60)}) {
        write(damage);
        NSLogCapture log;
        GameEngineStorage* again = open();
        EXPECT_TRUE(again->existed());
        EXPECT_EQ(again->getIntValueForKey("seeds"), 33);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("starting from the last good save " + path("gamedata.plist.backup")),
                  std::string::npos)
            << log.lines()[0];
        EXPECT_EQ(read("gamedata.plist.corrupt"), damage);
        // Playing on: the backup stays the good save until a good file replaces it.
        ASSERT_TRUE(again->save());
        EXPECT_EQ(open()->getIntValueForKey("seeds"), 33);
        again->setValueForKey("seeds", 39);
        // Now the file holding 33 becomes the backup, which is why the second pass recovers 33
        // again.
        ASSERT_TRUE(again->save());
        EXPECT_EQ(open()->getIntValueForKey("seeds"), 39);
        write(read("gamedata.plist.backup"));  // back to 33 for the next case
    }

    // A damaged backup as well: empty, as before.
    write("garbage");
    std::ofstream(path("gamedata.plist.backup"), std::ios::binary) << "garbage too";
    NSLogCapture log;
    EXPECT_FALSE(open()->hasKey("seeds"));
    // Two unreadable files still give a single line, the one that says how the store starts.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("starting empty"), std::string::npos) << log.lines()[0];
}

TEST_F(StorageTest, AHomeThatCannotBeWrittenLogsOnceAndKeepsTheValues) {
    ScratchDir other;
    // A plain file under the folder's name makes creating the folder fail whatever rights the test
    // runs with; permission bits would not stop a superuser.
    std::ofstream(other.file("Documents")) << "a file where the folder should be";
    NSSetHomeDirectory(other.path());
    // Started before the store is opened, so the single expected line covers the opening and both
    // failed saves.
    NSLogCapture log;
    GameEngineStorage* store = open();
    store->setValueForKey("seeds", 9);
    EXPECT_FALSE(store->save());
    EXPECT_FALSE(store->save());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("without saving"), std::string::npos) << log.lines()[0];
    // The file and the system's reason.
    EXPECT_NE(log.lines()[0].find("cannot write " + other.path() + "/Documents/gamedata.plist: Not a directory"),
              std::string::npos)
        << log.lines()[0];
    EXPECT_EQ(store->getIntValueForKey("seeds"), 9);
}

TEST_F(StorageTest, ResetRemovesTheFileAndStartsTheSharedStoreEmpty) {
    GameEngineStorage::Instance()->setValueForKey("seeds", 12);
    ASSERT_TRUE(GameEngineStorage::Instance()->save());
    ASSERT_TRUE(std::filesystem::exists(path()));
    ASSERT_TRUE(GameEngineStorage::Instance()->save());  // the first one becomes the backup
    ASSERT_TRUE(std::filesystem::exists(path("gamedata.plist.backup")));
    // Has to clear the memory as well as both files: the shared store held 12 a moment ago, and a
    // leftover backup could bring it back.
    GameEngineStorage::reset();
    EXPECT_FALSE(std::filesystem::exists(path()));
    EXPECT_FALSE(std::filesystem::exists(path("gamedata.plist.backup")));
    EXPECT_FALSE(GameEngineStorage::Instance()->hasKey("seeds"));
    EXPECT_FALSE(GameEngineStorage::Instance()->existed());
}

// A string the file cannot carry costs neither the save nor the other values:
// it is saved with the offending characters replaced, and later saves work.
TEST_F(StorageTest, AStringXMLCannotCarryIsSavedWithItsCharactersReplaced) {
    // The texts are std::string with an explicit length where needed, because a C string would end
    // at the embedded NUL.
    struct Case {
        const char* name;
        std::string text, saved;
    };
    // EF BF BD is U+FFFD in UTF-8, and one is written for each offending byte: a three-byte
    // surrogate becomes three of them, the two bytes of a cut character become two. Valid
    // neighbours stay, such as C3 A9 after the lone E9. U+FFFF is valid UTF-8, but XML 1.0 does
    // not allow it.
    const Case cases[] = {
        {"control character", "Ann\x01y", "Ann\xEF\xBF\xBDy"},
        {"NUL", std::string("a\0b", 3), "a\xEF\xBF\xBD" "b"},
        {"invalid UTF-8", "caf\xE9 \xC3\xA9", "caf\xEF\xBF\xBD \xC3\xA9"},
        {"cut short", "bird\xE2\x82", "bird\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "x\xED\xA0\x80", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"U+FFFF", "y\xEF\xBF\xBF", "y\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path());
        NSLogCapture log;
        GameEngineStorage* store = open();
        store->setValueForKey("seeds", 7);
        store->setValueForKey("name", NSString::stringWithString(c.text));
        // Keys go through the same replacement, so after reloading the entry is found under the
        // replaced spelling and no longer under this one.
        store->setValueForKey(std::string("key\x02", 4), NSString::stringWithString("v"));
        ASSERT_TRUE(store->save());
        store->setValueForKey("seeds", 8);
        ASSERT_TRUE(store->save()) << "later saves work too";
        // The two lines are for the text under "name" and for the key. The second save meets both
        // again and must not repeat them.
        EXPECT_EQ(log.lines().size(), 2u) << "one line for each value, once";
        GameEngineStorage* back = open();
        EXPECT_EQ(back->getIntValueForKey("seeds"), 8);
        ASSERT_TRUE(back->getStringValueForKey("name"));
        EXPECT_EQ(back->getStringValueForKey("name")->string(), c.saved);
        ASSERT_TRUE(back->getStringValueForKey("key\xEF\xBF\xBD"));
        EXPECT_EQ(back->getStringValueForKey("key\xEF\xBF\xBD")->string(), "v");
    }
    // A date a file cannot hold is left out, the rest saved.
    NSLogCapture log;
    GameEngineStorage* store = open();
    // 1e15 seconds is more than 31 million years, far beyond a four-digit year.
    store->setValueForKey("when", NSDate::dateWithTimeIntervalSinceReferenceDate(1e15));
    ASSERT_TRUE(store->save());
    EXPECT_FALSE(open()->hasKey("when"));
    // The 8 comes from the last row of the loop, whose file this store was opened on.
    EXPECT_EQ(open()->getIntValueForKey("seeds"), 8);
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
