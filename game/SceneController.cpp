#include "SceneController.h"

#include "CCDirector.h"
#include "CCTransitionScene.h"
#include "Foundation/NSArray.h"
#include "GameEngineAudio.h"
#include "GameEngineStorage.h"
#include "ScGame.h"

NS_IMPLEMENT_CLASS(SceneController, NSObject)

SceneController* SceneController::Instance() {
    static SceneController* controller = nullptr;
    if (!controller) controller = NSMake<SceneController>([](SceneController* c) { return c->init(); });
    return controller;
}

void SceneController::showGameScene() {
    if (!scGame_) {
        scGame_ = NSCreate<ScGame>();
        scGame_->showMenu();
    }
    CCDirector* director = CCDirector::sharedDirector();
    // The scene already on stage, or on its way there through the fade, stays
    // as it is: a fade from the scene to itself is refused by the transition,
    // and would leave the scene exited once it ended.
    NSObject* top = director->scenesStack() ? director->scenesStack()->lastObject() : nullptr;
    if (top == scGame_.get()) return;
    if (auto* fading = NSCast<CCTransitionScene>(top); fading && fading->inScene() == scGame_.get()) return;
    CCTransitionFade* fade = CCTransitionFade::transitionWithDuration(1.0f, scGame_.get(), ccc3(255, 255, 255));
    if (director->runningScene())
        director->replaceScene(fade);
    else
        director->runWithScene(fade);
}

void SceneController::showGame() {
    if (scGame_) scGame_->showGame();
    GameEngineAudio* audio = GameEngineAudio::Instance();
    if (GameEngineStorage::Instance()->getIntValueForKey("gamesPlayed") >= 1 && !audio->backgroundMusicInGameEnabled())
        audio->fadeBackgroundTo(0.0f);
}

void SceneController::showMenu() {
    if (scGame_) scGame_->showMenu();
}

void SceneController::showGameMode() {
    if (scGame_) scGame_->showGameMode();
}

void SceneController::showOptions() {
    if (scGame_) scGame_->showOptions();
}

void SceneController::showMoreGames() {
    if (scGame_) scGame_->showMoreGames();
}

void SceneController::showShop() {
    if (scGame_) scGame_->showShop();
}
