/*
 * Shows one product as a row of a shop layer: preview, title, description, price line and buy
 * button. The parts are children of the layer, not of this object, so the row has to move and
 * remove them itself through setYPosition and removeFromLayer. update turns the product's state
 * into the price text and the button's opacity, and handleTouch reads that opacity to decide
 * whether the button can be pressed.
 */
#include "GameEngineShopNode.h"

#include "Foundation/NSLog.h"
#include "GameEngineAudio.h"
#include "GameEngineMenuShopLayer.h"
#include "GameEngineNodeProtocol.h"
#include "UIKit/UIStringDrawing.h"

NS_IMPLEMENT_CLASS(GameEngineShopNode, NSObject)

GameEngineShopNode* GameEngineShopNode::nodeWithProduct(GameEngineInAppProduct* product,
                                                        GameEngineMenuShopLayer* layer) {
    return NSMakeAutoreleased<GameEngineShopNode>(
        [&](GameEngineShopNode* n) { return n->initWithProduct(product, layer); });
}

bool GameEngineShopNode::initWithProduct(GameEngineInAppProduct* product, GameEngineMenuShopLayer* layer) {
    // Both early exits come before anything is added to the layer, so a failed row leaves no stray
    // nodes behind. The preview is the only part a row cannot do without.
    if (!product) return false;
    CCSprite* preview = CCSprite::spriteWithFile(product->imagePath());
    if (!preview) {
        NSLog("GameEngineShopNode: no image \"%s\" for '%s', row left out", product->imagePath(), product->productId());
        return false;
    }
    layer_ = layer;
    product_ = product;
    preview_ = preview;
    // Fits the preview to 120 points high, so an image 240 high gets scale 0.5. The check avoids
    // dividing by zero.
    if (preview->contentSize().height > 0) preview->setScale(120.0f / preview->contentSize().height);
    const std::string context = "GameEngineShopNode " + product->productId();
    title_ = GameEngineNodeProtocol::labelOrNull(product->title(), "americanPurposeBig.fnt", context);
    if (title_) {
        // Anchored at the left edge, so titles of different lengths all start at the same x.
        title_->setAnchorPoint(CGPointMake(0, 0.5f));
        // Light on the dark cave, as the menus' own titles.
        title_->setColor(ccc3(0xFF, 0xD2, 0x6A));
    }
    description_ = GameEngineNodeProtocol::labelOrNull(product->productDescription(), "americanPurposeSmall.fnt", context);
    if (description_) {
        // The bottom-left anchor makes a longer description grow upwards, away from the price line
        // beneath it.
        description_->setAnchorPoint(CGPointMake(0, 0));
        description_->setColor(ccc3(0xFF, 0xF3, 0xD6));
    }
    // Created empty; the text appears with the first update().
    price_ = CCLabelTTF::labelWithString("", CGSizeMake(300, 20), UITextAlignmentLeft, "Marker Felt", 14);
    if (price_) {
        price_->setAnchorPoint(CGPointMake(0, 0.5f));
        price_->setColor(ccc3(0xFF, 0xF3, 0xD6));
    } else {
        NSLog("%s: no \"Marker Felt\" label", context);
    }
    spriteGetIt_ = CCSprite::spriteWithFile("buttonBuy.png");
    if (!spriteGetIt_) NSLog("%s: no \"buttonBuy.png\"", context);
    // Labels and button may be null here, so each part is checked. Without a layer the row exists
    // but is not displayed.
    if (layer_)
        for (CCNode* node : {static_cast<CCNode*>(preview_.get()), static_cast<CCNode*>(title_.get()),
                             static_cast<CCNode*>(description_.get()), static_cast<CCNode*>(price_.get()),
                             static_cast<CCNode*>(spriteGetIt_.get())})
            if (node) layer_->addChild(node);
    return true;
}

void GameEngineShopNode::setYPosition(int y) {
    yPos_ = y;
    // y is the centre line of the preview, and the rest is offset from it. For y 200 the title is
    // at 245, the bottom of the description at 185, and price and button at 156.
    const float fy = static_cast<float>(y);
    NSSend(preview_.get(), &CCNode::setPosition, CGPointMake(120, fy));
    NSSend(title_.get(), &CCNode::setPosition, CGPointMake(225, fy + 45));
    NSSend(description_.get(), &CCNode::setPosition, CGPointMake(225, fy - 15));
    NSSend(spriteGetIt_.get(), &CCNode::setPosition, CGPointMake(420, fy - 44));
    NSSend(price_.get(), &CCNode::setPosition, CGPointMake(225, fy - 44));
}

void GameEngineShopNode::update() {
    if (!product_) return;
    // Runs before the state is read, so the text and opacity below reflect whatever it changes.
    product_->update();
    std::string status;
    GLubyte opacity = 255;
    // A false consumable() is shown as already owned, and this case takes precedence over a
    // purchase in progress.
    if (!product_->consumable()) {
        status = "You already own this item.";
        opacity = 128;
    } else if (product_->purchaseInProgress()) {
        status = "Purchasing... Please wait...";
        opacity = 128;
    } else {
        status = "Price: " + product_->price();
    }
    // A new text renders a new texture: only when it changed.
    if (price_ && price_->string() != status) price_->setString(status);
    NSSend(spriteGetIt_.get(), &CCSprite::setOpacity, opacity);
}

bool GameEngineShopNode::handleTouch(CGPoint point) {
    // Full opacity doubles as the enabled state: the 128 set by update() blocks the touch. Fading
    // the button for any other reason would block it as well.
    if (!spriteGetIt_ || spriteGetIt_->opacity() != 255) return false;
    if (!GameEngineNodeProtocol::hitsListButton(spriteGetIt_.get(), point)) return false;
    GameEngineAudio::Instance()->playEffect("click.wav");
    // The layer starts the purchase; this row only reports which one was pressed. The touch counts
    // as handled even without a layer.
    if (layer_) layer_->purchaseProductClicked(this);
    return true;
}

// Detaches the nodes, but the members still hold them, so later calls to setYPosition or update
// still have their targets.
void GameEngineShopNode::removeFromLayer() {
    for (CCNode* node : {static_cast<CCNode*>(preview_.get()), static_cast<CCNode*>(title_.get()),
                         static_cast<CCNode*>(description_.get()), static_cast<CCNode*>(price_.get()),
                         static_cast<CCNode*>(spriteGetIt_.get())})
        if (node) node->removeFromParentAndCleanup(true);
}
