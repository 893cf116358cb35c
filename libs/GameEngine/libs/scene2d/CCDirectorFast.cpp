#include "CCDirectorFast.h"

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "UIKit/UIApplication.h"

NS_IMPLEMENT_CLASS(CCDirectorFast, CCDirectorIOS,
    cls.method("mainLoop", &CCDirectorFast::mainLoop);
)

namespace {
// What the run loop has ready, and the application's events and layout. A
// bounded number of passes: a timer that is always due must not keep the
// frame from coming.
void drainMainRunLoop() {
    UIApplication* app = UIApplication::sharedApplication();
    app->pumpEvents();
    app->layoutPass();
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    for (int pass = 0; pass < 64 && loop->runOnce(0); ++pass) {
    }
}
}  // namespace

void CCDirectorFast::startAnimation() {
    markLastUpdate();
    isRunning_ = true;
    Ref<CCDirectorFast> self(this);
    NSRunLoop::mainRunLoop()->perform([self] { self->mainLoop(); });
}

void CCDirectorFast::stopAnimation() { isRunning_ = false; }

void CCDirectorFast::setAnimationInterval(double) { NSLog("FastDirectory doesn't support setAnimationInterval, yet"); }

void CCDirectorFast::mainLoop() {
    // A start while the loop runs keeps that loop going instead of nesting a second.
    if (inMainLoop_) return;
    inMainLoop_ = true;
    Ref<CCDirectorFast> keep(this);
    try {
        while (isRunning_ && !UIApplication::sharedApplication()->isTerminating()) {
            NSAutoreleasePool pool;
            drainMainRunLoop();
            if (!isRunning_) break;
            if (isPaused_) NSThread::sleepForTimeInterval(0.25);
            drawScene();
            drainMainRunLoop();
        }
    } catch (...) {
        inMainLoop_ = false;
        throw;
    }
    inMainLoop_ = false;
}
