/*
 * Draws the outgoing scene once into a window-sized texture and shows that picture through a
 * progress timer whose percentage runs from 100 down to 0. onEnter builds all of this and ends the
 * animation with finish; onExit takes the timer node away. The clockwise class reuses it and
 * answers another type from radialType.
 */
#include "CCTransitionRadial.h"

#include "CCActionInstant.h"
#include "CCActionProgressTimer.h"
#include "CCDirector.h"
#include "CCRenderTexture.h"
#include "CCSprite.h"
#include "Support/CGPointExtension.h"

NS_IMPLEMENT_CLASS(CCTransitionRadialCCW, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionRadialCW, CCTransitionRadialCCW)

void CCTransitionRadialCCW::sceneOrder() { inSceneOnTop_ = false; }

CCProgressTimerType CCTransitionRadialCCW::radialType() { return kCCProgressTimerTypeRadialCCW; }
CCProgressTimerType CCTransitionRadialCW::radialType() { return kCCProgressTimerTypeRadialCW; }

void CCTransitionRadialCCW::onEnter() {
    CCTransitionScene::onEnter();
    const CGSize s = CCDirector::sharedDirector()->winSize();
    CCRenderTexture* outTexture =
        CCRenderTexture::renderTextureWithWidth(static_cast<int>(s.width), static_cast<int>(s.height));
    outTexture->sprite()->setAnchorPoint(ccp(0.5f, 0.5f));
    outTexture->setPosition(ccp(s.width / 2, s.height / 2));
    outTexture->setAnchorPoint(ccp(0.5f, 0.5f));
    // Opaque black first: without an outgoing scene the wipe uncovers black.
    outTexture->clear(0, 0, 0, 1);
    // Has to come before hideOutShowIn: a hidden scene's visit draws nothing, and the snapshot
    // would stay black.
    outTexture->begin();
    if (outScene_) outScene_->visit();
    outTexture->end();

    hideOutShowIn();

    CCProgressTimer* outNode = CCProgressTimer::progressWithTexture(outTexture->sprite()->texture());
    // The render texture holds its picture upside down, so the sprite flips it back.
    outNode->sprite()->setFlipY(true);
    outNode->setType(radialType());
    outNode->setPercentage(100.0f);
    outNode->setPosition(ccp(s.width / 2, s.height / 2));
    outNode->setAnchorPoint(ccp(0.5f, 0.5f));
    outNode->runAction(CCSequence::actions(CCProgressFromTo::actionWithDuration(duration_, 100.0f, 0.0f),
                                           CCCallFunc::actionWithTarget(this, sel("finish"))));
    // A child with a positive z order is drawn after this node's own draw, so the wipe covers both
    // scenes.
    addChild(outNode, 2, kSceneRadial);
}

void CCTransitionRadialCCW::onExit() {
    removeChildByTag(kSceneRadial, false);
    CCTransitionScene::onExit();
}
