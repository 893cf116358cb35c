/*
 * Checks the settings store and the device query. The store tests work through one key in
 * sequence, each step relying on the value the last one left: a default fills a missing key, a set
 * replaces it, and a later default leaves it alone. The shared instances are checked by asking
 * twice and comparing pointers.
 */
#include <gtest/gtest.h>

#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "GameEngineDevice.h"
#include "GameEngineStorage.h"
#include "UIKit/UIDevice.h"

namespace {
// Makes a separate store instead of using the shared one, so values set by another test do not
// show up here. The result is autoreleased, and callers do not release it.
GameEngineStorage* freshStore() {
    return NSMakeAutoreleased<GameEngineStorage>([](GameEngineStorage* s) { return s->init(); });
}
}  // namespace

TEST(GameEngineStorage, InitOnlyFillsMissingKeysAndBoolsReadAnyNumber) {
    GameEngineStorage* store = freshStore();
    EXPECT_FALSE(store->getBoolValueForKey("soundDisabled"));  // missing

    store->initValueForKey("soundDisabled", 1);
    EXPECT_TRUE(store->getBoolValueForKey("soundDisabled"));
    store->initValueForKey("soundDisabled", 0);  // present: unchanged
    EXPECT_TRUE(store->getBoolValueForKey("soundDisabled"));

    store->setValueForKey("soundDisabled", false);  // a set replaces
    EXPECT_FALSE(store->getBoolValueForKey("soundDisabled"));
    // Looks beneath the getter: the entry must exist as a number and be of the boolean kind, which
    // a plain integer 0 would not satisfy even though it reads as false too.
    auto* stored = NSCast<NSNumber>(store->preferences()->objectForKey("soundDisabled"));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->isBoolean());
    store->initValueForKey("soundDisabled", 1);  // a false value is still a value
    EXPECT_FALSE(store->getBoolValueForKey("soundDisabled"));

    // Values that came from elsewhere (a loaded file) read as bools too.
    store->preferences()->setObject(NSNumber::numberWithInt(2), "n");
    store->preferences()->setObject(NSString::stringWithString("YES"), "s");
    EXPECT_TRUE(store->getBoolValueForKey("n"));
    EXPECT_TRUE(store->getBoolValueForKey("s"));
}

TEST(GameEngineStorage, OneSharedStore) {
    GameEngineStorage* shared = GameEngineStorage::Instance();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(GameEngineStorage::Instance(), shared);
    // The shared store outlives this test, so the key has a name of its own.
    shared->setValueForKey("ingameBackgroundMusicEnabled_Test", true);
    EXPECT_TRUE(GameEngineStorage::Instance()->getBoolValueForKey("ingameBackgroundMusicEnabled_Test"));
}

TEST(GameEngineDevice, MultitaskingFollowsTheDevice) {
    GameEngineDevice* device = GameEngineDevice::Instance();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(GameEngineDevice::Instance(), device);
    // The selector is confirmed before the direct call below, which supplies the expected value.
    ASSERT_TRUE(UIDevice::currentDevice()->respondsToSelector(sel("isMultitaskingSupported")));
    EXPECT_EQ(device->hasDeviceMultitasking(), UIDevice::currentDevice()->isMultitaskingSupported());
    EXPECT_TRUE(device->hasDeviceMultitasking());  // every profile multitasks
}
