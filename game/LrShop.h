#pragma once
// The game's shop over the background paper; back returns to the menu.
#include "CCSprite.h"
#include "GameEngineMenuShopLayer.h"

class LrShop : public GameEngineMenuShopLayer {
    NS_CLASS(LrShop, GameEngineMenuShopLayer)

    bool init() override;
    void show() override;
    void hide() override;
    void backToMenu() override;

    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* d) { delegate_ = d; }
    CCSprite* paper() const { return paper_; }

private:
    NSObject* delegate_ = nullptr;
    CCSprite* paper_ = nullptr;  // a child of the layer
};
