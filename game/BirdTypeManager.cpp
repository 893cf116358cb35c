#include "BirdTypeManager.h"

#include "BirdType.h"

NS_IMPLEMENT_CLASS(BirdTypeManager, NSObject)

BirdTypeManager* BirdTypeManager::Instance() {
    static BirdTypeManager* manager = nullptr;
    if (!manager) manager = NSMake<BirdTypeManager>([](BirdTypeManager* m) { return m->init(); });
    return manager;
}

bool BirdTypeManager::init() {
    if (!NSObject::init()) return false;
    birdTypes_ = CCArray::array();
    struct Row {
        const char* name;
        float maxAbilityTime;
        int beakType;
        ccColor4F start, startVar, end, endVar;
    };
    static const Row rows[] = {
        {"Kirby", 2.0f, 0, {0, 0.44f, 0.73f, 0.81f}, {0, 0.14f, 0.22f, 0.43f}, {0, 0.44f, 1.0f, 1.0f}, {0.02f, 0, 0, 0}},
        {"Pablo", 5.0f, 0, {1.0f, 0.64f, 0, 0.81f}, {0, 0.18f, 0.02f, 0.43f}, {0.77f, 0.44f, 0.14f, 1.0f}, {0.02f, 0, 0, 0}},
        {"Pebbles", 0.2f, 0, {0.93f, 0.43f, 0.72f, 0.81f}, {0, 0.14f, 0.22f, 0.43f}, {0.77f, 0.44f, 1.0f, 1.0f},
         {0.02f, 0, 0, 0}},
        {"Houdini", 5.0f, 1, {0, 0, 0, 0.81f}, {0.3f, 0.06f, 0.02f, 0.43f}, {0.4f, 0.43f, 0.39f, 1.0f},
         {0.28f, 0.32f, 0.36f, 0}},
        {"Smoky", 0.2f, 1, {1.0f, 0, 0, 0.81f}, {0.3f, 0.06f, 0.02f, 0.43f}, {0.43f, 0.06f, 0.39f, 1.0f},
         {0.28f, 0.32f, 0.36f, 0}},
        {"Burpy", 0.2f, 1, {0.35f, 0.8f, 0.15f, 0.81f}, {0.12f, 0.2f, 0.2f, 0.43f}, {0.35f, 0.8f, 0.15f, 1.0f},
         {0.12f, 0.25f, 0.1f, 0}},
        {"Perky", 3.0f, 2, {0.57f, 0.3f, 0.1f, 0.81f}, {0, 0.1f, 0, 0}, {0.57f, 0.3f, 0.1f, 1.0f}, {0.1f, 0.1f, 0.1f, 0}},
    };
    int ability = 0;
    for (const Row& row : rows) {
        Ref<BirdType> type = Ref<BirdType>::adopt(NSMake<BirdType>([&](BirdType* t) { return t->initWithName(row.name); }));
        type->setAbility(ability++);
        type->setMaxAbilityTime(row.maxAbilityTime);
        type->setBeakType(row.beakType);
        type->setFeatherStartColor(row.start);
        type->setFeatherStartColorVar(row.startVar);
        type->setFeatherEndColor(row.end);
        type->setFeatherEndColorVar(row.endVar);
        addBirdType(type.get());
    }
    return true;
}

BirdType* BirdTypeManager::getBirdTypeAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return static_cast<BirdType*>(birdTypes_->objectAtIndex(static_cast<unsigned>(index)));
}

void BirdTypeManager::addBirdType(BirdType* type) {
    if (type) birdTypes_->addObject(type);
}
