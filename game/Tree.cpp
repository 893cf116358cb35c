/*
 * Moves the tree sprite with the camera from its fixed start point. A run needs both reset, which
 * puts the sprite back, and show(true), without which the next tick hides it again.
 */
#include "Tree.h"

#include "CCSprite.h"
#include "GameEngineBase.h"
#include "GameEngineCamera.h"
#include "GameEngineSpriteSheet.h"

NS_IMPLEMENT_CLASS(Tree, NSObject)

namespace {
const CGPoint kTreePosition{57, 112};
}

bool Tree::init() {
    if (!NSObject::init()) return false;
    if (GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet()) {
        sprite_ = sheet->spriteWithFrame("tree.png", kTreePosition, -1);
        if (sprite_) sprite_->setVisible(false);
    }
    show_ = false;
    return true;
}

Tree::~Tree() {
    if (sprite_) sprite_->removeFromParentAndCleanup(true);
}

void Tree::tick(float) {
    if (!sprite_) return;
    // Tests the position set by the previous tick. Left of -100 the sprite is no longer moved, so
    // it stays hidden.
    if (show_ && sprite_->position().x >= -100)
        sprite_->setPosition(GameEngineCamera::Instance()->posForLayer(kTreePosition));
    else
        sprite_->setVisible(false);
}

void Tree::reset() {
    if (!sprite_) return;
    sprite_->setPosition(kTreePosition);
    sprite_->setVisible(true);
}

void Tree::show(bool on) {
    show_ = on;
    if (sprite_) sprite_->setVisible(on);
}
