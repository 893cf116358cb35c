#pragma once
// A run loop per thread: timers, and tasks posted from any thread. Each task
// and each timer firing runs inside its own autorelease pool, so objects
// autoreleased by it live until it returns.
//
// Modes: the loop runs in one mode at a time (the default mode unless told
// otherwise) and fires only the timers added in that mode; a timer added in
// the common modes fires in the default and in the tracking mode (the one a
// scroll view under a finger runs in). Posted tasks run in every mode.
// Timers read NSClock::monotonic, which tests may replace.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <deque>
#include <functional>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSTimer;

extern const char* const NSDefaultRunLoopMode;
extern const char* const NSRunLoopCommonModes;
extern const char* const UITrackingRunLoopMode;

class NSRunLoop : public NSObject {
    NS_CLASS(NSRunLoop, NSObject)

    // The calling thread's loop, made on first use.
    static NSRunLoop* currentRunLoop();
    // The main thread's loop.
    static NSRunLoop* mainRunLoop();

    // Thread-safe: queue a task; the loop wakes to run it.
    void perform(std::function<void()> task);
    // Thread-safe: queue a task and block until the loop ran it. On the loop's
    // own thread it runs at once. An exception in the task is raised again here.
    void performAndWait(std::function<void()> task);

    // The loop retains a timer until it is invalidated or, for a one-shot,
    // fired. A timer may be added in several modes; it fires once per due date.
    void addTimer(NSTimer* timer, const std::string& mode = NSDefaultRunLoopMode);
    void cancelPerformRequests(NSObject* target, SEL sel);

    // Waits up to `timeout` seconds for a task or a due timer, then runs every
    // task queued so far and every due timer. Answers whether anything ran.
    bool runOnce(double timeout);
    // The same in a mode: only that mode's timers fire.
    bool runOnce(double timeout, const std::string& mode);
    // The mode of the run in progress, else of the last one.
    std::string currentMode() const;
    // Runs until `stop` (from any thread) or until the given monotonic date.
    void run();
    void runUntil(double monotonicDate);
    void stop();

    // For a loop whose thread has ended: the tasks queued now and later are
    // dropped unrun (releasing what they hold) and the timers go, so that
    // callbacks still arriving for that thread do not pile up forever.
    void close();
    bool isClosed() const;

    // Work of another event loop (a library's own) done on every turn of this
    // one without blocking: the hook answers whether it did anything. While
    // hooks are installed a turn waits at most `slice` seconds, so that their
    // work is never left waiting for this loop's own. Answers the hook's id.
    int addTurnHook(std::function<bool()> hook, double slice = 0.004);
    void removeTurnHook(int id);

    // A file descriptor watched by the loop (poll events such as POLLIN,
    // POLLOUT): while it is ready, each turn calls the callback with the
    // returned events (POLLERR, POLLHUP included). Sources belong to the
    // loop's own thread: add, change and remove them there only. Answers the
    // source's id.
    int addFileDescriptorSource(int fd, short events, std::function<void(short revents)> callback);
    void setFileDescriptorEvents(int id, short events);
    void removeFileDescriptorSource(int id);
    std::size_t fileDescriptorSourceCount() const { return fdSources_.size(); }

    // Another thread's work whose answers come back to the main loop (a
    // request loop's) can be waited for: a run that steps its frames by a
    // fixed clock waits for it before each frame, so that an answer reaches
    // the same frame however loaded the machine is. `busySince` answers when
    // that work last began while there was none, or nothing once it has
    // handed every answer over; it is asked from the main thread.
    // Answers the work's id.
    using BusySince = std::optional<std::chrono::steady_clock::time_point>;
    static int addBackgroundWork(std::function<BusySince()> busySince);
    static void removeBackgroundWork(int id);
    // Runs the tasks other threads post to this loop (no timer fires: no
    // frame is drawn meanwhile) until no work added above is busy, counting
    // none busy for longer than `limit` seconds (a hung request holds no
    // frame for longer), and for at most twice `limit` in all.
    void waitForBackgroundWork(double limit);

    // The number of tasks queued and timers scheduled (valid ones).
    std::size_t pendingTaskCount() const;
    std::size_t timerCount() const;

private:
    friend class NSTimer;
    void wake();

    struct Entry {
        Ref<NSTimer> timer;
        std::string mode;
    };
    static bool modeMatches(const std::string& entryMode, const std::string& running);
    bool runReady(const std::string& mode);

    bool runReady();
    bool runHooks();

    struct TurnHook {
        int id;
        std::function<bool()> hook;
        double slice;
    };
    std::vector<TurnHook> hooks_;  // touched on the loop's own thread only

    struct FdSource {
        int id;
        int fd;
        short events;
        std::shared_ptr<std::function<void(short)>> callback;
    };
    std::vector<FdSource> fdSources_;  // the loop's own thread only
    int nextFdSourceId_ = 1;
    // Written by wake() so that a loop waiting in poll() wakes for tasks.
    std::atomic<int> wakeFd_{-1};
    // Waits in poll() on the sources and the wake descriptor; answers whether a source fired.
    bool pollSources(double seconds);
    int nextHookId_ = 1;

    mutable std::mutex lock_;
    std::condition_variable cond_;
    std::deque<std::function<void()>> tasks_;
    std::vector<Entry> timers_;
    std::string mode_ = NSDefaultRunLoopMode;
    bool stopped_ = false;  // interrupts the current wait
    bool stopRun_ = false;  // ends run()/runUntil()
    bool closed_ = false;
};
