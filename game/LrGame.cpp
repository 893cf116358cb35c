/*
 * Runs the play layer as a state machine driven by tick(): waiting, flying, dying, game over,
 * after game, and back to waiting through reset(). Touches only set flags on the bird and start
 * the run; the next flying step acts on them, moving the camera and objects before it tests for
 * collisions. A death reason left in the shared GameHelper ends the flight, whoever set it.
 * showMenu() and hideMenu() set menuActive_ before they call reset(), which reads it to decide
 * what to display.
 */
#include "LrGame.h"

#include <cstdlib>
#include <string>

#include "Bird.h"
#include "BirdType.h"
#include "CCLabelAtlas.h"
#include "CCLabelBMFont.h"
#include "CCSpriteBatchNode.h"
#include "CoinManager.h"
#include "Foundation/NSLog.h"
#include "GameEngineAudio.h"
#include "GameEngineBase.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineGL.h"
#include "GameEngineMath.h"
#include "GameEngineParticleManager.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "GameEngineVuzovedev.h"
#include "GameHelper.h"
#include "LrBase.h"
#include "LrSummary.h"
#include "Nest.h"
#include "Plane.h"
#include "ScGame.h"
#include "SceneController.h"
#include "Spike.h"
#include "SpikeManager.h"
#include "Stats.h"
#include "Tree.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UITouchSet.h"

NS_IMPLEMENT_CLASS(LrGame, CCLayer, cls.method("tick:", &LrGame::tick);
                   cls.method("ccTouchesBegan:withEvent:", &LrGame::ccTouchesBegan);
                   cls.method("ccTouchesEnded:withEvent:", &LrGame::ccTouchesEnded);
                   cls.method("ccTouchesCancelled:withEvent:", &LrGame::ccTouchesCancelled);)

namespace {

void unlockAchievement(const char* identifier) { GameEngineVuzovedev::Instance()->unlockAchievement(identifier); }
void incSpecialRatingCounter() { GameEngineStatistics::Instance()->incSpecialRatingCounter(); }

// The summary's words for a death reason, for the log.
std::string deathText(int reason) {
    // A reason without a message yields an empty text, which the log shows as "alive".
    std::string text = LrSummary::deathMessage(reason);
    return text.empty() ? "alive" : text;
}

// Seconds until the drifting leaves switch on or off: the remainder is 0 to 24, so the result is 8
// to 32.
int nextLeafChange() { return static_cast<int>(random() % 25 + 8); }

}  // namespace

// Builds everything the layer steps later. The order matters: showMenu() near the end runs a full
// reset(), which uses the camera, managers, stats, bird, plane and tree without null checks, so
// all of them must exist by then.
bool LrGame::init() {
    if (!CCLayer::init()) return false;
    camera_ = GameEngineCamera::Instance();
    gh_ = GameHelper::Instance();
    // The spike manager adds its gravel to the game layer: it must be known first.
    gh_->setGameLayer(this);
    spikeManager_ = SpikeManager::Instance();
    coinManager_ = CoinManager::Instance();
    // Must be false here, or the showMenu() call below would return at once and skip the first
    // reset.
    menuActive_ = false;
    GameEngineAudio::Instance()->preloadAllEffects();
    if (GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet()) {
        // The sheet draws with the play layer; it leaves any layer that had it.
        if (CCNode* batch = sheet->spriteBatchNode(); batch && batch->parent()) batch->removeFromParentAndCleanup(false);
        sheet->addToLayer(this, 1);
    }
    setIsTouchEnabled(true);
    nest_ = NSCreate<Nest>();
    stats_ = NSMakeAutoreleased<Stats>([this](Stats* s) { return s->initWithLayer(this); });

    if (GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet()) {
        spriteBush1_ = sheet->spriteWithFrame("bush1.png", CGPointMake(164, 0), -2);
        spriteBush2_ = sheet->spriteWithFrame("bush2.png", CGPointMake(404, 0), -2);
    }
    for (CCSprite* bush : {spriteBush1_.get(), spriteBush2_.get()})
        if (bush) bush->setAnchorPoint(CGPointMake(0.5f, 0));

    bird_ = Bird::Instance();
    plane_ = Plane::Instance();
    handledSpikeCollision_ = false;

    particleLeaf_ = CCParticleSystemQuad::particleWithFile("particleLeafs.plist");
    if (particleLeaf_) {
        particleLeaf_->setPosition(CGPointMake(560, 160));
        // Loaded but silent: the emitter gives off nothing until resetSystem() is called, here by
        // updateLeafEffect() during a flight.
        particleLeaf_->stopSystem();
        addChild(particleLeaf_.get());
    }
    particleTreeLeaf_ = CCParticleSystemQuad::particleWithFile("particleTreeLeaf.plist");
    if (particleTreeLeaf_) {
        particleTreeLeaf_->setPosition(CGPointMake(65, 126));
        // Stays silent until startRun() restarts it, as the bird leaves the tree.
        particleTreeLeaf_->stopSystem();
        addChild(particleTreeLeaf_.get(), -2);
    }
    timeBeforeChangeLeafEffect_ = static_cast<float>(nextLeafChange());
    tree_ = NSCreate<Tree>();
    showMenu();

    GameEngineDevice* device = GameEngineDevice::Instance();
    // Only the first page is loaded now; showTutorial() loads the second when the tutorial is
    // first opened.
    spTutorial1_ = CCSprite::spriteWithFile(device->isIPad() ? "tutorial1-pad.png" : "tutorial1.png");
    if (spTutorial1_) spTutorial1_->setPosition(device->logicalScreenCenter());
    spTutorial2_ = nullptr;
    isShowingTutorial_ = false;

    // Comes after the bushes have their anchors and positions, because it converts the positions
    // they hold at this moment.
    LrBase::fitBushesToDevice(spriteBush1_.get(), spriteBush2_.get());
    return true;
}

