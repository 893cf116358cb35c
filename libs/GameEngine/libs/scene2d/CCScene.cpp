#include "CCScene.h"

#include "CCDirector.h"

NS_IMPLEMENT_CLASS(CCScene, CCNode)

CCScene* CCScene::node() { return NSCreate<CCScene>(); }

bool CCScene::init() {
    if (!CCNode::init()) return false;
    const CGSize s = CCDirector::sharedDirector()->winSize();
    setIsRelativeAnchorPoint(false);
    // Directly: the content size set next derives the anchor in pixels.
    anchorPoint_ = CGPointMake(0.5f, 0.5f);
    setContentSize(s);
    return true;
}
