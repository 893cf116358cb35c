/*
 * Builds a list row from a picture, two bitmap-font labels and a button, and opens the row's link
 * when the button is hit. Creating the row adds its nodes to the layer without placing them, so
 * setYPosition has to follow. The layer holds the nodes as children, so removeFromLayer must be
 * called to take a row off the screen; letting go of the row alone leaves them there.
 */
#include "GameEngineMoreGamesNode.h"

#include "Foundation/NSLog.h"
#include "GameEngineAudio.h"
#include "GameEngineNodeProtocol.h"
#include "UIKit/UIApplication.h"

NS_IMPLEMENT_CLASS(GameEngineMoreGamesNode, NSObject)

GameEngineMoreGamesNode* GameEngineMoreGamesNode::nodeWithImage(const std::string& image, const std::string& iTunesPath,
                                                                const std::string& header,
                                                                const std::string& description, CCLayer* layer) {
    return NSMakeAutoreleased<GameEngineMoreGamesNode>([&](GameEngineMoreGamesNode* n) {
        return n->initWithImage(image, iTunesPath, header, description, layer);
    });
}

// Only the preview is required. Both failure returns come before the first addChild, so a refused
// row leaves nothing on the layer; a missing label or button still gives a usable row.
bool GameEngineMoreGamesNode::initWithImage(const std::string& image, const std::string& iTunesPath,
                                            const std::string& header, const std::string& description,
                                            CCLayer* layer) {
    if (image.empty()) return false;
    CCSprite* preview = CCSprite::spriteWithFile(image + ".png");
    if (!preview) preview = CCSprite::spriteWithFile(image + ".jpg");
    if (!preview) {
        NSLog("GameEngineMoreGamesNode: no preview \"%s\" (.png or .jpg), row left out", image);
        return false;
    }
    layer_ = layer;
    preview_ = preview;
    // Brings each picture to a height of 120 with its proportions kept: one 240 high is scaled by
    // 0.5. The test avoids dividing by zero.
    if (preview->contentSize().height > 0) preview->setScale(120.0f / preview->contentSize().height);
    if (layer_) layer_->addChild(preview);

    const std::string context = "GameEngineMoreGamesNode " + image;
    title_ = GameEngineNodeProtocol::labelOrNull(header, "americanPurposeBig.fnt", context);
    if (title_) {
        // Anchored at the left edge, so the title starts at the same x whatever its length.
        title_->setAnchorPoint(CGPointMake(0, 0.5f));
        // Light on the dark cave, as the menus' own titles.
        title_->setColor(ccc3(0xFF, 0xD2, 0x6A));
        if (layer_) layer_->addChild(title_.get());
    }
    description_ = GameEngineNodeProtocol::labelOrNull(description, "americanPurposeSmall.fnt", context);
    if (description_) {
        description_->setAnchorPoint(CGPointMake(0, 0));
        description_->setColor(ccc3(0xFF, 0xF3, 0xD6));
        if (layer_) layer_->addChild(description_.get());
    }
    spriteGetIt_ = CCSprite::spriteWithFile("buttonBuy.png");
    if (!spriteGetIt_)
        NSLog("%s: no \"buttonBuy.png\"", context);
    else if (layer_)
        layer_->addChild(spriteGetIt_.get());
    iTunesPath_ = iTunesPath;
    return true;
}

// The nodes belong to the layer and do not follow the row, so this has to be called again for each
// move. For y = 200 the preview is at 200, the title at 245, the description at 185 and the button
// at 156.
void GameEngineMoreGamesNode::setYPosition(int y) {
    yPos_ = y;
    const float fy = static_cast<float>(y);
    NSSend(preview_.get(), &CCNode::setPosition, CGPointMake(120, fy));
    NSSend(title_.get(), &CCNode::setPosition, CGPointMake(225, fy + 45));
    NSSend(description_.get(), &CCNode::setPosition, CGPointMake(225, fy - 15));
    NSSend(spriteGetIt_.get(), &CCNode::setPosition, CGPointMake(270, fy - 44));
}

// A miss, or a row without a button, returns false with no side effect, so a caller can go on to
// offer the point to another row.
bool GameEngineMoreGamesNode::handleTouch(CGPoint point) {
    if (!spriteGetIt_ || !GameEngineNodeProtocol::hitsListButton(spriteGetIt_.get(), point)) return false;
    GameEngineAudio::Instance()->playEffect("click.wav");
    UIApplication::sharedApplication()->openURL(iTunesPath_);
    return true;
}

// The row keeps its own references, so its accessors still return the nodes after they have left
// the layer.
void GameEngineMoreGamesNode::removeFromLayer() {
    for (CCNode* node : {static_cast<CCNode*>(preview_.get()), static_cast<CCNode*>(title_.get()),
                         static_cast<CCNode*>(description_.get()), static_cast<CCNode*>(spriteGetIt_.get())})
        if (node) node->removeFromParentAndCleanup(true);
}