LrGame::~LrGame() {
    if (gh_ && gh_->gameLayer() == this) gh_->setGameLayer(nullptr);
}

void LrGame::onEnter() {
    schedule(sel("tick:"));
    CCLayer::onEnter();
}

// --- the frame --------------------------------------------------------------

void LrGame::tick(float dt) {
    // Counted ahead of every early return, so menu and paused frames count too, unlike
    // flightSteps_, which grows only in the flying state.
    ++stepCount_;
    // A request for the menu outranks pause and play. The controller is asked first; if the
    // request still stands and this layer is not the one in its scene, the layer changes over
    // through its delegate or on its own. Nothing else is stepped in such a frame.
    if (gh_->showingMenu()) {
        SceneController::Instance()->showMenu();
        // A play layer outside the controller's scene goes back by itself.
        if (gh_->showingMenu() && (!SceneController::Instance()->scGame() ||
                                   SceneController::Instance()->scGame()->lrGame() != this)) {
            if (delegate_)
                delegate_->showMenu();
            else
                showMenu();
        }
        return;
    }
    // Pause returns before the audio, particle and world steps, so run timers such as the dying
    // time stand still as well.
    if (isPause_) return;

    GameEngineAudio::Instance()->tick(dt);
    handleTreeLeaf();
    GameEngineParticleManager::Instance()->tick(kLrGameStep);

    // Under a menu the run's state is not looked at; the nest is the only game object stepped from
    // here on.
    if (menuActive_) {
        nest_->tick(kLrGameStep);
        return;
    }

    GameEnginePhysicWorld* world = GameEngineBase::physicWorld();
    switch (gameState_) {
    case kLrGameStateFlying:
        ++flightSteps_;
        // Lets time return to normal gradually: after a slowdown of 3.0 the factor needs about 20
        // steps to reach 1. While the slowing ability runs, handlePreAbility() sets the factor
        // again right after this decay, so the decay shows only once the ability ends.
        slowMotionFactor_ -= 0.1f;
        if (slowMotionFactor_ < 1.0f) slowMotionFactor_ = 1.0f;
        handlePreAbility();
        // The slowdown divides the scroll: a speed of 2.5 with a factor of 2 moves the camera 1.25
        // points in this step. The plane's step below is divided in the same way, while the bird
        // keeps its full step and so gains time to react.
        camera_->moveXBy(gh_->scrollSpeed() / slowMotionFactor_);
        spikeManager_->tick(kLrGameStep);
        stats_->tick(kLrGameStep);
        if (world) world->tick(kLrGameStep);
        plane_->tick(kLrGameStep / slowMotionFactor_);
        coinManager_->tick(kLrGameStep);
        bird_->tick(kLrGameStep);
        handlePostAbility();
        updateLeafEffect(kLrGameStep);
        // Tested after camera, spikes and bird have moved, so the test sees this step's positions.
        checkBirdCollisions();
        // The bird raises this flag; it is lowered here after one burst so that a single request
        // does not repeat on each step.
        if (bird_->requestGroundTouchEffect()) {
            handleSpikeTouch();
            bird_->setRequestGroundTouchEffect(false);
        }
        tree_->tick(kLrGameStep);
        break;
    case kLrGameStateDying:
        if (world) world->tick(kLrGameStep);
        spikeManager_->keepDebrisFalling();
        timeInDyingState_ += kLrGameStep;
        // At 1/60 s a step this takes about 12 steps. The summary is asked for in the frame after
        // the change, when the game over case runs.
        if (timeInDyingState_ >= 0.2f) gameState_ = kLrGameStateGameOver;
        doPostGameTick(kLrGameStep);
        break;
    case kLrGameStateGameOver:
        // The state moves on before the scene is called, so this case runs once per death and a
        // reset made during that call would not be overwritten.
        gameState_ = kLrGameStateAfterGame;
        if (spriteBush1_) spriteBush1_->setVisible(false);
        if (spriteBush2_) spriteBush2_->setVisible(false);
        spikeManager_->fadeTo(50, 0.3f);
        stats_->show(false);
        if (delegate_) delegate_->showSummary(true);
        stats_->showStartInfo(false);
        doPostGameTick(kLrGameStep);
        break;
    case kLrGameStateAfterGame:
        // The bird and plane keep moving behind the summary until a new run is requested. reset()
        // reaches gh_->reset(), which clears the request, so one request starts one run.
        if (gh_->mustReset()) {
            reset(true);
            if (spriteBush1_) spriteBush1_->setVisible(true);
            if (spriteBush2_) spriteBush2_->setVisible(true);
            incSpecialRatingCounter();
        }
        doPostGameTick(kLrGameStep);
        break;
    // The waiting state lands here: before the first flap neither the camera, the spikes nor the
    // bird are stepped.
    default:
        break;
    }
}

