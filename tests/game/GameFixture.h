#pragma once
// The game's one scene in the tests' world (GameTestSupport.h), over a
// fresh store and without network or music: frames are stepped by hand
// with the game's fixed 1/60 s, touches go through the touch dispatcher as
// the view delivers them. The scene lives for the whole program, as in the
// game; while a test runs, its play layer holds the default sprite sheet.
#include <gtest/gtest.h>

#include <string>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "CCSpriteBatchNode.h"
#include "Foundation/NSAutoreleasePool.h"
#include "GameEngineAudio.h"
#include "GameEngineBase.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineNewsFeed.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "GameTestSupport.h"
#include "LrGame.h"
#include "Platforms/CCTouchDispatcher.h"
#include "ScGame.h"
#include "SceneController.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

class GameFixture : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        GameEngineNewsFeed::setInternetReachableProbe([] { return false; });
        GameEngineStorage::reset();
        // No music: its streaming thread would outlive the test program's audio.
        GameEngineAudio::Instance()->setDisabled(true);
        scene = SceneController::Instance()->scGame();
        if (!scene) {
            Ref<ScGame> made = Ref<ScGame>::adopt(NSMake<ScGame>([](ScGame* s) { return s->init(); }));
            SceneController::Instance()->setScGame(made.get());
            scene = made.get();
            scene->onEnter();
        }
        moveSheetTo(scene->lrGame());
        GameHelper::Instance()->setGameLayer(scene->lrGame());
        scene->showSummary(false);
        scene->showPause(false);
        scene->hideTutorial();
        scene->showMenu();
        step(2);
    }
    void TearDown() override {
        scene->showSummary(false);
        scene->showPause(false);
        scene->hideTutorial();
        scene->showMenu();
        GameEngineAudio::Instance()->setDisabled(true);
        // The other tests' objects draw on the environment's layer.
        moveSheetTo(gametest::playLayer());
        GameHelper::Instance()->setGameLayer(gametest::playLayer());
        GameEngineStorage::reset();
        GameTest::SetUp();
    }
    static void moveSheetTo(CCNode* layer) {
        CCSpriteBatchNode* batch = GameEngineBase::spriteSheet()->spriteBatchNode();
        if (batch->parent() == layer) return;
        if (batch->parent()) batch->removeFromParentAndCleanup(false);
        layer->addChild(batch, 1);
    }

    // Frames of the fixed step, each with its own autorelease pool.
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            NSAutoreleasePool pool;
            CCScheduler::sharedScheduler()->tick(1.0f / 60);
        }
    }
    static void seconds(float s) { step(static_cast<int>(s * 60 + 0.5f)); }

    // A touch at a logical point, as the view reports it.
    static UITouch* touchAt(CGPoint logical) {
        UITouch* touch = NSCreate<UITouch>();
        touch->placeAt(CCDirector::sharedDirector()->convertToUI(logical));
        return touch;
    }
    static void press(UITouch* touch) {
        CCTouchDispatcher::sharedDispatcher()->touchesBegan(UITouchSet::setWithObject(touch), nullptr);
    }
    static void release(UITouch* touch) {
        CCTouchDispatcher::sharedDispatcher()->touchesEnded(UITouchSet::setWithObject(touch), nullptr);
    }
    static void tap(CGPoint logical) {
        UITouch* touch = touchAt(logical);
        press(touch);
        release(touch);
    }
    static void tap(float x, float y) { tap(CGPointMake(x, y)); }

    static bool shows(GameEngineMenuLayer* layer) { return layer && layer->visible(); }
    static GameEngineStorage* store() { return GameEngineStorage::Instance(); }

    ScGame* scene = nullptr;
};
