#include "QuartzCore/CADisplayLink.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"
#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CADisplayClock.h"
#include "QuartzCore/CAMediaTimeSource.h"

NS_IMPLEMENT_CLASS(CADisplayLink, NSObject,
    cls.method("invalidate", &CADisplayLink::invalidate);
    cls.method("setFrameInterval:", &CADisplayLink::setFrameInterval);
    cls.method("frameInterval", &CADisplayLink::frameInterval);
    cls.method("timestamp", &CADisplayLink::timestamp);
    cls.method("duration", &CADisplayLink::duration);
)

// The refreshes of the display as each run loop sees them.
struct CADisplayRefresh {
    struct Source {
        NSRunLoop* loop = nullptr;
        Ref<NSTimer> timer;
        std::vector<Ref<CADisplayLink>> links;
        double lastRun = 0;  // monotonic seconds
        int running = 0;     // refreshes in progress on this loop
    };

    std::mutex lock;
    std::vector<Source> sources;
    CADisplayLinkMode mode = CADisplayLinkMode::RealTime;
    bool drivesClock = false;
    // Seconds a FixedStep refresh of the main loop waits for other threads' answers.
    double backgroundWorkWait = 0;
    // Fixed-step time: base + steps * period, so steps never drift.
    double stepBase = 0;
    double wallBase = 0;
    unsigned long long steps = 0;

    static CADisplayRefresh& shared() {
        static CADisplayRefresh* refresh = new CADisplayRefresh();
        return *refresh;
    }

    Source* find(NSRunLoop* loop) {
        for (auto& s : sources)
            if (s.loop == loop) return &s;
        return nullptr;
    }

    // Under the lock.
    void startTimer(Source& s) {
        if (mode == CADisplayLinkMode::Manual) return;
        NSRunLoop* loop = s.loop;
        double interval = mode == CADisplayLinkMode::RealTime ? CADisplayLink::kRefreshPeriod : 0;
        s.timer = NSTimer::timerWithTimeInterval(interval, true, [loop](NSTimer*) { shared().run(loop); });
        if (mode == CADisplayLinkMode::RealTime) {
            // Refreshes come on the display clock's grid, and the loop's
            // waits for them end on time.
            CADisplayClock::useFineTimerSlack();
            alignToRefresh(s, CADisplayClock::shared().currentTime());
        }
        // Frames go on while a finger tracks (the tracking mode is a common mode).
        loop->addTimer(s.timer, NSRunLoopCommonModes);
    }

    void stopTimer(Source& s) {
        if (s.timer) s.timer->invalidate();
        s.timer = nullptr;
    }

    double nextTime() {
        std::lock_guard g(lock);
        if (mode == CADisplayLinkMode::RealTime) return NSClock::monotonic();
        ++steps;
        return stepBase + static_cast<double>(steps) * CADisplayLink::kRefreshPeriod;
    }

    // The loop's timer next fires on the display clock's grid, not a period
    // after it last fired, so late wake-ups of a sleeping loop do not add up.
    // A frame shown in a window waited in the swap for its refresh, or was
    // shown late at once when it was not ready by then (GLDisplay): either
    // way the next frame begins at once, for the refresh after it, so a slow
    // present costs only its own time and never a refresh more. A frame that
    // ran past a refresh without showing anything skips it instead of firing
    // again at once to make it up. Under the lock.
    static void alignToRefresh(Source& s, int64_t firedAt) {
        CADisplayClock& clock = CADisplayClock::shared();
        const int64_t now = clock.currentTime();
        // Frames are shown from the main thread only.
        const int64_t shown = NSThread::isMainThread() ? clock.lastRefreshWaitedFor() : INT64_MIN;
        const int64_t next = shown >= firedAt ? shown : clock.refreshAfter(now);
        s.timer->setFireDate(NSClock::monotonic() + static_cast<double>(next - now) * 1e-9);
    }

    int run(NSRunLoop* loop) {
        std::vector<Ref<CADisplayLink>> links;
        double waitLimit = 0;
        {
            std::lock_guard g(lock);
            if (Source* s = find(loop)) {
                links = s->links;
                s->lastRun = NSClock::monotonic();
                // Not inside another refresh of this loop; counted as running
                // meanwhile, so that a task run while waiting starts none.
                if (++s->running == 1 && mode == CADisplayLinkMode::FixedStep && backgroundWorkWait > 0 &&
                    loop == NSRunLoop::mainRunLoop())
                    waitLimit = backgroundWorkWait;
            }
        }
        if (waitLimit > 0) loop->waitForBackgroundWork(waitLimit);
        const int64_t firedAt = CADisplayClock::shared().currentTime();
        double time = nextTime();
        int fired = 0;
        for (auto& link : links) link->refresh(time, &fired);
        std::lock_guard g(lock);
        // The links may have been removed, or the mode changed, meanwhile.
        if (Source* s = find(loop)) {
            if (s->running > 0) --s->running;
            if (mode == CADisplayLinkMode::RealTime && s->timer && NSRunLoop::currentRunLoop() == loop)
                alignToRefresh(*s, firedAt);
        }
        return fired;
    }

