/*
 * Connects a node to touch and accelerometer input for as long as it is on stage. The setters
 * record a flag and act at once only if the layer is running; otherwise the enter hooks read the
 * flag and connect, and onExit disconnects.
 */
#include "CCLayer.h"

#include "CCNodeServices.h"
#include "Foundation/NSException.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CGPointExtension.h"
#include "UIKit/UIEvent.h"

NS_IMPLEMENT_CLASS(CCLayer, CCNode,
    cls.method("ccTouchBegan:withEvent:", &CCLayer::ccTouchBegan);
)

bool CCLayer::init() {
    if (!CCNode::init()) return false;
    anchorPoint_ = ccp(0.5f, 0.5f);
    // A virtual call, so a subclass that overrides setContentSize runs during this init.
    setContentSize(ccDirectorWinSize());
    setIsRelativeAnchorPoint(false);
    isTouchEnabled_ = false;
    isAccelerometerEnabled_ = false;
    return true;
}

void CCLayer::registerWithTouchDispatcher() { CCTouchDispatcher::sharedDispatcher()->addStandardDelegate(this, 0); }

void CCLayer::setIsTouchEnabled(bool enabled) {
    if (isTouchEnabled_ == enabled) return;
    isTouchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
}

void CCLayer::setIsAccelerometerEnabled(bool enabled) {
    if (isAccelerometerEnabled_ == enabled) return;
    isAccelerometerEnabled_ = enabled;
    if (isRunning()) UIAccelerometer::sharedAccelerometer()->setDelegate(enabled ? this : nullptr);
}

void CCLayer::onEnter() {
    // Registers before the base call enters the children, so this layer joins the dispatcher ahead
    // of its child layers.
    if (isTouchEnabled_) registerWithTouchDispatcher();
    CCNode::onEnter();
}

void CCLayer::onEnterTransitionDidFinish() {
    // The accelerometer has a single delegate. Set any earlier, it could be cleared by the onExit
    // of a layer leaving in the same transition.
    if (isAccelerometerEnabled_) UIAccelerometer::sharedAccelerometer()->setDelegate(this);
    CCNode::onEnterTransitionDidFinish();
}

void CCLayer::onExit() {
    if (isTouchEnabled_) CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    if (isAccelerometerEnabled_) UIAccelerometer::sharedAccelerometer()->setDelegate(nullptr);
    CCNode::onExit();
}

bool CCLayer::ccTouchBegan(UITouch*, UIEvent*) {
    NSAssert(false, "Layer#ccTouchBegan override me");
    return true;
}