void LrGame::doPostGameTick(float dt) {
    // Shared by the dying, game over and after game cases. The camera, coins and score are left
    // out, so the landscape stands still while the bird falls.
    bird_->tick(dt);
    plane_->tick(dt);
    if (GameEnginePhysicWorld* world = GameEngineBase::physicWorld()) world->tick(dt);
    spikeManager_->keepDebrisFalling();
}

// --- screens ------------------------------------------------------------------

void LrGame::setBushes(GLubyte opacity, ccColor3B color, bool visible) {
    for (CCSprite* bush : {spriteBush1_.get(), spriteBush2_.get()}) {
        if (!bush) continue;
        bush->setOpacity(opacity);
        bush->setColor(color);
        bush->setVisible(visible);
    }
}

void LrGame::showMenu() {
    // A second call while the menu is up would restart the music and reset everything again.
    if (menuActive_) return;
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->fadeBackgroundTo(1.0f);
    if (particleLeaf_) particleLeaf_->stopSystem();
    // Set before the reset() below, which would otherwise bring the score display and start info
    // back over the menu.
    menuActive_ = true;
    stats_->showStartInfo(false);
    stats_->show(false);
    audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic("soundtrack.mp3", true);
    gh_->setMenuActive(true);
    setBushes(40, ccc3(30, 30, 30), false);
    if (bird_->sprite()) bird_->sprite()->setVisible(false);
    if (bird_->spBeak()) bird_->spBeak()->setVisible(false);
    // Called with false, as no run follows. The tree and bird are hidden after it, so the hiding
    // has the last word over their own resets.
    reset(false);
    tree_->show(false);
    bird_->show(false);
}

void LrGame::hideMenu() {
    // Cleared first so that the reset(true) below treats the layer as playing and shows the stats
    // and start info.
    menuActive_ = false;
    timeBeforeChangeLeafEffect_ = static_cast<float>(nextLeafChange());
    stats_->show(true);
    stats_->showStartInfo(true);
    if (bird_->sprite()) bird_->sprite()->setVisible(true);
    if (bird_->spBeak()) bird_->spBeak()->setVisible(true);
    if (spriteBush1_) spriteBush1_->setVisible(true);
    if (spriteBush2_) spriteBush2_->setVisible(true);
    gh_->setMenuActive(false);
    tree_->show(true);
    bird_->show(true);
    reset(true);
    incSpecialRatingCounter();
}

