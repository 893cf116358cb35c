#pragma once
// The engine object and the spine of the program: Instance() creates every
// engine singleton once, in a fixed order, and keeps the one engine object,
// an instance of the game's subclass registered under the class name
// "GameEngine" (the base itself when no game is linked in). The game's
// subclass overrides runGame (build and start the first scene) and
// registerInAppPurchaseProducts.
#include "Foundation/NSObject.h"

class GameEnginePhysicWorld;
class GameEngineSpriteSheet;

class GameEngineBase : public NSObject {
    NS_CLASS(GameEngineBase, NSObject)

    // The engine object; the first call creates the singletons (logging each
    // as it is made), later calls create nothing. Main thread only.
    static GameEngineBase* Instance();
    // The engine object when Instance has made it, else nullptr; makes nothing.
    static GameEngineBase* existingInstance();

    // The default sprite sheet "gameEngineSpriteSheetDefault"; nullptr before Instance.
    static GameEngineSpriteSheet* spriteSheet();
    // Replaces the default sheet (retained).
    static void setSpriteSheet(GameEngineSpriteSheet* sheet);
    // The one physics world, without gravity; nullptr before Instance.
    static GameEnginePhysicWorld* physicWorld();
    // Replaces the physics world (retained).
    static void setPhysicWorld(GameEnginePhysicWorld* world);

    // Nothing in the base; the game registers its store products.
    virtual void registerInAppPurchaseProducts() {}
    // Asserts in the base: a game must override it.
    virtual void runGame();
};
