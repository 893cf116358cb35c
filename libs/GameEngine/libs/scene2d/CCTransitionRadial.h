#pragma once
// A snapshot of the outgoing scene wiped away by a radial progress timer from
// twelve o'clock, uncovering the live incoming scene below.
#include "CCProgressTimer.h"
#include "CCTransitionScene.h"

// The tag of the radial wipe's progress node.
constexpr int kSceneRadial = 0xC001;

class CCTransitionRadialCCW : public CCTransitionScene {
    NS_CLASS(CCTransitionRadialCCW, CCTransitionScene)
    CC_TRANSITION_FACTORY(CCTransitionRadialCCW)
    void onEnter() override;
    // Removes the progress node (no cleanup), then the base's onExit.
    void onExit() override;
    // Incoming below.
    void sceneOrder() override;
    // Counter-clockwise.
    virtual CCProgressTimerType radialType();
};

class CCTransitionRadialCW : public CCTransitionRadialCCW {
    NS_CLASS(CCTransitionRadialCW, CCTransitionRadialCCW)
    CC_TRANSITION_FACTORY(CCTransitionRadialCW)
    // Clockwise.
    CCProgressTimerType radialType() override;
};
