/*
 * Builds the engine's services and holds the three objects they share: the engine, the default
 * sprite sheet and the physics world. The first Instance call makes the crash handler, then the
 * engine object, then the other services one by one, with the sheet and the world set partway
 * through; later calls only return the stored engine. Until their step is reached, the sheet and
 * the world read as nullptr. The shared pointers have no lock.
 */
#include "GameEngineBase.h"

#include <cstdlib>

#include "Platforms/EAGLView.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "GameEngineAds.h"
#include "GameEngineAnalytics.h"
#include "GameEngineAnimationProvider.h"
#include "GameEngineAudio.h"
#include "GameEngineCamera.h"
#include "GameEngineController.h"
#include "GameEngineCrashHandler.h"
#include "GameEngineDevice.h"
#include "GameEngineGL.h"
#include "GameEngineInAppPurchase.h"
#include "GameEngineMath.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineMisc.h"
#include "GameEngineNewsFeed.h"
#include "GameEngineNewsService.h"
#include "GameEngineParticleManager.h"
#include "GameEnginePhysic.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineRandom.h"
#include "GameEngineReachabilityManager.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "GameEngineVuzovedev.h"

NS_IMPLEMENT_CLASS(GameEngineBase, NSObject)

namespace {
GameEngineBase* g_engine = nullptr;
GameEngineSpriteSheet* g_spriteSheet = nullptr;
GameEnginePhysicWorld* g_physicWorld = nullptr;

// The game's subclass when one is linked in, else the base.
NSClass* engineClass() {
    // A class named GameEngine that does not derive from GameEngineBase is passed over, so the
    // class chosen here can be cast to GameEngineBase after alloc.
    NSClass* game = NSClassFromString("GameEngine");
    if (game && game->isSubclassOf(GameEngineBase::staticClass())) return game;
    return GameEngineBase::staticClass();
}

// Logs only after the accessor has returned. If start-up stops, the last name logged is the last
// service finished, and the one after it is the place to look.
template <class T>
void create(const char* name, T* (*instance)()) {
    instance();
    NSLog("GameEngineBase: created %s", name);
}
}  // namespace

GameEngineBase* GameEngineBase::Instance() {
    // Also taken during the first call, once the engine is stored: a service that asks for the
    // engine while being made gets it back instead of restarting the sequence, though services
    // further down may not exist yet.
    if (g_engine) return g_engine;

    // Made before the engine object, so the handler exists while the engine and the remaining
    // services are built.
    create("GameEngineCrashHandler", &GameEngineCrashHandler::Instance);

    NSClass* cls = engineClass();
    auto* engine = dynamic_cast<GameEngineBase*>(cls->alloc());
    NSAssert(engine != nullptr, "%s cannot be built", cls->name());
    if (!engine->init()) {
        engine->release();
        NSAssert(false, "%s refused to initialise", cls->name());
    }
    // Stored first: the singletons made below may reach the engine object.
    g_engine = engine;
    NSLog("GameEngineBase: created %s", cls->name());

    create("GameEngineCamera", &GameEngineCamera::Instance);
    create("GameEngineRandom", &GameEngineRandom::Instance);
    create("GameEngineStorage", &GameEngineStorage::Instance);
    create("GameEngineStatistics", &GameEngineStatistics::Instance);
    create("GameEngineDevice", &GameEngineDevice::Instance);
    create("GameEngineMath", &GameEngineMath::Instance);
    create("GameEngineMisc", &GameEngineMisc::Instance);
    create("GameEngineGL", &GameEngineGL::Instance);
    create("GameEnginePhysic", &GameEnginePhysic::Instance);
    create("GameEngineAudio", &GameEngineAudio::Instance);
    // For benchmarks: BIRD_SOCIAL_START=late starts the social client once
    // the first frame is shown, =off not at all (until a button asks for
    // it), so that the usual start and frames can be set beside them.
    const char* start = std::getenv("BIRD_SOCIAL_START");
    // getenv answers null for an unset variable, and a std::string must not be built from a null
    // pointer.
    const std::string socialStart = start ? start : "";
    // The match is exact, so a value such as LATE counts as neither word and creates the client at
    // once. With late, the services below are made first and cannot rely on the client during
    // their own set-up.
    if (socialStart == "late")
        EAGLView::afterNextPresent([] { create("GameEngineVuzovedev", &GameEngineVuzovedev::Instance); });
    else if (socialStart != "off")
        create("GameEngineVuzovedev", &GameEngineVuzovedev::Instance);
    create("GameEngineInAppPurchase", &GameEngineInAppPurchase::Instance);
    create("GameEngineAnalytics", &GameEngineAnalytics::Instance);
    create("GameEngineMenuLayer", &GameEngineMenuLayer::Instance);
    create("GameEngineController", &GameEngineController::Instance);

    // Services created above this step would get nullptr from spriteSheet() during their set-up;
    // those created below can use the sheet.
    setSpriteSheet(GameEngineSpriteSheet::spriteSheetWithFile("gameEngineSpriteSheetDefault"));
    NSLog("GameEngineBase: created %s", "GameEngineSpriteSheet gameEngineSpriteSheetDefault");
    setPhysicWorld(GameEnginePhysicWorld::worldWithGravity(CGPointZero));
    NSLog("GameEngineBase: created %s", "GameEnginePhysicWorld");

    create("GameEngineAnimationProvider", &GameEngineAnimationProvider::Instance);
    create("GameEngineParticleManager", &GameEngineParticleManager::Instance);
    create("GameEngineAds", &GameEngineAds::Instance);
    // The news feed asks the reachability manager (made on first use) before
    // each download, the first one already while it is made.
    GameEngineNewsFeed::setInternetReachableProbe(
        [] { return GameEngineReachabilityManager::Instance()->isInternetReachable(); });
    create("GameEngineNewsFeed", &GameEngineNewsFeed::Instance);
    create("GameEngineNewsService", &GameEngineNewsService::Instance);
    return g_engine;
}

// Not null as soon as the engine is stored, so an answer here does not prove that every service
// has been created.
GameEngineBase* GameEngineBase::existingInstance() { return g_engine; }

GameEngineSpriteSheet* GameEngineBase::spriteSheet() { return g_spriteSheet; }

void GameEngineBase::setSpriteSheet(GameEngineSpriteSheet* sheet) { NSAssignRetained(g_spriteSheet, sheet); }

GameEnginePhysicWorld* GameEngineBase::physicWorld() { return g_physicWorld; }

void GameEngineBase::setPhysicWorld(GameEnginePhysicWorld* world) { NSAssignRetained(g_physicWorld, world); }

// When engineClass falls back to the base class, start-up still runs through and the missing game
// shows only here.
void GameEngineBase::runGame() { NSAssert(false, "You must override runGame in the game specific GameEngine file"); }
