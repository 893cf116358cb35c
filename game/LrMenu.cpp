/*
 * Runs the main menu, whose buttons mostly hand over to SceneController. show and hide start and
 * stop the news check and keep isVisible_ in step, which decides whether touches are looked at.
 * The news check also turns the more-games badge, so the badge spins only while the menu is shown.
 */
#include "LrMenu.h"

#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineNewsFeed.h"
#include "GameEngineSprite.h"
#include "GameHelper.h"
#include "ScGame.h"
#include "SceneController.h"
#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(LrMenu, LrBase,
    cls.method("newsFeedCheck:", &LrMenu::newsFeedCheck);
    cls.method("btnNewGameClicked:", &LrMenu::btnNewGameClicked);
    cls.method("btnOptionsClicked:", &LrMenu::btnOptionsClicked);
    cls.method("btnShopClicked:", &LrMenu::btnShopClicked);
    cls.method("btnMoreGamesClicked:", &LrMenu::btnMoreGamesClicked);
    cls.method("btnTutorialClicked:", &LrMenu::btnTutorialClicked);
    cls.field("btnMoreGames", &LrMenu::btnMoreGames_);
)

bool LrMenu::init() {
    if (!initFromDict("menu", "LrMenu")) return false;
    spriteBush1_ = addBush(this, 1, -1);
    spriteBush2_ = addBush(this, 2, -1);
    // No touch is handled until the first show.
    isVisible_ = false;
    return true;
}

void LrMenu::show() {
    schedule(sel("newsFeedCheck:"));
    LrBase::show();
    brightenBushes(spriteBush1_, spriteBush2_);
    fitBushesToDevice(spriteBush1_, spriteBush2_);
    setNodesOpacity(255);
    NSSend(spriteBush1_, &CCNode::setVisible, true);
    NSSend(spriteBush2_, &CCNode::setVisible, true);
    isVisible_ = true;
}

void LrMenu::hide() {
    unschedule(sel("newsFeedCheck:"));
    LrBase::hide();
    NSSend(spriteBush1_, &CCNode::setVisible, false);
    NSSend(spriteBush2_, &CCNode::setVisible, false);
    isVisible_ = false;
}

void LrMenu::newsFeedCheck(float dt) {
    // Turns 2 degrees a call whatever dt is: a full circle takes 180 calls, about 3 s at 60 frames
    // a second.
    if (btnMoreGames_) btnMoreGames_->setRotation(btnMoreGames_->rotation() + 2);
    GameEngineNewsFeed::Instance()->showNewsIfAvailable(dt, sceneDel_, 100);
}

bool LrMenu::ccTouchBegan(UITouch* touch, UIEvent* event) {
    if (!isVisible_) return false;
    // A button fired: the touch is left to the others.
    if (LrBase::ccTouchBegan(touch, event)) return false;
    const CGPoint point = GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView(touch->view()));
    // The badge is a plain sprite and not a button, so it gets its own hit test, click sound and
    // direct call of the handler, once no button has fired.
    if (btnMoreGames_ && GameHelper::Instance()->isSpriteClicked(btnMoreGames_, point, 5)) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        btnMoreGamesClicked(nullptr);
        return true;
    }
    return false;
}

void LrMenu::btnNewGameClicked(NSObject*) { SceneController::Instance()->showGameMode(); }

void LrMenu::btnOptionsClicked(NSObject*) { SceneController::Instance()->showOptions(); }

void LrMenu::btnShopClicked(NSObject*) { SceneController::Instance()->showShop(); }

void LrMenu::btnMoreGamesClicked(NSObject*) { SceneController::Instance()->showMoreGames(); }

void LrMenu::btnTutorialClicked(NSObject*) {
    // 1 is set for a tutorial opened from the menu; play on the bird selection sets 0.
    GameHelper::Instance()->setTutorialEndBehavior(1);
    if (sceneDel_) sceneDel_->showTutorial();
}
