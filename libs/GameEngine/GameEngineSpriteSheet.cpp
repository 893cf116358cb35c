/*
 * Ties one atlas image to a batch node and makes the sprites that node draws. Frames are looked up
 * by name in the sprite-frame cache, which is shared with other sheets, while the batch node
 * belongs to this object. initWithFile fills both; sprites made afterwards join the batch node and
 * reach the screen once addToLayer has put that node into a layer.
 */
#include "GameEngineSpriteSheet.h"

#include <filesystem>

#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "Foundation/NSLog.h"
#include "Support/CCFileUtils.h"

NS_IMPLEMENT_CLASS(GameEngineSpriteSheet, NSObject)

GameEngineSpriteSheet* GameEngineSpriteSheet::spriteSheetWithFile(const std::string& base) {
    return NSMakeAutoreleased<GameEngineSpriteSheet>([&](GameEngineSpriteSheet* s) { return s->initWithFile(base); });
}

bool GameEngineSpriteSheet::initWithFile(const std::string& base) {
    // adopt takes over the reference NSMake returns, without a further retain.
    spriteBatchNode_ = Ref<CCSpriteBatchNode>::adopt(NSMake<CCSpriteBatchNode>(
        [&](CCSpriteBatchNode* b) { return b->initWithFile(base + ".png", 29); }));
    // Named, and whether the image is there at all.
    const auto state = [&] {
        // The error_code overload reports a failed lookup as false instead of throwing, so the log
        // line is still written.
        std::error_code ec;
        return std::filesystem::is_regular_file(CCFileUtils::fullPathFromRelativePath(base + ".png"), ec)
                   ? "damaged: it does not load"
                   : "missing";
    };
    if (!spriteBatchNode_) {
        NSLog("GameEngineSpriteSheet: the sheet's image %s.png is %s", base, state());
        return false;
    }
    // A batch node without a texture is logged but does not fail the init; the frame list is
    // loaded all the same.
    if (!spriteBatchNode_->texture()) NSLog("GameEngineSpriteSheet: the sheet's image %s.png is %s", base, state());
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(base + ".plist");
    return true;
}

void GameEngineSpriteSheet::setSpriteBatchNode(CCSpriteBatchNode* node) { spriteBatchNode_ = node; }

CCSprite* GameEngineSpriteSheet::spriteWithFrame(const std::string& name, CGPoint p, int z) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (!frame) {
        NSLog("GameEngineSpriteSheet: no frame %s", name);
        return nullptr;
    }
    // A name can resolve to a frame that another sheet put into the shared cache. A batch node
    // draws its children with its one texture, so such a frame is refused.
    if (!spriteBatchNode_ || frame->texture() != spriteBatchNode_->texture()) {
        NSLog("GameEngineSpriteSheet: the frame %s is not on this sheet", name);
        return nullptr;
    }
    CCSprite* sprite = CCSprite::spriteWithSpriteFrame(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(p);
    // The batch node retains the sprite; the caller gets a pointer it does not own and must retain
    // it to keep it past removeSprite.
    spriteBatchNode_->addChild(sprite, z);
    return sprite;
}

CCSprite* GameEngineSpriteSheet::spriteWithRect(CGRect r, CGPoint p, int z) {
    if (!spriteBatchNode_) return nullptr;
    // The rectangle goes straight to the texture, without the frame cache, so this works for areas
    // the frame list does not name.
    CCSprite* sprite = CCSprite::spriteWithBatchNode(spriteBatchNode_.get(), r);
    if (!sprite) return nullptr;
    sprite->setPosition(p);
    spriteBatchNode_->addChild(sprite, z);
    return sprite;
}

CGRect GameEngineSpriteSheet::getRectForFrame(const std::string& name) const {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    return frame ? frame->rect() : CGRectZero;
}

void GameEngineSpriteSheet::setFrame(const std::string& name, CCSprite* sprite) const {
    if (!sprite) return;
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (!frame) {
        NSLog("GameEngineSpriteSheet: no frame %s", name);
        return;
    }
    sprite->setDisplayFrame(frame);
}

void GameEngineSpriteSheet::addSprite(CCSprite* sprite, int z) {
    if (sprite && spriteBatchNode_) spriteBatchNode_->addChild(sprite, z);
}

void GameEngineSpriteSheet::removeSprite(CCSprite* sprite) {
    if (sprite && spriteBatchNode_ && sprite->parent() == spriteBatchNode_.get())
        spriteBatchNode_->removeChild(sprite, true);
}

void GameEngineSpriteSheet::addToLayer(CCNode* layer, int z) {
    // A node has one parent at a time, so the batch node must leave its layer before it is added
    // to another.
    if (layer && spriteBatchNode_) layer->addChild(spriteBatchNode_.get(), z);
}
