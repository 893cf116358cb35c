/*
 * Turns touches on the news pop-up into closing it or opening its link. ccTouchBegan converts the
 * touch to the logical layout and touchAtLogicalPoint decides what it means. The feed supplies the
 * areas, link and delegate before the layer is added, enables the buy area after a short delay,
 * and reads the click count when it closes the pop-up.
 */
#include "GameEngineNewsFeedLayer.h"

#include <cctype>

#include "Foundation/NSLog.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineGL.h"
#include "GameEngineNewsFeed.h"
#include "Platforms/CCTouchDispatcher.h"
#include "UIKit/UIApplication.h"

NS_IMPLEMENT_CLASS(GameEngineNewsFeedLayer, CCLayer)

bool GameEngineNewsFeedLayer::isOpenableLink(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme;
    // Schemes compare without regard to case, so "HTTPS:" passes. The cast matters because tolower
    // is undefined for negative char values.
    for (size_t i = 0; i < colon; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool GameEngineNewsFeedLayer::init() {
    if (!CCLayer::init()) return false;
    setIsTouchEnabled(true);
    return true;
}

void GameEngineNewsFeedLayer::setDelegate(GameEngineNewsFeed* d) { delegate_ = d; }

void GameEngineNewsFeedLayer::registerWithTouchDispatcher() {
    // Lower priority numbers are served first.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, -300, true);
}

bool GameEngineNewsFeedLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    CGPoint p = GameEngineGL::Instance()->getGLPointFromTouch(touch);
    // Maps a 512 × 384 area onto the 480 × 320 layout of the touch areas: 512 × 0.9375 = 480 and
    // 384 × 0.8333 = 320.
    if (GameEngineDevice::Instance()->isIPad()) {
        p.x = static_cast<float>(p.x * 0.9375);
        p.y = static_cast<float>(p.y * 0.8333333333333334);
    }
    touchAtLogicalPoint(p);
    return true;
}

void GameEngineNewsFeedLayer::touchAtLogicalPoint(CGPoint p) {
    // hideNews removes this layer from its parent, so it must be held until the method returns.
    Ref<GameEngineNewsFeedLayer> keep(this);
    if (CGRectContainsPoint(touchAreaBack_, p)) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        if (delegate_) delegate_->hideNews();
    } else if (CGRectContainsPoint(touchAreaBuy_, p) && buyClickAllowed_) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        // The link comes from a feed on the network: a web page or a mail
        // address, never another program's scheme.
        if (isOpenableLink(stringiTunesURL_))
            UIApplication::sharedApplication()->openURL(stringiTunesURL_);
        else
            NSLog("GameEngineNewsFeedLayer: refusing to open the feed's link \"%s\": only http, https and mailto "
                  "addresses are opened",
                  stringiTunesURL_);
        // Counts a refused link too, so hideNews applies the longer pause either way.
        ++clickedBuyCount_;
    }
}