    int runIfDue(NSRunLoop* loop) {
        {
            std::lock_guard g(lock);
            Source* s = find(loop);
            if (!s || s->running > 0 || mode == CADisplayLinkMode::Manual) return 0;
            if (mode == CADisplayLinkMode::RealTime && NSClock::monotonic() - s->lastRun < CADisplayLink::kRefreshPeriod)
                return 0;
        }
        return run(loop);
    }

    void add(CADisplayLink* link, NSRunLoop* loop) {
        std::lock_guard g(lock);
        Source* s = find(loop);
        if (!s) {
            sources.push_back(Source{loop, nullptr, {}});
            s = &sources.back();
            startTimer(*s);
        }
        if (std::find(s->links.begin(), s->links.end(), Ref<CADisplayLink>(link)) == s->links.end())
            s->links.emplace_back(link);
    }

    // Answers the references dropped, so they are released outside the lock.
    std::vector<Ref<CADisplayLink>> remove(CADisplayLink* link, NSRunLoop* loop) {
        std::vector<Ref<CADisplayLink>> dropped;
        std::lock_guard g(lock);
        for (auto it = sources.begin(); it != sources.end();) {
            if (!loop || it->loop == loop) {
                for (auto& l : it->links)
                    if (l.get() == link) dropped.push_back(l);
                std::erase_if(it->links, [link](const Ref<CADisplayLink>& l) { return l.get() == link; });
            }
            if (it->links.empty()) {
                stopTimer(*it);
                it = sources.erase(it);
            } else {
                ++it;
            }
        }
        return dropped;
    }
};

CADisplayLink* CADisplayLink::displayLinkWithTarget(NSObject* target, SEL selector) {
    auto* link = NSCreate<CADisplayLink>();
    link->target_ = target;
    link->selector_ = selector;
    return link;
}

void CADisplayLink::addToRunLoop(NSRunLoop* runLoop, const std::string&) {
    if (!runLoop || !valid_) return;
    CADisplayRefresh::shared().add(this, runLoop);
}

void CADisplayLink::removeFromRunLoop(NSRunLoop* runLoop, const std::string&) {
    if (!runLoop) return;
    Ref<CADisplayLink> keep(this);
    CADisplayRefresh::shared().remove(this, runLoop);
}

void CADisplayLink::invalidate() {
    if (!valid_) return;
    Ref<CADisplayLink> keep(this);
    valid_ = false;
    CADisplayRefresh::shared().remove(this, nullptr);
    target_ = nullptr;
}

void CADisplayLink::setFrameInterval(int interval) {
    if (interval >= 1) frameInterval_ = interval;
}

void CADisplayLink::refresh(double time, int* fired) {
    if (!valid_ || paused_) return;
    ++refreshes_;
    if (refreshes_ % static_cast<unsigned>(frameInterval_) != 0) return;
    timestamp_ = time;
    Ref<CADisplayLink> keep(this);  // the target may invalidate the link
    Ref<NSObject> target = target_;
    if (!target || !selector_) return;
    ++*fired;
    if (selector_->argumentCount() == 0) target->performSelector(selector_);
    else target->performSelector(selector_, NSArg(static_cast<NSObject*>(this)));
}

void CADisplayLink::setBackgroundWorkWait(double limit) {
    CADisplayRefresh& r = CADisplayRefresh::shared();
    std::lock_guard g(r.lock);
    r.backgroundWorkWait = limit;
}

void CADisplayLink::setMode(CADisplayLinkMode mode, bool driveClock) {
    CADisplayRefresh& r = CADisplayRefresh::shared();
    bool restoreClock = false, installClock = false;
    // Read before taking the lock: the wall clock may be ours already.
    double wall = NSClock::now();
    double mono = NSClock::monotonic();
    {
        std::lock_guard g(r.lock);
        for (auto& s : r.sources) r.stopTimer(s);
        restoreClock = r.drivesClock;
        r.mode = mode;
        r.steps = 0;
        r.stepBase = mono;
        r.wallBase = wall;
        r.drivesClock = driveClock && mode != CADisplayLinkMode::RealTime;
        installClock = r.drivesClock;
        for (auto& s : r.sources) r.startTimer(s);
    }
    if (installClock) {
        NSClock::setSource([] {
            CADisplayRefresh& rr = CADisplayRefresh::shared();
            std::lock_guard g(rr.lock);
            return rr.wallBase + static_cast<double>(rr.steps) * kRefreshPeriod;
        });
        // Animations, and whatever else reads the media time, move by frames too.
        CASetMediaTimeSource([] {
            CADisplayRefresh& rr = CADisplayRefresh::shared();
            std::lock_guard g(rr.lock);
            return rr.stepBase + static_cast<double>(rr.steps) * kRefreshPeriod;
        });
    } else if (restoreClock) {
        NSClock::setSource({});
        CASetMediaTimeSource({});
    }
}

CADisplayLinkMode CADisplayLink::mode() {
    CADisplayRefresh& r = CADisplayRefresh::shared();
    std::lock_guard g(r.lock);
    return r.mode;
}

int CADisplayLink::tick() { return CADisplayRefresh::shared().run(NSRunLoop::currentRunLoop()); }

int CADisplayLink::refreshIfDue() { return CADisplayRefresh::shared().runIfDue(NSRunLoop::currentRunLoop()); }
