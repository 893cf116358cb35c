/*
 * Entrance animation, opacity changes and shared scenery for menu screens. show() lets the base
 * layer show itself, converts node positions to the device's proportions and only then starts the
 * buttons' flight, since the flight is relative to the converted places. The bush and paper
 * helpers keep no state: they work on the sprites and layer handed in, so the play layer can fit
 * its own bushes through them too.
 */
#include "LrBase.h"

#include "CCActionInterval.h"
#include "GameEngineDevice.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineSprite.h"

NS_IMPLEMENT_CLASS(LrBase, GameEngineMenuLayer)

void LrBase::show() {
    GameEngineMenuLayer::show();
    GameEngineDevice* device = GameEngineDevice::Instance();
    for (GameEngineNodeProtocol* node : nodes())
        node->node()->setPosition(device->fixAspectRatioPositionForPoint(node->node()->position()));
    int index = 0;
    for (GameEngineImageButton* button : nodeButtons()) {
        // The button is moved aside by dx and the action moves it back by -dx, so it lands exactly
        // on its converted position. Button 0 comes from the left in 0.14 s, button 3 from the
        // right in 0.14 + 3 * 0.03 = 0.23 s.
        const float dx = index % 2 == 0 ? -kFlyInDistance : kFlyInDistance;
        const CGPoint at = button->position();
        button->setPosition(CGPointMake(at.x + dx, at.y));
        button->runAction(CCMoveBy::actionWithDuration(flyInDuration(index), CGPointMake(-dx, 0)));
        ++index;
    }
}

void LrBase::setNodesOpacity(GLubyte opacity, float duration) {
    // The same object is passed twice: as a CCNode to run the fade, and as its own type because
    // setOpacity is not reached through CCNode here.
    auto apply = [&](CCNode* node, auto* rgba) {
        if (!node) return;
        if (duration <= 0)
            rgba->setOpacity(opacity);
        else
            node->runAction(CCFadeTo::actionWithDuration(duration, opacity));
    };
    // A button passes its opacity on to its caption, step by step of a fade too.
    for (GameEngineImageButton* button : nodeButtons()) apply(button, button);
    for (GameEngineSprite* sprite : nodeSprites()) apply(sprite, sprite);
    for (GameEngineLabel* label : nodeLabels()) apply(label, label);
}

CCSprite* LrBase::addBush(CCNode* layer, int which, int z) {
    CCSprite* bush = CCSprite::spriteWithFile(which == 1 ? "bush1.png" : "bush2.png");
    if (!bush) return nullptr;
    bush->setAnchorPoint(CGPointMake(0.5f, 0));
    bush->setPosition(which == 1 ? CGPointMake(164, 0) : CGPointMake(404, 0));
    layer->addChild(bush, z);
    return bush;
}

void LrBase::fitBushesToDevice(CCSprite* bush1, CCSprite* bush2) {
    GameEngineDevice* device = GameEngineDevice::Instance();
    // The scale doubles as the "already fitted" mark: a second pass would convert the converted
    // positions again.
    if (!device->isIPad() || !bush1 || bush1->scaleX() != 1.0f) return;
    const float widths[] = {1.0f, 1.005f};
    CCSprite* bushes[] = {bush1, bush2};
    for (int i = 0; i < 2; ++i) {
        if (!bushes[i]) continue;
        bushes[i]->setScaleX(device->fixAspectRatioPositionForX(widths[i]));
        bushes[i]->setScaleY(device->fixAspectRatioPositionForY(1.0f));
        bushes[i]->setPosition(device->fixAspectRatioPositionForPoint(bushes[i]->position()));
    }
}

void LrBase::brightenBushes(CCSprite* bush1, CCSprite* bush2) {
    for (CCSprite* bush : {bush1, bush2}) {
        if (!bush) continue;
        bush->setOpacity(255);
        bush->setColor(ccc3(255, 255, 255));
    }
}

void LrBase::darkenBushes(CCSprite* bush1, CCSprite* bush2) {
    for (CCSprite* bush : {bush1, bush2}) {
        if (!bush) continue;
        // Tint and fade are separate actions, so they run side by side and end together.
        bush->runAction(CCTintTo::actionWithDuration(0.5f, 30, 30, 30));
        bush->runAction(CCFadeTo::actionWithDuration(0.5f, 40));
    }
}

CCSprite* LrBase::addPaper(CCNode* layer, int z) {
    GameEngineDevice* device = GameEngineDevice::Instance();
    CCSprite* paper = CCSprite::spriteWithFile(device->isIPad() ? "backPad_l4.pvr" : "back_l4.pvr");
    if (!paper) return nullptr;
    paper->setPosition(device->logicalScreenCenter());
    layer->addChild(paper, z);
    return paper;
}
