#pragma once
// The main menu: play (to the bird selection), options, how to play, shop,
// and the spinning more-games badge, over the nest with the foreground
// bushes. While shown it checks for news every frame.
#include "CCSprite.h"
#include "LrBase.h"

class ScGame;

class LrMenu : public LrBase {
    NS_CLASS(LrMenu, LrBase)

    bool init() override;
    void show() override;
    void hide() override;
    void newsFeedCheck(float dt);

    // A button that fires lets the touch go on; a tap on (or within 5 points
    // of) the more-games badge opens that screen and takes the touch.
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;

    void btnNewGameClicked(NSObject* sender);
    void btnOptionsClicked(NSObject* sender);
    void btnShopClicked(NSObject* sender);
    void btnMoreGamesClicked(NSObject* sender);
    void btnTutorialClicked(NSObject* sender);

    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* d) { delegate_ = d; }
    // The game scene; not retained, as it owns this layer.
    ScGame* sceneDel() const { return sceneDel_; }
    void setSceneDel(ScGame* scene) { sceneDel_ = scene; }
    CCSprite* spriteBush1() const { return spriteBush1_; }
    CCSprite* spriteBush2() const { return spriteBush2_; }
    CCSprite* btnMoreGames() const { return btnMoreGames_; }
    bool isVisible() const { return isVisible_; }

private:
    NSObject* delegate_ = nullptr;
    ScGame* sceneDel_ = nullptr;
    CCSprite* spriteBush1_ = nullptr;  // children of the layer
    CCSprite* spriteBush2_ = nullptr;
    CCSprite* btnMoreGames_ = nullptr;
    bool isVisible_ = false;
};
