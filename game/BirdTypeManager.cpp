/*
 * Turns a constant table into the shared list of bird kinds. The first Instance() call runs init,
 * which walks the rows once, fills a kind from each and passes it to addBirdType. A row's position
 * becomes both the ability code and the index taken by getBirdTypeAt, so the two agree only while
 * kinds are added in table order. The list keeps the kinds alive, and callers receive borrowed
 * pointers.
 */
#include "BirdTypeManager.h"

#include "GameEngineDevice.h"
#include "GameEngineStorage.h"

NS_IMPLEMENT_CLASS(BirdTypeManager, NSObject)

namespace {

// Rows are filled by position, so a field added or moved here needs the same change in every row
// of kRows.
struct Row {
    const char* name;
    const char* description;
    const char* achId;
    float maxAbilityTime;
    int veryEasy, easy, medium, hard;  // one flight, per cave type
    int total;                         // over all runs
    // nullptr for a kind that is not sold.
    const char* product;               // the short product id of a kind that is sold
    const char* unlockDescription;
    int beakType;
    ccColor4F start, startVar, end, endVar;
};

// Row order is part of the meaning: Pebbles is the third row and so has ability 2 and index 2.
// Inserting a row in the middle would shift the codes of those after it. Pablo shows the
// one-flight form, from 1000 in the very easy cave down to 200 in the hard one; Smoky shows the
// total form with four zeros and 100000.
const Row kRows[] = {
    {"Kirby", "Kirby, has the ability to automatically retain his height ", "0", 2.0f, 0, 0, 0, 0, 0, nullptr, "", 0,
     {0, 0.44f, 0.73f, 0.81f}, {0, 0.14f, 0.22f, 0.43f}, {0, 0.44f, 1.0f, 1.0f}, {0.02f, 0, 0, 0}},
    {"Pablo", "Pablo, the time modifying master", "974222", 5.0f, 1000, 500, 300, 200, 0, nullptr, "", 0,
     {1.0f, 0.64f, 0, 0.81f}, {0, 0.18f, 0.02f, 0.43f}, {0.77f, 0.44f, 0.14f, 1.0f}, {0.02f, 0, 0, 0}},
    {"Pebbles", "Pebbles, has the power to displace obstacles", "974232", 0.2f, 0, 0, 0, 0, 50000, nullptr, "", 0,
     {0.93f, 0.43f, 0.72f, 0.81f}, {0, 0.14f, 0.22f, 0.43f}, {0.77f, 0.44f, 1.0f, 1.0f}, {0.02f, 0, 0, 0}},
    {"Houdini", "Houdini, the magician, knows how to make himself invisible", "974252", 5.0f, 10000, 7000, 3500, 1500,
     0, nullptr, "", 1,
     {0, 0, 0, 0.81f}, {0.3f, 0.06f, 0.02f, 0.43f}, {0.4f, 0.43f, 0.39f, 1.0f}, {0.28f, 0.32f, 0.36f, 0}},
    {"Smoky", "Smoky, has a powerful explosion ability", "974262", 0.2f, 0, 0, 0, 0, 100000, nullptr, "", 1,
     {1.0f, 0, 0, 0.81f}, {0.3f, 0.06f, 0.02f, 0.43f}, {0.43f, 0.06f, 0.39f, 1.0f}, {0.28f, 0.32f, 0.36f, 0}},
    {"Burpy", "Burpy, the bully, has unbelievable burp power", "", 0.2f, 0, 0, 0, 0, 0, "Burpy",
     "Burpy, the belcher, get him in the shop", 1,
     {0.35f, 0.8f, 0.15f, 0.81f}, {0.12f, 0.2f, 0.2f, 0.43f}, {0.35f, 0.8f, 0.15f, 1.0f}, {0.12f, 0.25f, 0.1f, 0}},
    {"Perky", "Perky, seek and destroy", "", 3.0f, 0, 0, 0, 0, 0, "Perky", "Perky, seek and destroy, get him in the shop",
     2,
     {0.57f, 0.3f, 0.1f, 0.81f}, {0, 0.1f, 0, 0}, {0.57f, 0.3f, 0.1f, 1.0f}, {0.1f, 0.1f, 0.1f, 0}},
};

}  // namespace

BirdTypeManager* BirdTypeManager::Instance() {
    static BirdTypeManager* manager = nullptr;
    // The pointer is set only after init returns, so nothing called from init may ask for
    // Instance(), or a second build would start inside the first.
    if (!manager) manager = NSMake<BirdTypeManager>([](BirdTypeManager* m) { return m->init(); });
    return manager;
}

bool BirdTypeManager::init() {
    if (!NSObject::init()) return false;
    birdTypes_ = CCArray::array();
    // Kirby's row has no condition that could ever be met, so its flag is written here. The key
    // must equal the one BirdType::unlock builds from the lower-case name.
    GameEngineStorage::Instance()->setValueForKey("unlocked_kirby", true);
    const bool pad = GameEngineDevice::Instance()->isIPad();
    int ability = 0;
    for (const Row& row : kRows) {
        Ref<BirdType> kind = Ref<BirdType>::adopt(NSMake<BirdType>([&](BirdType* k) { return k->initWithName(row.name); }));
        kind->setDescription(row.description);
        kind->setAchId(row.achId);
        kind->setAbility(ability++);
        kind->setMaxAbilityTime(row.maxAbilityTime);
        kind->setUnlockScoreForFlightVeryEasy(row.veryEasy);
        kind->setUnlockScoreForFlightEasy(row.easy);
        kind->setUnlockScoreForFlightMedium(row.medium);
        kind->setUnlockScoreForFlightHard(row.hard);
        kind->setUnlockScoreInTotal(row.total);
        // A null product must not reach the std::string parameter, so the setter is skipped and
        // the id stays empty. On an iPad the short id gets the long prefix, which has to give the
        // same id that GameEngine::products registers.
        if (row.product)
            kind->setRequiredPurchaseToUnlock(pad ? std::string("com.studio.BirdGameHD.") + row.product : row.product);
        kind->setUnlockDescription(row.unlockDescription);
        kind->setBeakType(row.beakType);
        kind->setFeatherStartColor(row.start);
        kind->setFeatherStartColorVar(row.startVar);
        kind->setFeatherEndColor(row.end);
        kind->setFeatherEndColorVar(row.endVar);
        addBirdType(kind.get());
    }
    return true;
}

BirdType* BirdTypeManager::getBirdTypeAt(int index) const {
    // Tested while still signed: -1 cast to unsigned would become a huge index.
    if (index < 0 || index >= count()) return nullptr;
    return static_cast<BirdType*>(birdTypes_->objectAtIndex(static_cast<unsigned>(index)));
}

int BirdTypeManager::count() const { return static_cast<int>(birdTypes_->count()); }

void BirdTypeManager::addBirdType(BirdType* kind) {
    if (kind) birdTypes_->addObject(kind);
}
