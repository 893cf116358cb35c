#pragma once
// The director kind whose frames come from a CADisplayLink on the current run
// loop: every n-th refresh of the 60 Hz display, n = floor(interval x 60).
#include "CCDirectorIOS.h"

class CADisplayLink;

class CCDirectorDisplayLink : public CCDirectorIOS {
    NS_CLASS(CCDirectorDisplayLink, CCDirectorIOS)

    static CCDirectorIOS* sharedDirector() { return sharedDirectorOfKind(staticClass()); }

    ~CCDirectorDisplayLink() override;

    // A link that exists already is replaced, so frames never come twice.
    void startAnimation() override;
    void stopAnimation() override;
    // Stores the interval; a running link restarts with it.
    void setAnimationInterval(double interval) override;
    // The link's action: one frame.
    void mainLoop(CADisplayLink* sender);

    CADisplayLink* displayLink() const { return displayLink_.get(); }

private:
    Ref<CADisplayLink> displayLink_;
};
