// The table of bird kinds, their unlock checks and texts, over a fresh store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BirdType.h"
#include "BirdTypeManager.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "OFClientCallRecord.h"

namespace {

// Checks the seven bird kinds against a literal table, then their unlock texts and the rules that
// write the unlock flags. The kinds come from the shared BirdTypeManager, while scores and flags
// live in GameEngineStorage and the cave type in GameHelper. Tests set the cave type and the
// stored totals first, then ask a kind for its text or call checkUnlockWithTotal and look for the
// unlocked_ key in the store. Since these objects outlive a test, the fixture empties the store
// before and after each one.
class BirdKinds : public testing::Test {
protected:
    void SetUp() override { GameEngineStorage::reset(); }
    void TearDown() override {
        // The cave type sits in the shared helper and tests leave it at 2, 3 or 7, so it is set
        // back to 1 here.
        GameHelper::Instance()->setCaveType(1);
        GameEngineStorage::reset();
    }
    // Looked up on each call, so no test holds a store pointer across a reset.
    GameEngineStorage* store() { return GameEngineStorage::Instance(); }
    // Valid for 0 to 6 only; outside that range the manager returns nullptr, which the callers
    // here would dereference.
    BirdType* kind(int i) { return BirdTypeManager::Instance()->getBirdTypeAt(i); }
};

// A plain aggregate, so a table row can write each colour as four numbers in the order red, green,
// blue, alpha.
struct Colour {
    float r, g, b, a;
};
// The loop below calls this from the same lines for all kinds, so the text in what is needed to
// tell which kind and colour failed.
void expectColour(ccColor4F c, Colour want, const std::string& what) {
    EXPECT_FLOAT_EQ(c.r, want.r) << what;
    EXPECT_FLOAT_EQ(c.g, want.g) << what;
    EXPECT_FLOAT_EQ(c.b, want.b) << what;
    EXPECT_FLOAT_EQ(c.a, want.a) << what;
}

TEST_F(BirdKinds, TableOfSevenKinds) {
    struct Want {
        const char* name;
        const char* internal;
        const char* achId;
        float time;
        int beak;
        const char* product;
        Colour start, startVar, end, endVar;
    };
    // The row number carries meaning: it is the expected ability value and the argument to both
    // lookups, so reordering rows breaks the test.
    const Want rows[] = {
        {"Kirby", "kirby", "0", 2.0f, 0, "", {0, 0.44f, 0.73f, 0.81f}, {0, 0.14f, 0.22f, 0.43f}, {0, 0.44f, 1, 1}, {0.02f, 0, 0, 0}},
        {"Pablo", "pablo", "974222", 5.0f, 0, "", {1, 0.64f, 0, 0.81f}, {0, 0.18f, 0.02f, 0.43f}, {0.77f, 0.44f, 0.14f, 1}, {0.02f, 0, 0, 0}},
        {"Pebbles", "pebbles", "974232", 0.2f, 0, "", {0.93f, 0.43f, 0.72f, 0.81f}, {0, 0.14f, 0.22f, 0.43f}, {0.77f, 0.44f, 1, 1}, {0.02f, 0, 0, 0}},
        {"Houdini", "houdini", "974252", 5.0f, 1, "", {0, 0, 0, 0.81f}, {0.3f, 0.06f, 0.02f, 0.43f}, {0.4f, 0.43f, 0.39f, 1}, {0.28f, 0.32f, 0.36f, 0}},
        {"Smoky", "smoky", "974262", 0.2f, 1, "", {1, 0, 0, 0.81f}, {0.3f, 0.06f, 0.02f, 0.43f}, {0.43f, 0.06f, 0.39f, 1}, {0.28f, 0.32f, 0.36f, 0}},
        {"Burpy", "burpy", "", 0.2f, 1, "Burpy", {0.35f, 0.8f, 0.15f, 0.81f}, {0.12f, 0.2f, 0.2f, 0.43f}, {0.35f, 0.8f, 0.15f, 1}, {0.12f, 0.25f, 0.1f, 0}},
        {"Perky", "perky", "", 3.0f, 2, "Perky", {0.57f, 0.3f, 0.1f, 0.81f}, {0, 0.1f, 0, 0}, {0.57f, 0.3f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 0}},
    };
    BirdTypeManager* manager = BirdTypeManager::Instance();
    ASSERT_EQ(manager->count(), 7);
    for (int i = 0; i < 7; ++i) {
        const Want& w = rows[i];
        BirdType* k = manager->getBirdTypeAt(i);
        ASSERT_NE(k, nullptr);
        // Compares pointers: the position in the manager and the type number must lead to the same
        // object, not just to equal data.
        EXPECT_EQ(k, manager->birdTypeForType(i));
        EXPECT_EQ(k->name(), w.name);
        EXPECT_EQ(k->internalName(), w.internal);
        EXPECT_EQ(k->ability(), i);
        EXPECT_EQ(k->achId(), w.achId);
        EXPECT_FLOAT_EQ(k->maxAbilityTime(), w.time) << w.name;
        EXPECT_EQ(k->beakType(), w.beak) << w.name;
        EXPECT_EQ(k->requiredPurchaseToUnlock(), w.product);
        // Expected for all seven even though SetUp has just emptied the store.
        EXPECT_TRUE(k->isUnlocked());
        expectColour(k->featherStartColor(), w.start, std::string(w.name) + " start");
        expectColour(k->featherStartColorVar(), w.startVar, std::string(w.name) + " start variance");
        expectColour(k->featherEndColor(), w.end, std::string(w.name) + " end");
        expectColour(k->featherEndColorVar(), w.endVar, std::string(w.name) + " end variance");
        // File names derive from the internal name, for example bird_kirby_stand.png, so renaming
        // a kind internally also changes the sprites it asks for.
        EXPECT_EQ(k->getBirdSpriteName(), "bird_" + std::string(w.internal) + "_stand.png");
        EXPECT_EQ(k->getAnimationName(), "bird_" + std::string(w.internal));
    }
    // The space at the end belongs to the expected text.
    EXPECT_EQ(manager->getBirdTypeAt(0)->description(), "Kirby, has the ability to automatically retain his height ");
    EXPECT_EQ(manager->getBirdTypeAt(6)->description(), "Perky, seek and destroy");
    // 7 is the first index past the end and -1 the last before the start; both must give nullptr
    // rather than read outside the list.
    EXPECT_EQ(manager->getBirdTypeAt(7), nullptr);
    EXPECT_EQ(manager->getBirdTypeAt(-1), nullptr);
}

TEST_F(BirdKinds, UnlockTextsAndThresholdsFollowTheCaveType) {
    // Pablo's one flight per cave type, Houdini's too; totals for Pebbles and Smoky.
    const int pablo[] = {1000, 500, 300, 200}, houdini[] = {10000, 7000, 3500, 1500};
    for (int cave = 0; cave < 4; ++cave) {
        GameHelper::Instance()->setCaveType(cave);
        EXPECT_EQ(kind(1)->getUnlockDescription(),
                  "Fly " + std::to_string(pablo[cave]) + " meters with any bird without dying to get this one");
        EXPECT_EQ(kind(3)->unlockScoreForCurrentCaveType(), houdini[cave]);
    }
    // A cave type outside the table yields a length of 0 instead of a read past its end.
    GameHelper::Instance()->setCaveType(7);
    EXPECT_EQ(kind(1)->getUnlockDescription(), "Fly 0 meters with any bird without dying to get this one");

    store()->setValueForKey("totalScore0", 1000);
    store()->setValueForKey("totalScore3", 500);
    // The totals of the cave types are added up: 1000 + 500 = 1500, which leaves 48500 of 50000
    // here and 98500 of 100000 below.
    EXPECT_EQ(kind(2)->getUnlockDescription(), "Fly 50000 meters in total with any bird to get this one, 48500 meters left!");
    EXPECT_EQ(kind(4)->getUnlockDescription(), "Fly 100000 meters in total with any bird to get this one, 98500 meters left!");
    store()->setValueForKey("totalScore1", 60000);
    // Now 61500 in total. The remainder is not held at 0, so it reads 50000 - 61500 = -11500.
    EXPECT_EQ(kind(2)->getUnlockDescription(), "Fly 50000 meters in total with any bird to get this one, -11500 meters left!");

    EXPECT_EQ(kind(0)->getUnlockDescription(), "Not unlockable!");
    EXPECT_EQ(kind(5)->getUnlockDescription(), "Burpy, the belcher, get him in the shop");
    EXPECT_EQ(kind(6)->getUnlockDescription(), "Perky, seek and destroy, get him in the shop");
}

TEST_F(BirdKinds, UnlockChecksStoreTheFlags) {
    // A new manager is built because writing Kirby's flag is part of init, and the shared one may
    // have run its init before SetUp emptied the store.
    Ref<BirdTypeManager> fresh = Ref<BirdTypeManager>::adopt(NSMake<BirdTypeManager>([](BirdTypeManager* m) { return m->init(); }));
    EXPECT_EQ(fresh->count(), 7);
    EXPECT_TRUE(store()->getBoolValueForKey("unlocked_kirby"));
    // 350 m in cave type 2 passes Pablo's 300 m, not Houdini's 3500 m; only
    // Pablo's achievement is granted.
    OFClientCallRecord::clear();
    GameHelper::Instance()->setCaveType(2);
    // The third argument is the length of the single flight. Every kind is asked, so a wrong grant
    // by another kind would show up too.
    for (int i = 0; i < 7; ++i) kind(i)->checkUnlockWithTotal(0, 0, 350);
    EXPECT_TRUE(store()->getBoolValueForKey("unlocked_pablo"));
    EXPECT_FALSE(store()->hasKey("unlocked_houdini"));
    // Collects the first argument, the achievement id, of each update call, so that both a missing
    // and a surplus grant fail the comparison.
    std::vector<std::string> granted;
    for (const auto& call : OFClientCallRecord::calls())
        if (call.selector == "updateAchievement:andPercentComplete:andShowNotification:")
            granted.push_back(call.arguments.at(0));
    EXPECT_EQ(granted, std::vector<std::string>{"974222"});
    // Exactly the length counts; one meter less does not.
    GameHelper::Instance()->setCaveType(3);
    // Cave type 3 asks 1500 m for Houdini, so 1499 and 1500 test the two sides of the limit.
    kind(3)->checkUnlockWithTotal(0, 0, 1499);
    EXPECT_FALSE(store()->hasKey("unlocked_houdini"));
    kind(3)->checkUnlockWithTotal(0, 0, 1500);
    EXPECT_TRUE(store()->getBoolValueForKey("unlocked_houdini"));
    // Totals are read from the store, not from the arguments.
    store()->setValueForKey("totalScore0", 49000);
    // The arguments claim 50000, yet the store holds 49000, so no flag may appear.
    kind(2)->checkUnlockWithTotal(50000, 50000, 0);
    EXPECT_FALSE(store()->hasKey("unlocked_pebbles"));
    store()->setValueForKey("totalScore2", 1000);
    // 49000 in cave type 0 and 1000 in cave type 2 make exactly 50000, which is enough even with
    // zero arguments.
    kind(2)->checkUnlockWithTotal(0, 0, 0);
    EXPECT_TRUE(store()->getBoolValueForKey("unlocked_pebbles"));
    EXPECT_FALSE(store()->hasKey("unlocked_smoky"));
    // Kinds that are sold, and Kirby, are not unlocked by flying.
    for (int i : {5, 6}) kind(i)->checkUnlockWithTotal(1000000, 1000000, 1000000);
    // A million metres in each argument passes every length used above, so a flag here could not
    // be missing for want of distance.
    EXPECT_FALSE(store()->hasKey("unlocked_burpy"));
    EXPECT_FALSE(store()->hasKey("unlocked_perky"));
}

}  // namespace
