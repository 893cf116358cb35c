#pragma once
// The full-screen news pop-up: the entry's picture with two touch areas, one
// that opens the entry's link and one that closes the pop-up. It claims
// every touch while it is shown, ahead of the menus.
#include <string>

#include "CCLayer.h"
#include "CCSprite.h"
#include "Foundation/CGGeometry.h"

class GameEngineNewsFeed;

class GameEngineNewsFeedLayer : public CCLayer {
    NS_CLASS(GameEngineNewsFeedLayer, CCLayer)

    static GameEngineNewsFeedLayer* node() { return NSCreate<GameEngineNewsFeedLayer>(); }
    // Touches on.
    bool init() override;

    CCSprite* campaignSprite() const { return campaignSprite_; }
    void setCampaignSprite(CCSprite* s) { campaignSprite_ = s; }
    GameEngineNewsFeed* delegate() const { return delegate_; }
    void setDelegate(GameEngineNewsFeed* d);
    CCNode* targetLayer() const { return targetLayer_; }
    void setTargetLayer(CCNode* l) { targetLayer_ = l; }
    CGRect touchAreaBuy() const { return touchAreaBuy_; }
    void setTouchAreaBuy(CGRect r) { touchAreaBuy_ = r; }
    CGRect touchAreaBack() const { return touchAreaBack_; }
    void setTouchAreaBack(CGRect r) { touchAreaBack_ = r; }
    const std::string& stringiTunesURL() const { return stringiTunesURL_; }
    void setStringiTunesURL(const std::string& s) { stringiTunesURL_ = s; }
    bool buyClickAllowed() const { return buyClickAllowed_; }
    void setBuyClickAllowed(bool v) { buyClickAllowed_ = v; }
    int clickedBuyCount() const { return clickedBuyCount_; }
    void setClickedBuyCount(int v) { clickedBuyCount_ = v; }

    // Targeted, priority -300, swallowing.
    void registerWithTouchDispatcher() override;
    // Claims every touch; back wins over buy.
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    // The same decision for a logical point (480 × 320 layout).
    void touchAtLogicalPoint(CGPoint p);
    // Whether a feed's link may be opened: http, https and mailto only.
    static bool isOpenableLink(const std::string& url);

private:
    Ref<CCSprite> campaignSprite_;
    Ref<GameEngineNewsFeed> delegate_;
    CCNode* targetLayer_ = nullptr;  // the parent, which owns this layer
    CGRect touchAreaBuy_{};
    CGRect touchAreaBack_{};
    std::string stringiTunesURL_;
    bool buyClickAllowed_ = false;
    int clickedBuyCount_ = 0;
};
