// The play layer's run: touches, the state machine at its fixed step, deaths,
// pause, the tutorial and reset, on the game tests' world with one play layer
// for the whole program, as in the game.
#include <gtest/gtest.h>

#include "Bird.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CoinManager.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "GameEngine.h"
#include "GameEngineAudio.h"
#include "GameEngineBase.h"
#include "GameEngineCamera.h"
#include "GameEngineParticleManager.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "GamePilot.h"
#include "GameTestSupport.h"
#include "ImageFixtures.h"
#include "LrGame.h"
#include "Plane.h"
#include "ScGame.h"
#include "Spike.h"
#include "SpikeManager.h"
#include "Stats.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

namespace {

class PlayLayer : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        GameEngineStorage::reset();
        if (!game_) {
            // No music: its streaming thread would outlive the test program's audio.
            GameEngineAudio::Instance()->setDisabled(true);
            game_ = NSCreate<LrGame>();
            game_->retain();
        } else {
            moveSheetTo(game_);
        }
        GameHelper::Instance()->setGameLayer(game_);
        game_->showMenu();
        game_->showNest(false);
        game_->hideMenu();  // a fresh run waiting in the tree
    }
    void TearDown() override {
        game_->showMenu();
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

    // A finger at a layout point (x right, y up).
    UITouch* finger(float x, float y) {
        UITouch* t = NSCreate<UITouch>();
        t->placeAt(CCDirector::sharedDirector()->convertToUI(CGPointMake(x, y)));
        return t;
    }
    void begin(UITouch* t) { game_->ccTouchesBegan(UITouchSet::setWithObject(t), nullptr); }
    void end(UITouch* t) { game_->ccTouchesEnded(UITouchSet::setWithObject(t), nullptr); }
    void tap(float x, float y) {
        UITouch* t = finger(x, y);
        begin(t);
        end(t);
    }
    // Frames until the state leaves `state`, at most `limit`; the count.
    int stepsWhile(int state, int limit) {
        int n = 0;
        while (game_->gameState() == state && n < limit) {
            NSAutoreleasePool pool;
            game_->tick(1.0f / 30);  // a slow frame: the game still steps 1/60 s
            ++n;
        }
        return n;
    }
    unsigned effects() { return GameEngineParticleManager::Instance()->particleEffects()->count(); }

    static LrGame* game_;
    GameHelper* gh = GameHelper::Instance();
    Bird* bird = Bird::Instance();
};

LrGame* PlayLayer::game_ = nullptr;

TEST_F(PlayLayer, RightHalfStartsTheRunAndFlapsAtOnce) {
    ASSERT_EQ(game_->gameState(), kLrGameStateWaiting);
    EXPECT_TRUE(bird->sitsInTree());
    for (int frame = 0; frame < 10; ++frame) game_->tick(1.0f / 60);  // waiting: nothing moves
    EXPECT_EQ(GameEngineCamera::Instance()->offset().x, 0);
    EXPECT_FLOAT_EQ(bird->getScreenPosition().y, 151);
    EXPECT_EQ(bird->speedY(), 0);
    EXPECT_EQ(bird->flyTime(), 0);

    UITouch* t = finger(400, 160);
    begin(t);
    EXPECT_EQ(game_->gameState(), kLrGameStateFlying);
    EXPECT_TRUE(bird->gravityTouched());
    EXPECT_FALSE(bird->sitsInTree());
    EXPECT_EQ(GameEngineStorage::Instance()->getIntValueForKey("gamesPlayed"), 1);
    EXPECT_FALSE(game_->stats()->isShowingStartInfo());
    game_->tick(1.0f / 60);  // frame 10, the touch's own: the run's first step
    EXPECT_FLOAT_EQ(bird->speedY(), 0.6f);  // already climbing
    EXPECT_FLOAT_EQ(bird->getScreenPosition().y, 151.3f);
    EXPECT_FLOAT_EQ(bird->flyTime(), 1.0f / 60);
    EXPECT_FLOAT_EQ(GameEngineCamera::Instance()->offset().x, 2.5f);
    end(t);
    EXPECT_FALSE(bird->gravityTouched());
    EXPECT_EQ(game_->gravityTouch(), nullptr);
}

