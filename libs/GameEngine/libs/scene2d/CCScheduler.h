#pragma once
// The single clock of the scene graph. Once per frame the director calls
// tick(dt); the scheduler then calls every per-frame update (lowest priority
// first, equal priorities in registration order) and after them every timed
// selector whose interval has elapsed, target by target in the order in which
// each target got its first timer.
//
// Any scheduling call is safe from inside any callback of a tick: update
// entries are only marked for deletion while the tick runs, and a timer or a
// target's timer list removed during its own run is kept alive (salvaged)
// until the run returns.
//
// Two kinds of callback:
// - Timers call a selector taking one float: the target's class registers it,
//       NS_IMPLEMENT_CLASS(MyNode, CCNode, cls.method("tick:", &MyNode::tick);)
//   and the timer looks the method up once, when it is made.
// - Per-frame updates call `update(float dt)` of the CCUpdateProtocol
//   interface (CCNode implements it; subclasses override). A target that does
//   not implement the interface may instead register an "update:" method.
#include <map>
#include <memory>

#include "Foundation/NSClass.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSSelector.h"
#include "Support/ccTargetTable.h"

// What a per-frame update target implements.
class CCUpdateProtocol {
public:
    virtual ~CCUpdateProtocol() = default;
    virtual void update(float dt) = 0;
};

// One timed selector. The target is not retained (its scheduler entry retains it).
class CCTimer : public NSObject {
    NS_CLASS(CCTimer, NSObject)

    static CCTimer* timerWithTarget(NSObject* target, SEL selector);
    static CCTimer* timerWithTarget(NSObject* target, SEL selector, float interval);

    // Refused: asserts "CCTimer: Init not supported.".
    bool init() override;
    bool initWithTarget(NSObject* target, SEL selector);
    // Asserts that the target's class registered the selector with one argument.
    bool initWithTarget(NSObject* target, SEL selector, float interval);

    // Adds dt to the elapsed time (the first call only starts the clock) and
    // fires once the interval is reached, passing the accumulated time.
    void update(float dt);

    float interval() const { return interval_; }
    void setInterval(float interval) { interval_ = interval; }
    SEL selector() const { return selector_; }
    NSObject* target() const { return target_; }
    // Seconds since the last firing; -1 before the first update.
    float elapsed() const { return elapsed_; }

    std::string description() const override;

    // Timers come from a free list of their own: games make and drop them by
    // the thousand, and the general allocator's cost grows with their number.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

private:
    NSObject* target_ = nullptr;
    const NSMethod* impMethod_ = nullptr;
    float elapsed_ = -1.0f;
    float interval_ = 0.0f;
    SEL selector_ = nullptr;
};

struct _listEntry;
struct _hashUpdateEntry;
struct _hashSelectorEntry;
struct ccSchedulerRecords;

class CCScheduler : public NSObject {
    NS_CLASS(CCScheduler, NSObject)

    // The shared instance, created on first use.
    static CCScheduler* sharedScheduler();
    // Releases the shared instance; the next sharedScheduler() makes a new one.
    static void purgeSharedScheduler();

    // A second instance while the shared one exists asserts
    // "Attempted to allocate a second instance of a singleton.".
    CCScheduler();
    ~CCScheduler() override;
    bool init() override;

    // Factor applied to every time step: below 1 slows, above 1 speeds up.
    float timeScale() const { return timeScale_; }
    void setTimeScale(float timeScale) { timeScale_ = timeScale; }

    // One frame: per-frame updates by priority, then timers.
    void tick(float dt);

    // Schedules a selector taking one float. A selector the target already has
    // only gets the new interval. The paused flag must match the one of the
    // target's other timers.
    void scheduleSelector(SEL selector, NSObject* target, float interval, bool paused);
    // Registers the target's update(dt) for every tick. A target that already
    // has an entry keeps its priority and pause state (an entry unscheduled
    // earlier in the same tick is revived).
    void scheduleUpdateForTarget(NSObject* target, int priority, bool paused);

    void unscheduleSelector(SEL selector, NSObject* target);
    void unscheduleUpdateForTarget(NSObject* target);
    // Every timer of the target and its update entry.
    void unscheduleAllSelectorsForTarget(NSObject* target);
    void unscheduleAllSelectors();

    // Pauses or resumes both the timers and the update entry of the target.
    void pauseTarget(NSObject* target);
    void resumeTarget(NSObject* target);

    // --- queries (for the engine's own checks and tests) ---
    // Whether the target has a live (not marked) update entry / the timer.
    bool isUpdateScheduled(NSObject* target) const;
    bool isScheduled(SEL selector, NSObject* target) const;
    // The target's timer for the selector, nullptr when none.
    CCTimer* timerForSelector(SEL selector, NSObject* target) const;
    // Whether the target's timers or update entry are paused (false when it has none).
    bool isTargetPaused(NSObject* target) const;

private:
    void removeHashElement(_hashSelectorEntry* element);
    void removeUpdateFromHash(_listEntry* entry);
    void priorityIn(_listEntry** list, NSObject* target, int priority, bool paused);
    std::map<int, _listEntry*>& lastOfPriorityFor(_listEntry** list);
    void appendIn(_listEntry** list, NSObject* target, bool paused);
    void addUpdateHashEntry(_listEntry** list, _listEntry* entry, NSObject* target);

    float timeScale_ = 1.0f;
    _listEntry* updatesNeg = nullptr;
    _listEntry* updates0 = nullptr;
    _listEntry* updatesPos = nullptr;
    // The targets' records: found through the tables, and the selector
    // elements also linked in the order in which each target got its first
    // timer (the order the tick runs them in).
    ccTargetTable<_hashUpdateEntry> hashForUpdates;
    ccTargetTable<_hashSelectorEntry> hashForSelectors;
    _hashSelectorEntry* selectorsHead_ = nullptr;
    _hashSelectorEntry* selectorsTail_ = nullptr;
    // Records and timer arrays given back for reuse, so that scheduling and
    // unscheduling many targets costs the same per target at any number.
    std::unique_ptr<ccSchedulerRecords> records_;
    // The last entry of each priority in updatesNeg and updatesPos, so that an
    // insertion needs no walk along the list.
    std::map<int, _listEntry*> lastNeg_;
    std::map<int, _listEntry*> lastPos_;
    _hashSelectorEntry* currentTarget = nullptr;
    bool currentTargetSalvaged = false;
    bool updateHashLocked = false;
};
