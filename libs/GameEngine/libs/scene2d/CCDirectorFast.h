#pragma once
// The director kind that runs frames back to back in a loop of its own on the
// main thread, draining the main run loop (and the application's events)
// before and after each frame; paused, it sleeps 250 ms before each frame.
//
// The loop is entered from the main run loop after startAnimation and returns
// after stopAnimation, at the end of the current pass.
#include "CCDirectorIOS.h"

class CCDirectorFast : public CCDirectorIOS {
    NS_CLASS(CCDirectorFast, CCDirectorIOS)

    static CCDirectorIOS* sharedDirector() { return sharedDirectorOfKind(staticClass()); }

    void startAnimation() override;
    void stopAnimation() override;
    // Logs "FastDirectory doesn't support setAnimationInterval, yet".
    void setAnimationInterval(double interval) override;
    void mainLoop();

    bool isRunning() const { return isRunning_; }

private:
    bool isRunning_ = false;
    bool inMainLoop_ = false;
};
