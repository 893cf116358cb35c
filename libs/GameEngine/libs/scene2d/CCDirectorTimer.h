#pragma once
// The director kind whose frames come from a repeating NSTimer at the
// animation interval on the current run loop.
#include "CCDirectorIOS.h"

class NSTimer;

class CCDirectorTimer : public CCDirectorIOS {
    NS_CLASS(CCDirectorTimer, CCDirectorIOS)

    static CCDirectorIOS* sharedDirector() { return sharedDirectorOfKind(staticClass()); }

    ~CCDirectorTimer() override;

    // Asserts "animationTimer must be nil. Calling startAnimation twice?".
    void startAnimation() override;
    void stopAnimation() override;
    // Stores the interval; a running timer restarts with it.
    void setAnimationInterval(double interval) override;
    // The timer's action: one frame.
    void mainLoop();

    NSTimer* animationTimer() const { return animationTimer_.get(); }

private:
    Ref<NSTimer> animationTimer_;
};
