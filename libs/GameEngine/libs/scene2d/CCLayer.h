#pragma once
// A window-sized node that can take touches and accelerometer readings,
// connected only while it is in a running scene.
#include "CCNode.h"
#include "Platforms/CCTouchDelegateProtocol.h"
#include "UIKit/UIAccelerometer.h"

class CCLayer : public CCNode,
                public CCStandardTouchDelegate,
                public CCTargetedTouchDelegate,
                public UIAccelerometerDelegate {
    NS_CLASS(CCLayer, CCNode)

    static CCLayer* node() { return NSCreate<CCLayer>(); }
    // Anchor (0.5, 0.5) set directly, the director's winSize as content size,
    // not relative to the anchor point; both inputs off.
    bool init() override;

    // Standard delegate at priority 0; override to register differently.
    virtual void registerWithTouchDispatcher();

    bool isTouchEnabled() const { return isTouchEnabled_; }
    virtual void setIsTouchEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return isAccelerometerEnabled_; }
    virtual void setIsAccelerometerEnabled(bool enabled);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // A layer registered as a targeted delegate must override this.
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;

protected:
    bool isTouchEnabled_ = false;
    bool isAccelerometerEnabled_ = false;
};