TEST_F(PlayLayer, TheMiddleCountsAsTheLeftHalf) {
    tap(240, 160);
    EXPECT_EQ(game_->gameState(), kLrGameStateWaiting);
    EXPECT_FALSE(bird->gravityTouched());
    EXPECT_FALSE(bird->abilityTouched());  // no seeds
    EXPECT_EQ(GameEngineStorage::Instance()->getIntValueForKey("gamesPlayed"), 0);

    gh->setCollectedStars(2);
    UITouch* t = finger(100, 160);
    begin(t);
    EXPECT_FALSE(bird->abilityTouched());
    gh->setCollectedStars(3);
    begin(t);
    EXPECT_TRUE(bird->abilityTouched());
    EXPECT_EQ(game_->abilityTouch(), t);
    end(t);
    EXPECT_FALSE(bird->abilityTouched());
}

TEST_F(PlayLayer, AFreeFallEndsTheRunWhereTheFlightRuleSaysExceptInTheEasiestCave) {
    // From y 151 the speed drops 0.75 a step to the floor of -11.5, and y
    // moves by half the speed: below the ground at 10 on the 32nd step.
    tap(400, 160);
    EXPECT_EQ(stepsWhile(kLrGameStateFlying, 200), 32);
    EXPECT_EQ(gh->deathReason(), GameHelperDeathReasonGround);
    EXPECT_EQ(gh->finalScore(), 8);  // 32 x 2.5 points: 8 m
    EXPECT_TRUE(bird->isFalling());

    resetWorld(0);
    game_->reset(true);
    tap(400, 160);
    EXPECT_EQ(stepsWhile(kLrGameStateFlying, 120), 120);  // 2 s on the ground, still alive
    EXPECT_EQ(gh->deathReason(), 0);
}

TEST_F(PlayLayer, HoldingToTheCeilingAtFullClimbKills) {
    begin(finger(400, 160));
    // +0.6 a step up to the cap of 10, then 5 points a step: past 310 on step 40.
    EXPECT_EQ(stepsWhile(kLrGameStateFlying, 200), 40);
    EXPECT_EQ(gh->deathReason(), GameHelperDeathReasonGround);
}

TEST_F(PlayLayer, DyingTwelveStepsThenSummaryThenAfterTheGame) {
    tap(400, 160);
    stepsWhile(kLrGameStateFlying, 200);
    ASSERT_EQ(game_->gameState(), kLrGameStateDying);

    // A free body shows how far the world steps in one frame.
    GameEnginePhysicObject* probe = NSCreate<GameEnginePhysicObject>();
    ASSERT_TRUE(probe->createCircleBody(GameEngineBase::physicWorld(), CGPointMake(-5000, -5000), 2, 1, 0, 0,
                                        false, true));
    const auto travel = [&] {
        probe->setPos(CGPointMake(-5000, -5000));
        probe->setVelocity(CGPointMake(6, 0));
        game_->tick(1.0f / 60);
        return probe->getPosX() + 5000;
    };
    const float dying = travel();
    EXPECT_EQ(stepsWhile(kLrGameStateDying, 50), 11);  // 12 steps in all
    EXPECT_EQ(game_->gameState(), kLrGameStateGameOver);
    game_->tick(1.0f / 60);
    EXPECT_EQ(game_->gameState(), kLrGameStateAfterGame);
    EXPECT_FALSE(game_->stats()->visible());
    const float after = travel();
    EXPECT_NEAR(dying, 2 * after, 0.01f);  // two world steps a frame while dying, one after
    probe->destroyBody();

    gh->setMustReset(true);
    game_->tick(1.0f / 60);
    EXPECT_EQ(game_->gameState(), kLrGameStateWaiting);
    EXPECT_FALSE(gh->mustReset());
}

TEST_F(PlayLayer, TwoDeathsInOneStepKeepTheFirstReasonAndDieOnce) {
    tap(400, 160);
    game_->tick(1.0f / 60);
    // The ground rule has spoken in the bird's step; a spike hit comes after it.
    gh->setDeathReason(GameHelperDeathReasonGround);
    Spike* spike = SpikeManager::Instance()->getLastSpike();
    ASSERT_NE(spike, nullptr);
    spike->setCollisionType(2);
    const unsigned before = effects();
    game_->checkBirdCollisions();
    game_->checkBirdCollisions();
    EXPECT_EQ(gh->deathReason(), GameHelperDeathReasonGround);
    EXPECT_EQ(game_->gameState(), kLrGameStateDying);
    EXPECT_EQ(effects(), before + 1);  // one feather burst
}

