#pragma once
// One row of the shop: the product's picture, its title and description, a
// status line (price, "already owned", "purchasing") and a buy button. Its
// five nodes are children of the shop's layer, not of the row.
#include "CCLabelBMFont.h"
#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCSprite.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "GameEngineInAppProduct.h"

class GameEngineMenuShopLayer;

class GameEngineShopNode : public NSObject {
    NS_CLASS(GameEngineShopNode, NSObject)

    // Autoreleased, or nullptr when the product's image does not load.
    static GameEngineShopNode* nodeWithProduct(GameEngineInAppProduct* product, GameEngineMenuShopLayer* layer);
    bool initWithProduct(GameEngineInAppProduct* product, GameEngineMenuShopLayer* layer);

    // Places the nodes around the row position y.
    void setYPosition(int y);
    // Refreshes the status text and the buy button's opacity from the product.
    void update();
    // A hit on an active buy button (grown by 10 points left and right, 5 at
    // the top and bottom) plays the click and asks the layer to buy.
    bool handleTouch(CGPoint point);
    void removeFromLayer();

    GameEngineInAppProduct* product() const { return product_.get(); }
    void setProduct(GameEngineInAppProduct* p) { product_ = p; }
    int yPos() const { return yPos_; }
    CCSprite* preview() const { return preview_.get(); }
    CCLabelBMFont* title() const { return title_.get(); }
    CCLabelBMFont* descriptionLabel() const { return description_.get(); }
    CCLabelTTF* price() const { return price_.get(); }
    CCSprite* spriteGetIt() const { return spriteGetIt_.get(); }

private:
    GameEngineMenuShopLayer* layer_ = nullptr;  // not retained: the screen owns its rows
    Ref<CCSprite> preview_;
    Ref<CCLabelBMFont> description_;
    Ref<CCLabelBMFont> title_;
    Ref<CCLabelTTF> price_;
    Ref<CCSprite> spriteGetIt_;
    int yPos_ = 0;
    Ref<GameEngineInAppProduct> product_;
};
