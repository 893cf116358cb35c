/*
 * Runs one pooled object through its active life. Both activateWithFrameName overloads go through
 * show, then the subclass hook, then enterSheet. The hook therefore finds the sprite and size_
 * ready, and a z order it sets still counts when the sprite joins the sheet. deactivate takes the
 * sprite off but keeps it for the next activation.
 */
#include "GameEngineScrollingObject.h"

#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "Foundation/NSLog.h"
#include "GameEngineBase.h"
#include "GameEngineSpriteSheet.h"

NS_IMPLEMENT_CLASS(GameEngineScrollingObject, NSObject)

GameEngineScrollingObject* GameEngineScrollingObject::scrollingObject() {
    return NSMakeAutoreleased<GameEngineScrollingObject>([](GameEngineScrollingObject* o) { return o->init(); });
}

void GameEngineScrollingObject::setSprite(CCSprite* s) { sprite_ = s; }

bool GameEngineScrollingObject::show(const std::string& name) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (!frame) {
        NSLog("GameEngineScrollingObject: no frame %s", name);
        return false;
    }
    if (sprite_)
        sprite_->setDisplayFrame(frame);
    else
        setSprite(CCSprite::spriteWithSpriteFrame(frame));
    // This is the unscaled size; getWorldEndX applies the sprite's scale itself.
    size_ = frame->rect().size;
    return sprite_ != nullptr;
}

void GameEngineScrollingObject::enterSheet() {
    // An object activated twice is already on the sheet.
    if (!sprite_->parent()) {
        if (GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet()) sheet->addSprite(sprite_.get(), zOrder_);
    }
    isActive_ = true;
}

void GameEngineScrollingObject::activateWithFrameName(const std::string& name) {
    if (!show(name)) return;
    activate();
    enterSheet();
}

void GameEngineScrollingObject::activateWithFrameName(const std::string& name, CGPoint p) {
    if (!show(name)) return;
    activateAt(p);
    enterSheet();
}

void GameEngineScrollingObject::deactivate() {
    // Without cleanup the sprite's actions are not stopped, and sprite_ keeps it alive while it
    // has no parent.
    if (isActive_ && sprite_) sprite_->removeFromParentAndCleanup(false);
    isActive_ = false;
}

float GameEngineScrollingObject::getWorldEndX() const {
    const double scale = sprite_ ? sprite_->scaleX() : 1.0;
    // With worldPos_.x 200, width 100 and scale 2, the right edge is at 300.
    return static_cast<float>(static_cast<double>(worldPos_.x) + static_cast<double>(size_.width) * 0.5 * scale);
}