TEST_F(PlayLayer, BorderContactAndGrazesGiveFeatherPuffs) {
    tap(400, 160);
    game_->tick(1.0f / 60);
    const unsigned before = effects();
    bird->setRequestGroundTouchEffect(true);
    game_->tick(1.0f / 60);
    EXPECT_FALSE(bird->requestGroundTouchEffect());
    EXPECT_EQ(effects(), before + 1);

    Spike* spike = SpikeManager::Instance()->getLastSpike();
    ASSERT_NE(spike, nullptr);
    spike->setCollisionType(1);
    game_->checkBirdCollisions();
    game_->checkBirdCollisions();  // one puff per spike
    EXPECT_TRUE(spike->handledSpikeTouch());
    EXPECT_EQ(effects(), before + 2);
    EXPECT_EQ(gh->deathReason(), 0);
}

TEST_F(PlayLayer, PauseButtonOnlyWhileTheDisplayShows) {
    tap(30, 300);
    EXPECT_TRUE(game_->isPause());
    EXPECT_FALSE(game_->stats()->isShowingStartInfo());  // in the tree the info hides
    const float x = GameEngineCamera::Instance()->offset().x;
    game_->tick(1.0f / 60);
    EXPECT_EQ(GameEngineCamera::Instance()->offset().x, x);
    game_->setPause(false);
    EXPECT_TRUE(game_->stats()->isShowingStartInfo());  // and comes back

    tap(400, 160);  // flying: resuming leaves the info hidden
    tap(30, 300);
    EXPECT_TRUE(game_->isPause());
    game_->setPause(false);
    EXPECT_FALSE(game_->stats()->isShowingStartInfo());

    game_->stats()->show(false);
    tap(30, 300);
    EXPECT_FALSE(game_->isPause());
    game_->showMenu();
    tap(30, 300);
    EXPECT_FALSE(game_->isPause());
}

TEST_F(PlayLayer, StepsOfFlightLeaveOutPausedFrames) {
    NSLogCapture log;
    tap(400, 160);  // one flap, then the fall
    int flown = 0;
    for (int i = 0; i < 5; ++i, ++flown) game_->tick(1.0f / 60);
    tap(30, 300);
    ASSERT_TRUE(game_->isPause());
    for (int i = 0; i < 40; ++i) game_->tick(1.0f / 60);
    EXPECT_EQ(game_->flightSteps(), 5u);
    game_->setPause(false);
    while (game_->gameState() == kLrGameStateFlying && flown < 600) {
        game_->tick(1.0f / 60);
        ++flown;
    }
    ASSERT_EQ(game_->gameState(), kLrGameStateDying);
    EXPECT_EQ(game_->flightSteps(), static_cast<unsigned long>(flown));
    EXPECT_TRUE(log.contains("after " + std::to_string(flown) + " steps of flight")) << flown;
}

TEST_F(PlayLayer, TutorialTakesThreeTouchesToClose) {
    game_->showTutorial(true);
    ASSERT_NE(game_->spTutorial1(), nullptr);
    EXPECT_TRUE(game_->spTutorial1()->visible());
    UITouch* held = finger(400, 160);
    begin(held);  // only arms page turning once it lifts
    EXPECT_TRUE(game_->spTutorial1()->visible());
    EXPECT_EQ(game_->gameState(), kLrGameStateWaiting);
    end(held);
    tap(100, 100);
    EXPECT_FALSE(game_->spTutorial1()->visible());
    EXPECT_TRUE(game_->spTutorial2()->visible());
    EXPECT_TRUE(game_->isShowingTutorial());
    tap(100, 100);
    EXPECT_FALSE(game_->isShowingTutorial());
    EXPECT_EQ(game_->spTutorial1()->parent(), nullptr);
    EXPECT_TRUE(GameEngineStorage::Instance()->getBoolValueForKey("didTutorial"));
}

