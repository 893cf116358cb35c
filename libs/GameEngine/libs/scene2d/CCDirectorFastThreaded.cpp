#include "CCDirectorFastThreaded.h"

#include <chrono>

#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"

NS_IMPLEMENT_CLASS(CCDirectorFastThreaded, CCDirectorIOS)

CCDirectorFastThreaded::~CCDirectorFastThreaded() {
    if (!thread_.joinable()) return;
    cancelled_ = true;
    wake_.notify_all();
    // The thread may be waiting for the main thread to run a frame: keep the
    // main run loop turning (the frame itself is skipped once cancelled).
    while (!finished_) NSRunLoop::mainRunLoop()->runOnce(0.001);
    thread_.join();
}

void CCDirectorFastThreaded::startAnimation() {
    markLastUpdate();
    isRunning_ = true;
    // One thread for the director's life: a second would double the frames.
    if (!thread_.joinable()) thread_ = std::thread([this] { mainLoop(); });
    wake_.notify_all();
}

void CCDirectorFastThreaded::stopAnimation() { isRunning_ = false; }

void CCDirectorFastThreaded::setAnimationInterval(double) {
    NSLog("FastDirector doesn't support setAnimationInterval, yet");
}

void CCDirectorFastThreaded::mainLoop() {
    while (!cancelled_) {
        if (isRunning_) {
            NSRunLoop::mainRunLoop()->performAndWait([this] {
                if (!cancelled_ && isRunning_) drawScene();
            });
            if (isPaused_) NSThread::sleepForTimeInterval(0.25);
        } else {
            // Stopped: wait for a start instead of spinning.
            std::unique_lock g(lock_);
            wake_.wait_for(g, std::chrono::milliseconds(50), [this] { return cancelled_ || isRunning_; });
        }
    }
    finished_ = true;
}