void LrGame::showNest(bool show) { nest_->show(show); }

void LrGame::setPause(bool pause) {
    if (delegate_) delegate_->showPause(pause);
    isPause_ = pause;
    // Pausing hides the start info in every state. Resuming brings it back only while the bird
    // waits in the tree; in flight it stays hidden.
    if (pause || gameState_ == kLrGameStateWaiting) stats_->showStartInfo(!pause);
}

void LrGame::reset(bool restart) {
    if (particleTreeLeaf_) particleTreeLeaf_->setPosition(CGPointMake(65, 126));
    // Forgotten together with the camera reset below. If the old shake were kept,
    // handlePostAbility() would later take back a shift that belongs to the previous run.
    explosionOffset_ = CGPointZero;
    // A time-slow ability cut short by the death would slow the next run's start.
    slowMotionFactor_ = 1.0f;
    timeInDyingState_ = 0;
    if (particleLeaf_) particleLeaf_->stopSystem();
    timeBeforeChangeLeafEffect_ = static_cast<float>(nextLeafChange());
    camera_->reset();
    GameEngineParticleManager::Instance()->removeAll();
    coinManager_->reset();
    isPause_ = false;
    handledSpikeCollision_ = false;
    // Seeds the generator for the new run, so it has to precede the spike manager's reset below
    // for a seed to give the same landscape. It also clears the death reason, without which
    // checkBirdCollisions() would end the new run on its first step.
    gh_->reset();
    stats_->reset();
    stats_->show(!menuActive_);
    bird_->reset();
    spikeManager_->reset(restart);
    if (delegate_) delegate_->showSummary(false);
    if (!menuActive_) stats_->showStartInfo(true);
    gameState_ = kLrGameStateWaiting;
    plane_->deactivate();
    // A finger still down from the previous run no longer matches either touch, so lifting it does
    // nothing to the new run.
    abilityTouch_ = nullptr;
    gravityTouch_ = nullptr;
    showTutorial(false);
    tree_->reset();
}

// --- the tutorial ----------------------------------------------------------------

void LrGame::showTutorial(bool show) {
    if (show) {
        // Both pages are added on top of the layer but only the first is visible. That visibility
        // is the page counter: tutorialNext() reads it to decide whether to turn the page or
        // finish.
        if (spTutorial1_) {
            if (!spTutorial1_->parent()) addChild(spTutorial1_.get(), 1000);
            spTutorial1_->setVisible(true);
        }
        if (!spTutorial2_) {
            GameEngineDevice* device = GameEngineDevice::Instance();
            spTutorial2_ = CCSprite::spriteWithFile(device->isIPad() ? "tutorial2-pad.png" : "tutorial2.png");
            if (spTutorial2_) spTutorial2_->setPosition(device->logicalScreenCenter());
        }
        if (spTutorial2_) {
            if (!spTutorial2_->parent()) addChild(spTutorial2_.get(), 1000);
            spTutorial2_->setVisible(false);
        }
        setBushes(40, ccc3(30, 30, 30), true);
        // The touch that opened the tutorial must end before a page turns.
        canSwitchNextTutorial_ = false;
    } else if (isShowingTutorial_) {
        // Taken off the layer only; the members still hold the sprites, so reopening the tutorial
        // needs no reload.
        if (spTutorial1_ && spTutorial1_->parent()) spTutorial1_->removeFromParentAndCleanup(true);
        if (spTutorial2_ && spTutorial2_->parent()) spTutorial2_->removeFromParentAndCleanup(true);
    }
    isShowingTutorial_ = show;
}

void LrGame::tutorialNext() {
    // First tap: page one gives way to page two. The next tap finds page one hidden and falls
    // through to the end of the tutorial. If page one could not be loaded, the first tap already
    // ends it.
    if (spTutorial1_ && spTutorial1_->visible()) {
        spTutorial1_->setVisible(false);
        if (spTutorial2_) spTutorial2_->setVisible(true);
        return;
    }
    showTutorial(false);
    GameEngineStorage::Instance()->setValueForKey("didTutorial", true);
    if (!delegate_) return;
    // 1 leads back to the menu; other values go straight into the game. gh_->reset() restores the
    // menu choice, so a caller wanting the game has to set its value after any reset.
    if (gh_->tutorialEndBehavior() == 1)
        delegate_->showMenu();
    else
        delegate_->showGame();
}

