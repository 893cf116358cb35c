/*
 * Runs the bird selection screen. The two list switches hold the current choices: updateBird reads
 * the bird switch and passes its kind to the label, the preview sprite and the shared Bird, while
 * the cave type goes to GameHelper. show puts both stored choices back before it refreshes, and
 * the click handlers store new ones. Play darkens the bushes and fades the nodes, then a delayed
 * callback goes on to the run or the tutorial.
 */
#include "LrGameMode.h"

#include "Bird.h"
#include "BirdTypeManager.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineNewsFeed.h"
#include "GameEngineSprite.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "ScGame.h"
#include "SceneController.h"

// newsFeedCheck:, startRun and startTutorial are also named in sel() strings below, so renaming
// one here means changing it there too.
NS_IMPLEMENT_CLASS(LrGameMode, LrBase,
    cls.method("newsFeedCheck:", &LrGameMode::newsFeedCheck);
    cls.method("btnBirdClicked:", &LrGameMode::btnBirdClicked);
    cls.method("btnDifficultyClicked:", &LrGameMode::btnDifficultyClicked);
    cls.method("btnShopClicked:", &LrGameMode::btnShopClicked);
    cls.method("btnPlayClicked:", &LrGameMode::btnPlayClicked);
    cls.method("startRun", &LrGameMode::startRun);
    cls.method("startTutorial", &LrGameMode::startTutorial);
    cls.field("btnPlay", &LrGameMode::btnPlay_);
    cls.field("btnShop", &LrGameMode::btnShop_);
    cls.field("btnBird", &LrGameMode::btnBird_);
    cls.field("btnDifficulty", &LrGameMode::btnDifficulty_);
    cls.field("lblText", &LrGameMode::lblText_);
    cls.field("spBird", &LrGameMode::spBird_);
)

bool LrGameMode::init() {
    if (!initFromDict("menu", "LrGameMode")) return false;
    spriteBush1_ = addBush(this, 1, -1);
    spriteBush2_ = addBush(this, 2, -1);
    fitBushesToDevice(spriteBush1_, spriteBush2_);
    updateBird();
    return true;
}

void LrGameMode::show() {
    schedule(sel("newsFeedCheck:"));
    LrBase::show();
    brightenBushes(spriteBush1_, spriteBush2_);
    // Brings back the nodes that btnPlayClicked faded to 0 when the screen was last left through
    // play.
    setNodesOpacity(255);
    NSSend(spriteBush1_, &CCNode::setVisible, true);
    NSSend(spriteBush2_, &CCNode::setVisible, true);
    if (btnBird_ && btnBird_->label()) btnBird_->label()->setVisible(false);
    // Both switches are set before updateBird runs, because it reads the entry selected in
    // btnBird_.
    NSSend(btnDifficulty_, &GameEngineImageButton::setSelectedEntry, GameHelper::Instance()->caveType());
    NSSend(btnBird_, &GameEngineImageButton::setSelectedEntry,
           GameEngineStorage::Instance()->getIntValueForKey("selectedBird"));
    updateBird();
}

void LrGameMode::hide() {
    unschedule(sel("newsFeedCheck:"));
    LrBase::hide();
    NSSend(spriteBush1_, &CCNode::setVisible, false);
    NSSend(spriteBush2_, &CCNode::setVisible, false);
}

void LrGameMode::newsFeedCheck(float dt) { GameEngineNewsFeed::Instance()->showNewsIfAvailable(dt, sceneDel_, 100); }

void LrGameMode::updateBird() {
    // An entry without a kind changes nothing: the text, the preview and the bird stay as they
    // were.
    BirdType* kind = BirdTypeManager::Instance()->birdTypeForType(NSSend(btnBird_, &GameEngineImageButton::selectedEntry));
    if (!kind) return;
    if (lblText_) lblText_->setString(kind->description());
    if (spBird_) {
        if (CCSprite* preview = kind->getMenuImage()) {
            // The existing sprite takes over the preview's look and keeps its own place on the
            // screen. Texture and rectangle must change together, as the rectangle is a region of
            // that texture.
            spBird_->setTexture(preview->texture());
            spBird_->setTextureRect(preview->textureRect());
        }
        spBird_->setOpacity(255);
    }
    Bird::Instance()->setBirdType(kind);
    NSSend(btnPlay_, &GameEngineImageButton::setOpacity, 255);
    NSSend(btnShop_, &GameEngineImageButton::hide);
    NSSend(btnPlay_, &GameEngineImageButton::show);
}

void LrGameMode::btnBirdClicked(NSObject*) {
    updateBird();
    // show reads this key to select the same entry again.
    GameEngineStorage::Instance()->setValueForKey("selectedBird", NSSend(btnBird_, &GameEngineImageButton::selectedEntry));
}

void LrGameMode::btnDifficultyClicked(NSObject*) {
    GameHelper::Instance()->setCaveType(NSSend(btnDifficulty_, &GameEngineImageButton::selectedEntry));
    updateBird();
}

void LrGameMode::btnShopClicked(NSObject*) { SceneController::Instance()->showShop(); }

void LrGameMode::btnPlayClicked(NSObject*) {
    const bool didTutorial = GameEngineStorage::Instance()->getBoolValueForKey("didTutorial");
    // The label grows to 1.5 and shrinks back in 0.4 + 0.4 = 0.8 s, so the callback at 0.7 s comes
    // just before the pulse ends.
    if (btnPlay_ && btnPlay_->label())
        btnPlay_->label()->runAction(CCSequence::actions(CCScaleTo::actionWithDuration(0.4f, 1.5f),
                                                         CCScaleTo::actionWithDuration(0.4f, 1.0f)));
    darkenBushes(spriteBush1_, spriteBush2_);
    if (!didTutorial) GameHelper::Instance()->setTutorialEndBehavior(0);
    // The first bush only serves as the timer here; its 0.7 s outlast the 0.3 s fade of the nodes
    // below.
    if (spriteBush1_)
        spriteBush1_->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(0.7f),
            CCCallFunc::actionWithTarget(this, sel(didTutorial ? "startRun" : "startTutorial"))));
    // Faded buttons take no more touches: a second tap does nothing.
    setNodesOpacity(0, 0.3f);
}

void LrGameMode::startRun() { SceneController::Instance()->showGame(); }

void LrGameMode::startTutorial() {
    if (sceneDel_) sceneDel_->showTutorial();
}
