#include "GameEngineController.h"

#include "CCDirector.h"
#include "CCScene.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSLog.h"

NS_IMPLEMENT_CLASS(GameEngineController, NSObject)

namespace {
// Builds the scene of the class named `name`; nullptr when there is none or it refuses.
CCScene* buildScene(const std::string& name) {
    NSClass* cls = NSClassFromString(name);
    static const SEL initFromDict = sel("initFromDict:sceneName:");
    if (!cls || !cls->instancesRespondToSelector(initFromDict) || !cls->isSubclassOf(CCScene::staticClass()))
        return nullptr;
    NSObject* made = cls->alloc();
    if (!made) return nullptr;
    bool ok = false;
    try {
        // The initialiser answers success, or the object as an init method would.
        NSArg result = made->performSelector(initFromDict, std::string("menu"), name);
        if (auto* b = std::get_if<bool>(&result)) ok = *b;
        else if (auto* o = std::get_if<NSObject*>(&result)) ok = *o == made;
    } catch (...) {
        made->release();
        throw;
    }
    if (!ok) {
        made->release();
        return nullptr;
    }
    return static_cast<CCScene*>(made);
}
}  // namespace

GameEngineController* GameEngineController::Instance() {
    static GameEngineController* controller = nullptr;
    if (!controller) controller = NSMake<GameEngineController>([](GameEngineController* c) { return c->init(); });
    return controller;
}

bool GameEngineController::init() {
    scenes_ = NSMutableDictionary::dictionary();
    return true;
}

CCScene* GameEngineController::sceneNamed(const std::string& name) const {
    return NSCast<CCScene>(scenes_->objectForKey(name));
}

void GameEngineController::showScene(const std::string& name, bool transition) {
    CCScene* scene = sceneNamed(name);
    if (!scene) {
        scene = buildScene(name);
        if (!scene) {
            NSLog("showScene: scene '%s' not found", name);
            return;
        }
        scenes_->setObject(scene, name);
        scene->release();
    }
    // The fade through white (1 s) for `transition` joins here with the scene effects.
    (void)transition;
    CCDirectorIOS* director = CCDirector::sharedDirector();
    // A scene already on screen (or about to be) stays: replacing it by itself
    // would clean it up and stop its schedules.
    if (director->runningScene() == scene || director->scenesStack()->lastObject() == scene) return;
    if (director->runningScene() || director->scenesStack()->count() > 0)
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}
