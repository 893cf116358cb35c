/*
 * Draws one frame each time a repeating run loop timer fires. Only one timer may be held: starting
 * asserts that there is none, so a change of interval stops the old timer before it starts
 * another.
 */
#include "CCDirectorTimer.h"

#include "Foundation/NSException.h"
#include "Foundation/NSTimer.h"

// The timer calls mainLoop by selector, so the method has to be registered here under that name.
NS_IMPLEMENT_CLASS(CCDirectorTimer, CCDirectorIOS,
    cls.method("mainLoop", &CCDirectorTimer::mainLoop);
)

CCDirectorTimer::~CCDirectorTimer() {
    if (animationTimer_) animationTimer_->invalidate();
}

void CCDirectorTimer::startAnimation() {
    NSAssert(animationTimer_ == nullptr, "animationTimer must be nil. Calling startAnimation twice?");
    markLastUpdate();
    animationTimer_ =
        NSTimer::scheduledTimerWithTimeInterval(animationInterval_, this, sel("mainLoop"), nullptr, true);
}

void CCDirectorTimer::stopAnimation() {
    // The timer retains the director: invalidating it may drop the last other reference.
    Ref<CCDirectorTimer> keep(this);
    if (animationTimer_) animationTimer_->invalidate();
    animationTimer_ = nullptr;
}

void CCDirectorTimer::setAnimationInterval(double interval) {
    animationInterval_ = interval;
    if (animationTimer_) {
        stopAnimation();
        startAnimation();
    }
}

void CCDirectorTimer::mainLoop() { drawScene(); }
