#pragma once
// The play layer, where a run is played. It lives in the game scene for the
// program's whole life, steps every game object by a fixed 1/60 s per frame
// whatever the frame's real duration, turns touches into flaps (right half),
// abilities (left half) and pause, ends the run when the bird dies and hands
// the end to the scene. While a menu covers it, only its decoration moves.
#include "CCLayer.h"
#include "CCParticleSystemQuad.h"
#include "CCSprite.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/Ref.h"
#include "Bird.h"
#include "Nest.h"
#include "Stats.h"
#include "Tree.h"
#include "UIKit/UITouch.h"

class CoinManager;
class GameEngineCamera;
class GameHelper;
class Plane;
class ScGame;
class SpikeManager;

// The run's state.
enum LrGameState {
    kLrGameStateWaiting = 0,   // in the tree, before the first flap
    kLrGameStateFlying = 1,
    kLrGameStateDying = 2,
    kLrGameStateGameOver = 3,  // one frame: the summary is asked for
    kLrGameStateAfterGame = 4,
};

// The game's fixed step.
constexpr float kLrGameStep = 1.0f / 60.0f;

class LrGame : public CCLayer {
    NS_CLASS(LrGame, CCLayer)

    bool init() override;
    ~LrGame() override;

    void onEnter() override;

    // The frame step; dt (the real frame time) reaches only the audio.
    void tick(float dt);
    // The bird, the plane and the physics world after the run, and the debris.
    void doPostGameTick(float dt);

    // A menu covers the layer: no run, the menu music, only decoration.
    void showMenu();
    // A run is about to be played: a fresh run waits in the tree.
    void hideMenu();
    void showNest(bool show);
    // The pause screen up or down; in the tree the start info follows it.
    void setPause(bool pause);
    // Every object back to the state a run starts from.
    void reset(bool restart);
    void showTutorial(bool show);
    void tutorialNext();

    void ccTouchesBegan(UITouchSet* touches, UIEvent* event) override;
    void ccTouchesEnded(UITouchSet* touches, UIEvent* event) override;
    void ccTouchesCancelled(UITouchSet* touches, UIEvent* event) override;

    void checkBirdCollisions();
    void handleBirdDeath();
    // A graze of a spike, or every half second of border contact: feathers, a sound.
    void handleSpikeTouch();
    void handleTreeLeaf();
    void updateLeafEffect(float dt);

    // The abilities: fired before the world moves, settled after the bird moved.
    void handlePreAbility();
    void handlePostAbility();
    // The price of one firing: the count, the achievements and 3 seeds.
    void executeAbility();

    // The scene that shows pause and summary; not retained (the scene owns this layer).
    ScGame* delegate() const { return delegate_; }
    void setDelegate(ScGame* scene) { delegate_ = scene; }
    int gameState() const { return gameState_; }
    bool isPause() const { return isPause_; }
    bool menuActive() const { return menuActive_; }
    bool isShowingTutorial() const { return isShowingTutorial_; }
    bool canSwitchNextTutorial() const { return canSwitchNextTutorial_; }
    float timeInDyingState() const { return timeInDyingState_; }
    float slowMotionFactor() const { return slowMotionFactor_; }
    CGPoint explosionOffset() const { return explosionOffset_; }
    Stats* stats() const { return stats_.get(); }
    Tree* tree() const { return tree_.get(); }
    Nest* nest() const { return nest_.get(); }
    Bird* bird() const { return bird_.get(); }
    UITouch* gravityTouch() const { return gravityTouch_.get(); }
    UITouch* abilityTouch() const { return abilityTouch_.get(); }
    CCSprite* spriteBush1() const { return spriteBush1_.get(); }
    CCSprite* spriteBush2() const { return spriteBush2_.get(); }
    CCSprite* spTutorial1() const { return spTutorial1_.get(); }
    CCSprite* spTutorial2() const { return spTutorial2_.get(); }
    CCParticleSystemQuad* particleLeaf() const { return particleLeaf_.get(); }
    CCParticleSystemQuad* particleTreeLeaf() const { return particleTreeLeaf_.get(); }
    // Frames played since the program started (the log's clock).
    unsigned long stepCount() const { return stepCount_; }
    // Steps the bird has flown in the current run; paused frames do not count.
    unsigned long flightSteps() const { return flightSteps_; }

private:
    void featherBurst(int particles);
    void setBushes(GLubyte opacity, ccColor3B color, bool visible);
    void startRun();

    ScGame* delegate_ = nullptr;
    GameEngineCamera* camera_ = nullptr;
    GameHelper* gh_ = nullptr;
    bool menuActive_ = false;
    Ref<Stats> stats_;
    int gameState_ = kLrGameStateWaiting;
    bool isPause_ = false;
    Ref<CCSprite> spriteBush1_, spriteBush2_;
    Ref<Bird> bird_;
    Plane* plane_ = nullptr;
    SpikeManager* spikeManager_ = nullptr;
    bool handledSpikeCollision_ = false;
    float timeInDyingState_ = 0;
    Ref<UITouch> gravityTouch_, abilityTouch_;
    Ref<CCParticleSystemQuad> particleLeaf_, particleTreeLeaf_;
    float timeBeforeChangeLeafEffect_ = 0;
    CoinManager* coinManager_ = nullptr;
    Ref<Tree> tree_;
    Ref<CCSprite> spTutorial1_, spTutorial2_;
    bool isShowingTutorial_ = false, canSwitchNextTutorial_ = false;
    Ref<Nest> nest_;
    CGPoint explosionOffset_{0, 0};
    float slowMotionFactor_ = 1.0f;
    unsigned long stepCount_ = 0;
    unsigned long flightSteps_ = 0;
};