// --- touches -------------------------------------------------------------------

void LrGame::ccTouchesBegan(UITouchSet* touches, UIEvent*) {
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    if (!touch) return;
    GameEngineAudio* audio = GameEngineAudio::Instance();
    if (isShowingTutorial_) {
        // Set by the end of an earlier touch. Until then a tap is swallowed without a sound, and
        // no tap during the tutorial reaches the bird.
        if (canSwitchNextTutorial_) {
            tutorialNext();
            audio->playEffect("click.wav");
        }
        return;
    }
    if (menuActive_) return;
    const CGPoint p = GameEngineGL::Instance()->getGLPointFromTouch(touch);
    // The pause corner lies inside the ability area, so it is tested first and returns; otherwise
    // a tap on pause could also arm an ability.
    if (stats_->visible() && p.x < 60 && p.y > 260) {
        setPause(true);
        audio->playEffect("click.wav");
        return;
    }
    // Each side remembers its own finger, so one can hold the flap while another triggers an
    // ability. On the left, 3 seeds give the sum 5 and pass, 2 give 4 and do not; an ability still
    // running also blocks a new one.
    if (p.x > 240) {
        gravityTouch_ = touch;
        bird_->setGravityTouched(true);
    } else if (static_cast<unsigned>(gh_->collectedStars() + 2) >= 5 && !bird_->doingAbility() &&
               !bird_->executingAbility()) {
        // Three seeds or more (the unsigned sum is the original's test).
        abilityTouch_ = touch;
        bird_->setAbilityTouched(true);
    }
    // The flag for the bird is already set above, so the touch that starts the run is its first
    // flap as well. A touch on the left only shows the hint how to start.
    if (gameState_ != kLrGameStateWaiting) return;
    if (p.x > 240)
        startRun();
    else
        stats_->showStartHint(true);
}

void LrGame::startRun() {
    GameEngineStorage* store = GameEngineStorage::Instance();
    // The returned count includes this run, so the 25th start is the first to meet the test below.
    // Later runs meet it too and ask for the same achievement again.
    const int played = store->addToValueForKey("gamesPlayed", 1);
    if (particleTreeLeaf_) particleTreeLeaf_->resetSystem();
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->playEffect("rustle.wav", 0.3f);
    unlockAchievement("974032");
    if (played >= 25) unlockAchievement("974052");
    if (played >= 100) unlockAchievement("974072");
    gameState_ = kLrGameStateFlying;
    stats_->showStartInfo(false);
    bird_->setSitsInTree(false);
    if (!audio->backgroundMusicInGameEnabled()) audio->unloopBackgroundMusic();
    // Zeroed here and not in reset(), so the length of the last flight stays readable while the
    // next run waits in the tree.
    flightSteps_ = 0;
    NSLog("LrGame: run %d started at frame %lu (cave type %d, seed %u)", played, stepCount_, gh_->caveType(),
          gh_->lastSeed());
}

void LrGame::ccTouchesEnded(UITouchSet* touches, UIEvent*) {
    // Done before the return below, which is taken during the tutorial: this is the lift that
    // allows the next tap to turn a page.
    canSwitchNextTutorial_ = true;
    if (isShowingTutorial_ || menuActive_ || !touches) return;
    // Every finger that lifted: two lifting in one event must both let go.
    for (UITouch* touch : *touches) {
        // Matched by identity, not by place: a finger that slid across the middle still releases
        // what it pressed. Fingers that match neither touch are ignored.
        if (gravityTouch_ && touch == gravityTouch_.get()) {
            gravityTouch_ = nullptr;
            bird_->setGravityTouched(false);
        } else if (abilityTouch_ && touch == abilityTouch_.get()) {
            abilityTouch_ = nullptr;
            bird_->setAbilityTouched(false);
        }
    }
}

void LrGame::ccTouchesCancelled(UITouchSet* touches, UIEvent* event) {
    // A finger the system took away lets go as a lifted one does.
    ccTouchesEnded(touches, event);
}

