/*
 * Draws frames from a display link whose callback, mainLoop(), runs drawScene(). A non-null
 * displayLink_ marks the animation as running, and both startAnimation() and
 * setAnimationInterval() test it.
 */
#include "CCDirectorDisplayLink.h"

#include <cmath>

#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CADisplayLink.h"

NS_IMPLEMENT_CLASS(CCDirectorDisplayLink, CCDirectorIOS,
    cls.method("mainLoop:", &CCDirectorDisplayLink::mainLoop);
)

CCDirectorDisplayLink::~CCDirectorDisplayLink() {
    if (displayLink_) displayLink_->invalidate();
}

void CCDirectorDisplayLink::startAnimation() {
    // A second start would leave the first link firing too.
    if (displayLink_) stopAnimation();
    markLastUpdate();
    // An interval of 1/4 second gives 15, one frame every 15 refreshes.
    const int frameInterval = static_cast<int>(std::floor(animationInterval_ * 60.0));
    displayLink_ = CADisplayLink::displayLinkWithTarget(this, sel("mainLoop:"));
    displayLink_->setFrameInterval(frameInterval);
    displayLink_->addToRunLoop(NSRunLoop::currentRunLoop(), "NSDefaultRunLoopMode");
}

void CCDirectorDisplayLink::stopAnimation() {
    // The link retains the director: invalidating it may drop the last other reference.
    Ref<CCDirectorDisplayLink> keep(this);
    if (displayLink_) displayLink_->invalidate();
    displayLink_ = nullptr;
}

void CCDirectorDisplayLink::setAnimationInterval(double interval) {
    animationInterval_ = interval;
    if (displayLink_) {
        // The frame interval is computed only in startAnimation(), so a running link must be
        // rebuilt; a stopped director just keeps the value for its next start.
        stopAnimation();
        startAnimation();
    }
}

void CCDirectorDisplayLink::mainLoop(CADisplayLink*) { drawScene(); }
