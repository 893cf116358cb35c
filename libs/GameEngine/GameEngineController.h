#pragma once
// The scene controller, reached through Instance(): builds data-driven scenes
// by class name on first use, keeps them by name and shows them.
#include <string>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCScene;

class GameEngineController : public NSObject {
    NS_CLASS(GameEngineController, NSObject)

    static GameEngineController* Instance();

    bool init() override;

    // The scene kept under `name`, or a new one: an instance of the class of
    // that name, sent "initFromDict:sceneName:" with the menu description
    // "menu" and the name. The director starts with it, or it replaces the
    // running scene; a scene already shown stays as it is. An unknown class or
    // a failed initialiser logs and shows nothing.
    void showScene(const std::string& name, bool transition);

    // The scene built under `name`, nullptr before it was.
    CCScene* sceneNamed(const std::string& name) const;

private:
    Ref<NSMutableDictionary> scenes_;
};