TEST_F(PlayLayer, ResetReturnsEveryObjectToItsStart) {
    gh->setCollectedStars(5);
    begin(finger(400, 160));
    stepsWhile(kLrGameStateFlying, 40);
    ASSERT_EQ(game_->gameState(), kLrGameStateDying);
    game_->tick(1.0f / 60);

    game_->reset(true);
    EXPECT_EQ(game_->gameState(), kLrGameStateWaiting);
    EXPECT_EQ(GameEngineCamera::Instance()->offset().x, 0);
    EXPECT_EQ(game_->timeInDyingState(), 0);
    EXPECT_EQ(game_->slowMotionFactor(), 1.0f);
    EXPECT_FALSE(game_->isPause());
    EXPECT_EQ(game_->gravityTouch(), nullptr);
    EXPECT_EQ(game_->abilityTouch(), nullptr);
    EXPECT_EQ(gh->deathReason(), 0);
    EXPECT_EQ(gh->finalScore(), -1);
    EXPECT_EQ(gh->collectedStars(), 0);  // the stored count
    EXPECT_EQ(game_->stats()->score(), 0);
    EXPECT_TRUE(game_->stats()->visible());
    EXPECT_TRUE(bird->sitsInTree());
    EXPECT_FALSE(bird->isFalling());
    EXPECT_FALSE(bird->gravityTouched());
    EXPECT_FLOAT_EQ(bird->getScreenPosition().y, 151);
    EXPECT_FALSE(Plane::Instance()->isActive());
    EXPECT_FALSE(CoinManager::Instance()->isCoinActive());
    EXPECT_EQ(effects(), 0u);
    ASSERT_NE(SpikeManager::Instance()->getLastSpike(), nullptr);  // the start spikes
    EXPECT_LT(SpikeManager::Instance()->getLastSpike()->worldX(), 330 + 118);
}

// A run steered by the pilot, drawn at fixed frames over the cave background:
// in the tree, between spikes, the plane, the fall. The frames land in the
// build folder as run-tree.png, run-flight.png, run-plane.png, run-fall.png.
TEST_F(PlayLayer, ReviewFramesOfASteeredRun) {
    GameHelper::setFixedSeed(14);
    game_->reset(true);
    CCLayer* stage = CCLayer::node();
    CCSprite* paper = CCSprite::spriteWithFile("back_l4.pvr");
    ASSERT_NE(paper, nullptr);
    paper->setPosition(CGPointMake(240, 160));
    stage->addChild(paper);
    stage->addChild(game_);
    // Running, so that actions and particles move; the loop below ticks the game itself.
    stage->onEnter();
    game_->unschedule(sel("tick:"));
    // Half size (each pixel the mean of four), small enough to keep for review.
    const auto shoot = [&](const std::string& name) {
        const std::vector<uint8_t> full = gametest::renderFrame(stage);
        std::vector<uint8_t> half(240 * 160 * 4);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int k = 0; k < 4; ++k)
                        sum += full[((static_cast<size_t>(2 * y + k / 2)) * 480 + 2 * x + k % 2) * 4 + c];
                    half[(static_cast<size_t>(y) * 240 + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
                }
        EXPECT_TRUE(fixtures::writeFile(std::string(BIRD_BINARY_DIR) + "/run-" + name + ".png",
                                        fixtures::encodeRGBAPNG(240, 160, half)));
    };
    shoot("tree");
    gametest::Pilot pilot(game_);
    int frame = 0, planeFrame = -1, deathFrame = -1;
    while (frame < 60 * 120 && (deathFrame < 0 || frame < deathFrame + 20)) {
        NSAutoreleasePool pool;
        if (game_->gameState() <= kLrGameStateFlying) pilot.step();
        game_->tick(1.0f / 60);
        CCScheduler::sharedScheduler()->tick(1.0f / 60);  // the actions: fades and pulses
        ++frame;
        if (frame == 240) shoot("flight");
        if (planeFrame < 0 && Plane::Instance()->isActive() && Plane::Instance()->sprite()->position().x < 300) {
            planeFrame = frame;
            shoot("plane");
        }
        if (deathFrame < 0 && game_->gameState() == kLrGameStateDying) deathFrame = frame;
        if (deathFrame >= 0 && frame == deathFrame + 8) shoot("fall");
    }
    stage->onExit();
    stage->removeChild(game_, false);
    GameHelper::setFixedSeed(std::nullopt);
    EXPECT_GT(deathFrame < 0 ? frame : deathFrame, 600) << "the pilot flies at least ten seconds";
    std::printf("steered run: plane at frame %d, death at frame %d, %d m\n", planeFrame, deathFrame, gh->finalScore());
}

