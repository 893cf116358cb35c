#include "GameEngineNewsFeedLayer.h"

#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineGL.h"
#include "GameEngineNewsFeed.h"
#include "Platforms/CCTouchDispatcher.h"
#include "UIKit/UIApplication.h"

NS_IMPLEMENT_CLASS(GameEngineNewsFeedLayer, CCLayer)

bool GameEngineNewsFeedLayer::init() {
    if (!CCLayer::init()) return false;
    setIsTouchEnabled(true);
    return true;
}

void GameEngineNewsFeedLayer::setDelegate(GameEngineNewsFeed* d) { delegate_ = d; }

void GameEngineNewsFeedLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, -300, true);
}

bool GameEngineNewsFeedLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    CGPoint p = GameEngineGL::Instance()->getGLPointFromTouch(touch);
    if (GameEngineDevice::Instance()->isIPad()) {
        p.x = static_cast<float>(p.x * 0.9375);
        p.y = static_cast<float>(p.y * 0.8333333333333334);
    }
    touchAtLogicalPoint(p);
    return true;
}

void GameEngineNewsFeedLayer::touchAtLogicalPoint(CGPoint p) {
    Ref<GameEngineNewsFeedLayer> keep(this);
    if (CGRectContainsPoint(touchAreaBack_, p)) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        if (delegate_) delegate_->hideNews();
    } else if (CGRectContainsPoint(touchAreaBuy_, p) && buyClickAllowed_) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        UIApplication::sharedApplication()->openURL(stringiTunesURL_);
        ++clickedBuyCount_;
    }
}
