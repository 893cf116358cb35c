#pragma once
// The director kind whose frames are requested by a thread of its own: the
// thread asks the main thread to run each frame and waits for it; paused, it
// sleeps 250 ms after each frame. stopAnimation only stops the requests; the
// thread ends with the director.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CCDirectorIOS.h"

class CCDirectorFastThreaded : public CCDirectorIOS {
    NS_CLASS(CCDirectorFastThreaded, CCDirectorIOS)

    static CCDirectorIOS* sharedDirector() { return sharedDirectorOfKind(staticClass()); }

    ~CCDirectorFastThreaded() override;

    // Starts the thread the first time; later starts resume its requests.
    void startAnimation() override;
    void stopAnimation() override;
    // Logs "FastDirector doesn't support setAnimationInterval, yet".
    void setAnimationInterval(double interval) override;

    bool isRunning() const { return isRunning_; }

private:
    void mainLoop();

    std::atomic<bool> isRunning_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    std::thread thread_;
};