// --- collisions and effects ---------------------------------------------------------

void LrGame::checkBirdCollisions() {
    if (!handledSpikeCollision_) {
        // Level 2 is a deadly hit and level 1 a graze. After a deadly hit the flag stops further
        // queries until reset(). A graze is marked on the spike itself, so flying along one spike
        // gives one burst, while the next spike gives its own.
        if (spikeManager_->getCollidingSpike(2)) {
            gh_->setDeathReason(GameHelperDeathReasonSpike);
            handledSpikeCollision_ = true;
        } else if (Spike* grazed = spikeManager_->getCollidingSpike(1); grazed && !grazed->handledSpikeTouch()) {
            handleSpikeTouch();
            grazed->setHandledSpikeTouch(true);
        }
    }
    // Outside the test above because the reason may also be the plane or the ground, set
    // elsewhere.
    if (gh_->deathReason() != GameHelperDeathReasonAlive) handleBirdDeath();
}

void LrGame::featherBurst(int particles) {
    CCParticleSystemQuad* feathers = CCParticleSystemQuad::particleWithFile("particleFeder.plist");
    if (!feathers) return;
    // A rate this high releases all the feathers practically at once, so the particle total alone
    // sets the size: 40 for a death, 5 for a touch.
    feathers->setEmissionRate(100000000.0f);
    feathers->setTotalParticles(static_cast<unsigned>(particles));
    feathers->setPosition(bird_->getScreenPosition());
    if (BirdType* type = bird_->birdType()) {
        feathers->setStartColor(type->featherStartColor());
        feathers->setStartColorVar(type->featherStartColorVar());
        feathers->setEndColor(type->featherEndColor());
        feathers->setEndColorVar(type->featherEndColorVar());
    }
    addChild(feathers);
    // Registered so that the removeAll() in reset() can clear feathers left over from the previous
    // run.
    GameEngineParticleManager::Instance()->addParticleEffect(feathers);
}

void LrGame::handleBirdDeath() {
    // Keeps the sound, the feathers and the score to one per death.
    if (gameState_ == kLrGameStateDying) return;
    GameEngineAudio::Instance()->playEffect("dg_hit.wav");
    featherBurst(40);
    gameState_ = kLrGameStateDying;
    gh_->setFinalScore(stats_->score());
    bird_->fallDown();
    NSLog("LrGame: the bird died at frame %lu after %lu steps of flight, %d m: %s", stepCount_,
          flightSteps_, gh_->finalScore(), deathText(gh_->deathReason()).c_str());
}

void LrGame::handleSpikeTouch() {
    GameEngineAudio::Instance()->playEffect("dg_rope.wav");
    featherBurst(5);
}

void LrGame::updateLeafEffect(float dt) {
    timeBeforeChangeLeafEffect_ -= dt;
    // Counts flying steps only, so waiting and pausing do not use up the interval. Each expiry
    // flips the emitter: off to on, then on to off after a new random wait.
    if (timeBeforeChangeLeafEffect_ > 0) return;
    timeBeforeChangeLeafEffect_ = static_cast<float>(nextLeafChange());
    if (!particleLeaf_) return;
    if (!particleLeaf_->active())
        particleLeaf_->resetSystem();
    else
        particleLeaf_->stopSystem();
}

void LrGame::handleTreeLeaf() {
    if (!particleTreeLeaf_ || !particleTreeLeaf_->active()) return;
    // Placed anew through the camera each frame so that the leaves stay with the tree as the view
    // scrolls. At an offset of 100 the emitter stops, and the check above then skips this until
    // the next run.
    if (camera_->offset().x < 100)
        particleTreeLeaf_->setPosition(camera_->posForLayer(CGPointMake(65, 126)));
    else
        particleTreeLeaf_->stopSystem();
}

// --- abilities -----------------------------------------------------------------------

void LrGame::executeAbility() {
    const int count = GameEngineStorage::Instance()->addToValueForKey("abilitiesActivated", 1);
    unlockAchievement("974092");
    if (count >= 100) unlockAchievement("974112");
    // Stops at zero: 5 seeds leave 2, but 2 leave 0. The touch test asks for 3 seeds only at the
    // start, and ability 4 can charge several times within one use.
    int seeds = gh_->collectedStars() - 3;
    gh_->setCollectedStars(seeds < 0 ? 0 : seeds);
}