TEST_F(PlayLayer, HoldingHeightCostsThreeSeedsOncePerTouch) {
    ASSERT_EQ(bird->birdType()->ability(), 0);  // the first kind holds its height
    gh->setCollectedStars(4);
    tap(400, 160);
    game_->tick(1.0f / 60);
    UITouch* left = finger(100, 160);
    begin(left);
    for (int i = 0; i < 30; ++i) game_->tick(1.0f / 60);  // 0.5 s of a 2 s window
    EXPECT_TRUE(bird->doingAbility());
    EXPECT_EQ(bird->speedY(), 0);
    EXPECT_EQ(gh->collectedStars(), 1);
    EXPECT_EQ(GameEngineStorage::Instance()->getIntValueForKey("abilitiesActivated"), 1);
    end(left);
    game_->tick(1.0f / 60);
    game_->tick(1.0f / 60);
    EXPECT_FALSE(bird->doingAbility());
    begin(left);  // one seed: not armed
    EXPECT_FALSE(bird->abilityTouched());

    // Seeds never go below nothing.
    gh->setCollectedStars(4);
    game_->executeAbility();
    game_->executeAbility();
    EXPECT_EQ(gh->collectedStars(), 0);
}

TEST_F(PlayLayer, TheSceneHoldsItsLayersInDrawingOrder) {
    ScGame* scene = NSCreate<ScGame>();
    ASSERT_NE(scene, nullptr);
    CCArray* children = scene->children();
    ASSERT_GE(children->count(), 2u);
    EXPECT_NE(dynamic_cast<CCSprite*>(children->objectAtIndex(0)), nullptr);  // the background
    EXPECT_EQ(children->objectAtIndex(1), scene->lrGame());
    EXPECT_EQ(scene->lrGame()->delegate(), scene);
    // The screens in their order; the summary and pause off the tree.
    unsigned next = 2;
    const std::vector<CCNode*> screens = {scene->lrMenu(), scene->lrGameMode(), scene->lrMoreGames(),
                                          scene->lrShop(), scene->lrOptions()};
    for (CCNode* screen : screens) {
        ASSERT_NE(screen, nullptr);
        ASSERT_LT(next, children->count());
        EXPECT_EQ(children->objectAtIndex(next++), screen);
    }
    EXPECT_EQ(children->count(), next);
    EXPECT_EQ(scene->lrMenu()->sceneDel(), scene);
    EXPECT_EQ(scene->lrPause()->delegate(), scene->lrGame());
    EXPECT_FALSE(scene->summaryVisible());
    EXPECT_FALSE(scene->pauseVisible());

    scene->showSummary(true);
    scene->showSummary(true);
    EXPECT_TRUE(scene->summaryVisible());
    EXPECT_EQ(children->count(), next + 1);
    EXPECT_EQ(children->lastObject(), scene->lrSummary());
    scene->showSummary(false);
    scene->showSummary(false);
    EXPECT_FALSE(scene->summaryVisible());
    EXPECT_EQ(children->count(), next);

    // The menu covers the run; the game screen starts a run in the tree.
    scene->showGame();
    EXPECT_FALSE(scene->lrGame()->menuActive());
    EXPECT_EQ(scene->lrGame()->gameState(), kLrGameStateWaiting);
    scene->showMenu();
    EXPECT_TRUE(scene->lrGame()->menuActive());
    EXPECT_TRUE(scene->lrGame()->nest()->isShowing());
}

TEST(GameProducts, IdentifiersFollowTheDevice) {
    const auto phone = GameEngine::products(false), pad = GameEngine::products(true);
    ASSERT_EQ(phone.size(), 4u);
    ASSERT_EQ(pad.size(), 4u);
    const char* phoneIds[] = {"UnlockAllBirds", "Burpy", "Perky", "SeedPack5"};
    const char* padIds[] = {"com.studio.BirdGameHD.UnlockAllBirds", "com.studio.BirdGameHD.Burpy",
                            "com.studio.BirdGameHD.Perky", "com.studio.BirdGameHD.SeedPack5FIX"};
    const char* images[] = {"inAppBirdPack.png", "inAppBurpy.png", "inAppPerky.png", "inAppSeeds.png"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(phone[i].productId, phoneIds[i]);
        EXPECT_EQ(pad[i].productId, padIds[i]);
        EXPECT_EQ(phone[i].imagePath, images[i]);
        EXPECT_EQ(pad[i].imagePath, images[i]);
        EXPECT_EQ(phone[i].consumable, i == 3);
    }
}

}  // namespace
