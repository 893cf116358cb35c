#pragma once
// The options: sound on or off, music in the menus only or also in play,
// and back to the menu. Both switches show the stored choices.
#include "LrBase.h"

class GameEngineImageButton;

class LrOptions : public LrBase {
    NS_CLASS(LrOptions, LrBase)

    bool init() override;

    void btnSoundClicked(NSObject* sender);
    void btnMusicClicked(NSObject* sender);
    void btnBackClicked(NSObject* sender);

    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* d) { delegate_ = d; }
    GameEngineImageButton* btnSound() const { return btnSound_; }
    GameEngineImageButton* btnMusic() const { return btnMusic_; }
    CCSprite* spriteBush1() const { return spriteBush1_; }
    CCSprite* spriteBush2() const { return spriteBush2_; }

private:
    NSObject* delegate_ = nullptr;
    GameEngineImageButton* btnSound_ = nullptr;  // children of the layer
    GameEngineImageButton* btnMusic_ = nullptr;
    CCSprite* spriteBush1_ = nullptr;  // children of the layer
    CCSprite* spriteBush2_ = nullptr;
};