void LrGame::handlePreAbility() {
    BirdType* type = bird_->birdType();
    // A bird without a type gets -1, which matches no case below.
    const int ability = type ? type->ability() : -1;
    GameEngineAudio* audio = GameEngineAudio::Instance();
    // executingAbility() is the time window kept by the bird; doingAbility() is the mark that the
    // effect has fired in it. Most cases fire and charge on the first step of the window, then set
    // the mark so that later steps do neither.
    if (bird_->executingAbility()) {
        switch (ability) {
        case 0:
            if (!bird_->doingAbility()) {
                bird_->setDoingAbility(true);
                executeAbility();
            }
            break;
        case 1:
            if (!bird_->doingAbility()) {
                bird_->setDoingAbility(true);
                audio->playEffect("timeslow.wav");
                executeAbility();
            }
            // Outside the mark test, so it is renewed on every step of the window against the
            // decay in tick(). The level range 1 to 100 maps to a slowdown of 2 to 3, giving more
            // relief the faster the game has become.
            slowMotionFactor_ = GameEngineMath::Instance()->scaleValueWithSource(
                static_cast<float>(gh_->difficultyLevel()), 1.0f, 100.0f, 2.0f, 3.0f);
            break;
        case 2:
            // Marked and charged only if spikes were shortened. A step that finds none costs
            // nothing, and the next step of the window tries again.
            if (!bird_->doingAbility() && spikeManager_->shortenSpikes()) {
                bird_->setDoingAbility(true);
                executeAbility();
            }
            break;
        case 3:
            if (!bird_->doingAbility()) {
                bird_->setDoingAbility(true);
                bird_->vanish(true);
                executeAbility();
            }
            break;
        case 4:
            if (!bird_->doingAbility()) bird_->setDoingAbility(true);
            // Each step in which spikes burst costs again.
            if (spikeManager_->explodeSpikes()) {
                executeAbility();
                plane_->doKamikaze();
                bird_->startExplosionEffect();
            }
            break;
        case 5:
            // The spikes decide: only when some were moved do the coins follow, the bird burp and
            // the seeds go. Until then each step of the window tries again free of charge.
            if (!bird_->doingAbility() && spikeManager_->moveSpikesRightFromWorldX(bird_->getWorldPosition().x + 5.0f)) {
                bird_->setDoingAbility(true);
                coinManager_->moveCoinsRightFromScreenX(55.0f);
                bird_->burp();
                executeAbility();
                plane_->doKamikaze();
            }
            break;
        case 6:
            if (!bird_->doingAbility() && bird_->shoot()) {
                bird_->setDoingAbility(true);
                executeAbility();
                plane_->doKamikaze();
            }
            break;
        default:
            break;
        }
    }
    // The window has closed: clearing the mark lets the next touch arm an ability again.
    if (bird_->doingAbility() && !bird_->executingAbility()) {
        bird_->setDoingAbility(false);
        if (ability == 1) audio->playEffect("timenormal.wav");
    }
}

void LrGame::handlePostAbility() {
    BirdType* type = bird_->birdType();
    if (!type || type->ability() != 4) return;
    const bool window = bird_->executingAbility();
    // Covers a window that opened after handlePreAbility() ran in this step.
    if (window && !bird_->doingAbility()) bird_->setDoingAbility(true);
    if (bird_->doingAbility() && window) {
        // The previous shift is taken back before a new one is added, so the shakes never add up
        // and the camera stays within 7 points of its path on each axis. After (3, -2) a new (-5,
        // 4) moves it by (-3, 2) and then by (-5, 4).
        camera_->moveOffsetBy(CGPointMake(-explosionOffset_.x, -explosionOffset_.y));
        explosionOffset_ = CGPointMake(static_cast<float>(rand() % 15 - 7), static_cast<float>(rand() % 15 - 7));
        camera_->moveOffsetBy(explosionOffset_);
    } else if (bird_->doingAbility()) {
        // Window over: the last shift is undone, leaving the camera exactly on its path, and the
        // mark is cleared here in the same step.
        camera_->moveOffsetBy(CGPointMake(-explosionOffset_.x, -explosionOffset_.y));
        explosionOffset_ = CGPointZero;
        bird_->setDoingAbility(false);
    }
}
