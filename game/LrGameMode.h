#pragma once
// The bird selection before a run: a list switch over the bird kinds with
// the kind's preview and description, a list switch over the four cave
// types, the shop, and play, which opens the tutorial first until it was
// finished once.
#include "CCSprite.h"
#include "LrBase.h"

class GameEngineImageButton;
class GameEngineLabel;
class GameEngineSprite;
class ScGame;

class LrGameMode : public LrBase {
    NS_CLASS(LrGameMode, LrBase)

    bool init() override;
    void show() override;
    void hide() override;
    void newsFeedCheck(float dt);

    // Shows the selected kind and gives it to the bird.
    void updateBird();

    void btnBirdClicked(NSObject* sender);
    void btnDifficultyClicked(NSObject* sender);
    void btnShopClicked(NSObject* sender);
    void btnPlayClicked(NSObject* sender);
    // What play leads to, 0.7 s after the press.
    void startRun();
    void startTutorial();

    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* d) { delegate_ = d; }
    // The game scene; not retained, as it owns this layer.
    ScGame* sceneDel() const { return sceneDel_; }
    void setSceneDel(ScGame* scene) { sceneDel_ = scene; }
    GameEngineImageButton* btnPlay() const { return btnPlay_; }
    GameEngineImageButton* btnShop() const { return btnShop_; }
    GameEngineImageButton* btnBird() const { return btnBird_; }
    GameEngineImageButton* btnDifficulty() const { return btnDifficulty_; }
    GameEngineLabel* lblText() const { return lblText_; }
    GameEngineSprite* spBird() const { return spBird_; }
    CCSprite* spriteBush1() const { return spriteBush1_; }
    CCSprite* spriteBush2() const { return spriteBush2_; }

private:
    NSObject* delegate_ = nullptr;
    ScGame* sceneDel_ = nullptr;
    // Children of the layer.
    GameEngineImageButton* btnPlay_ = nullptr;
    GameEngineImageButton* btnShop_ = nullptr;
    GameEngineImageButton* btnBird_ = nullptr;
    GameEngineImageButton* btnDifficulty_ = nullptr;
    GameEngineLabel* lblText_ = nullptr;
    GameEngineSprite* spBird_ = nullptr;
    CCSprite* spriteBush1_ = nullptr;
    CCSprite* spriteBush2_ = nullptr;
};
