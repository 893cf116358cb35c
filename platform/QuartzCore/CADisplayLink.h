#pragma once
// A timer tied to the display's refresh (60 Hz). Added to a run loop, it sends
// its selector to its target on every `frameInterval`-th refresh; the selector
// receives the link when it takes an argument. The link retains its target,
// and the run loop retains the link, until `invalidate`.
//
// How refreshes come (process-wide, see setMode):
//   RealTime   a 60 Hz timer on each run loop that has links; timestamps are
//              the monotonic clock's seconds at the refresh.
//   FixedStep  refreshes as fast as the run loop turns, each one exactly 1/60 s
//              after the last in timestamps (and, when asked, in the wall clock
//              of NSClock that the frame loop reads): deterministic runs.
//   Manual     no timer; tests call tick() for each refresh; timestamps as in
//              FixedStep.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSRunLoop;

enum class CADisplayLinkMode { RealTime, FixedStep, Manual };

class CADisplayLink : public NSObject {
    NS_CLASS(CADisplayLink, NSObject)

    static constexpr double kRefreshPeriod = 1.0 / 60.0;

    static CADisplayLink* displayLinkWithTarget(NSObject* target, SEL selector);

    // The link fires in every mode of the run loop's common modes, whatever
    // mode is named, so that frames go on while a finger tracks.
    void addToRunLoop(NSRunLoop* runLoop, const std::string& mode = "NSDefaultRunLoopMode");
    void removeFromRunLoop(NSRunLoop* runLoop, const std::string& mode = "NSDefaultRunLoopMode");
    // Removes the link from every run loop and releases the target.
    void invalidate();
    bool isValid() const { return valid_; }

    // The time of the last refresh at which the link fired (0 before), and
    // the length of one refresh.
    double timestamp() const { return timestamp_; }
    double duration() const { return kRefreshPeriod; }
    int frameInterval() const { return frameInterval_; }
    // Values below 1 are ignored.
    void setFrameInterval(int interval);
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

    NSObject* target() const { return target_; }
    SEL selector() const { return selector_; }

    // Sets how refreshes come for every run loop. `driveClock` (FixedStep and
    // Manual) makes NSClock's wall clock advance by 1/60 s per refresh; leaving
    // such a mode restores the system clock.
    static void setMode(CADisplayLinkMode mode, bool driveClock = false);
    static CADisplayLinkMode mode();
    // In FixedStep, each refresh of the main run loop first waits up to
    // `limit` seconds for other threads' work on answers for it
    // (NSRunLoop::waitForBackgroundWork), so that an answer asked for before
    // a frame is taken before it. 0 (the default) waits for nothing.
    static void setBackgroundWorkWait(double limit);
    // One refresh now for every link on the calling thread's run loop (any
    // mode). Answers how many links fired.
    static int tick();
    // For a thread that waits on something else (a web page's answer): one
    // refresh for the links of its run loop when one is due (at once in
    // FixedStep; never in Manual), so that frames go on during the wait.
    // Nothing fires while a refresh is running on that loop already (the
    // wait began inside a frame). Answers how many links fired.
    static int refreshIfDue();

private:
    friend struct CADisplayRefresh;
    void refresh(double time, int* fired);

    Ref<NSObject> target_;
    SEL selector_ = nullptr;
    int frameInterval_ = 1;
    unsigned refreshes_ = 0;
    double timestamp_ = 0;
    bool paused_ = false;
    bool valid_ = true;
};
