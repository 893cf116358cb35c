#include "GameEngineStorage.h"

#include "Foundation/NSNumber.h"
#include "Foundation/NSValueConversions.h"

NS_IMPLEMENT_CLASS(GameEngineStorage, NSObject)

GameEngineStorage* GameEngineStorage::Instance() {
    static GameEngineStorage* storage = nullptr;
    if (!storage) storage = NSMake<GameEngineStorage>([](GameEngineStorage* s) { return s->init(); });
    return storage;
}

bool GameEngineStorage::init() {
    preferences_ = NSMutableDictionary::dictionary();
    return true;
}

void GameEngineStorage::initValueForKey(const std::string& key, int value) {
    if (preferences_->objectForKey(key)) return;
    preferences_->setObject(NSNumber::numberWithInt(value), key);
}

bool GameEngineStorage::getBoolValueForKey(const std::string& key) const {
    NSObject* value = preferences_->objectForKey(key);
    return value ? NSBoolValue(value) : false;
}

void GameEngineStorage::setValueForKey(const std::string& key, bool value) {
    preferences_->removeObjectForKey(key);
    preferences_->setObject(NSNumber::numberWithBool(value), key);
}
