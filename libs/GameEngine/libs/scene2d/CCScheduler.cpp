/*
 * Calls per-frame updates and interval timers from tick(). Updates sit in three linked lists for
 * negative, zero and positive priority, run in that order; timers are grouped in one element per
 * target, kept in insertion order. Hash tables find both by target, and each table entry retains
 * its target. Callbacks may schedule and unschedule during a tick, so removals that would break
 * the running walk are put off: updates are marked, the current target and timer are flagged or
 * retained, and tick() finishes the job.
 */
#include "CCScheduler.h"

#include <utlist.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "Foundation/NSException.h"
#include "Foundation/Ref.h"
#include "Foundation/NSStringFormat.h"
#include "Support/ccCArray.h"

// How a per-frame entry reaches its target: through the interface when the
// target implements it, else through its registered "update:" method.
struct ccUpdateCall {
    // After a successful lookupUpdate exactly one of the two is set, and callUpdate picks its way
    // by testing iface.
    CCUpdateProtocol* iface = nullptr;
    const NSMethod* method = nullptr;
};

// One per-frame update, a node of a doubly linked list whose head's prev is the tail.
struct _listEntry {
    _listEntry* prev;
    _listEntry* next;
    ccUpdateCall impMethod;
    NSObject* target;  // retained by the hash entry
    int priority;
    bool paused;
    // Set when the update is unscheduled during a tick: the entry is skipped from then on and
    // removed at the end, unless it is scheduled again first.
    bool markedForDeletion;
};

struct _hashUpdateEntry {
    // Needed for removal, because unlinking an entry may have to change the head pointer of its
    // list.
    _listEntry** list;  // which list holds the entry
    _listEntry* entry;
    NSObject* target;  // retained
};

struct _hashSelectorEntry {
    ccArray* timers;  // retained CCTimers
    NSObject* target;  // retained
    // Signed on purpose of the loop in tick(): removing timer 0 during its own call takes this to
    // -1, and the loop's increment brings it back to 0.
    int timerIndex;
    CCTimer* currentTimer;
    // True when currentTimer was removed during its own call and holds one extra retain, which
    // tick() gives back.
    bool currentTimerSalvaged;
    bool paused;
    _hashSelectorEntry* prev;  // insertion order
    _hashSelectorEntry* next;
};

// Zero-filled records taken from slabs and given back to a free list.
template <class T>
class ccRecordPool {
public:
    ccRecordPool() = default;
    // Not copyable, since two pools would free the same slabs.
    ccRecordPool(const ccRecordPool&) = delete;
    ccRecordPool& operator=(const ccRecordPool&) = delete;
    ~ccRecordPool() {
        for (T* slab : slabs_) std::free(slab);
    }

    T* take() {
        if (free_.empty()) {
            constexpr size_t kSlab = 256;
            auto* slab = static_cast<T*>(std::calloc(kSlab, sizeof(T)));
            if (!slab) std::abort();  // as a hash table that cannot grow does
            slabs_.push_back(slab);
            // Pushed from the end, so that records are handed out from the start of the slab.
            for (size_t i = kSlab; i-- > 0;) free_.push_back(slab + i);
        }
        T* record = free_.back();
        free_.pop_back();
        // A record given back still holds old values. Constructors of T are never run, so all-zero
        // bytes must be a valid starting state for it.
        std::memset(static_cast<void*>(record), 0, sizeof(T));
        return record;
    }
    // The record goes back to the free list only; its memory is freed with the whole pool. Nothing
    // may use it after this, because the next take() wipes it.
    void give(T* record) { free_.push_back(record); }

private:
    std::vector<T*> slabs_;
    std::vector<T*> free_;
};

struct ccSchedulerRecords {
    ccRecordPool<_listEntry> entries;
    ccRecordPool<_hashUpdateEntry> updates;
    ccRecordPool<_hashSelectorEntry> selectors;
    std::vector<ccArray*> spareTimerArrays;  // empty
    ~ccSchedulerRecords() {
        for (ccArray* timers : spareTimerArrays) ccArrayFree(timers);
    }
};

namespace {

CCScheduler* g_sharedScheduler = nullptr;

// Done once when the target is scheduled, so that a frame needs neither the cast nor the method
// search. With neither an interface nor a one-argument "update:" the assertion fires, and both
// callers then return their unused entry to the pool.
ccUpdateCall lookupUpdate(NSObject* target) {
    ccUpdateCall call;
    call.iface = dynamic_cast<CCUpdateProtocol*>(target);
    if (!call.iface) {
        call.method = target->getClass()->lookup(sel("update:"));
        NSAssert(call.method && call.method->argumentCount == 1,
                 "CCScheduler: %s has no update: to call", target->className());
    }
    return call;
}

inline void callUpdate(const _listEntry* entry, float dt) {
    if (entry->impMethod.iface) {
        entry->impMethod.iface->update(dt);
    } else {
        const NSArg arg(static_cast<double>(dt));
        entry->impMethod.method->imp(entry->target, &arg);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// CCTimer

NS_IMPLEMENT_CLASS(CCTimer, NSObject)

CCTimer* CCTimer::timerWithTarget(NSObject* target, SEL selector) {
    return NSMakeAutoreleased<CCTimer>([&](CCTimer* t) { return t->initWithTarget(target, selector); });
}

CCTimer* CCTimer::timerWithTarget(NSObject* target, SEL selector, float interval) {
    return NSMakeAutoreleased<CCTimer>([&](CCTimer* t) { return t->initWithTarget(target, selector, interval); });
}

bool CCTimer::init() {
    NSAssert(false, "CCTimer: Init not supported.");
    return false;
}

bool CCTimer::initWithTarget(NSObject* target, SEL selector) { return initWithTarget(target, selector, 0); }

bool CCTimer::initWithTarget(NSObject* target, SEL selector, float interval) {
    NSParameterAssert(target);
    NSParameterAssert(selector);
    // Found once here, so that firing needs no lookup; a missing method is a
    // programming error better reported now than on some later frame.
    const NSMethod* method = target->getClass()->lookup(selector);
    NSAssert(method && method->argumentCount == 1, "CCTimer: %s does not respond to %s with one argument",
             target->className(), NSStringFromSelector(selector));
    target_ = target;
    selector_ = selector;
    impMethod_ = method;
    // -1 marks a timer that has not been updated yet; the first update() only starts its clock.
    elapsed_ = -1.0f;
    interval_ = interval;
    return true;
}

// With an interval of 0.5 and steps of 0.2, elapsed_ goes 0, 0.2, 0.4, 0.6; the method is called
// with 0.6 and counting restarts at 0, so the excess of 0.1 is not carried over. An interval of 0
// fires on every update, the first time with 0.
void CCTimer::update(float dt) {
    if (elapsed_ == -1.0f) {
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    if (elapsed_ >= interval_) {
        const NSArg arg(static_cast<double>(elapsed_));
        impMethod_->imp(target_, &arg);
        // Written after the callback, so the timer has to outlive its own call even if the
        // callback unschedules it. The scheduler's extra retain takes care of that.
        elapsed_ = 0;
    }
}

namespace {
// Freed timers' storage, reused first; handed out from slabs of 256.
struct TimerStore {
    std::mutex lock;
    std::vector<void*> free;
    std::vector<void*> slabs;  // kept for the life of the process
};
TimerStore& timerStore() {
    // Created on first use and never deleted, so a timer freed late during process exit still
    // finds it.
    static TimerStore* store = new TimerStore();
    return *store;
}
}  // namespace

void* CCTimer::operator new(size_t size) {
    // A subclass of another size takes the general allocator.
    if (size != sizeof(CCTimer)) return ::operator new(size);
    TimerStore& store = timerStore();
    // The free list is shared by all timers of the process, so each access takes the lock.
    std::lock_guard<std::mutex> hold(store.lock);
    if (store.free.empty()) {
        constexpr size_t kSlab = 256;
        char* slab = static_cast<char*>(::operator new(kSlab * sizeof(CCTimer)));
        store.slabs.push_back(slab);
        for (size_t i = kSlab; i-- > 0;) store.free.push_back(slab + i * sizeof(CCTimer));
    }
    void* p = store.free.back();
    store.free.pop_back();
    return p;
}

void CCTimer::operator delete(void* p, size_t size) {
    if (!p) return;
    // Must mirror the size test in operator new: a block from the general allocator has no place
    // in the store, whose blocks all have the size of one CCTimer.
    if (size != sizeof(CCTimer)) {
        ::operator delete(p);
        return;
    }
    TimerStore& store = timerStore();
    std::lock_guard<std::mutex> hold(store.lock);
    store.free.push_back(p);
}

std::string CCTimer::description() const {
    return NSFormat("<%s = %08X | target:%s selector:(%s)>", className(), reinterpret_cast<uintptr_t>(this),
                    target_ ? target_->className() : std::string("(null)"), NSStringFromSelector(selector_));
}

// ---------------------------------------------------------------------------
// CCScheduler

NS_IMPLEMENT_CLASS(CCScheduler, NSObject)

CCScheduler* CCScheduler::sharedScheduler() {
    if (!g_sharedScheduler) {
        // The constructor asserts that no shared instance is set, so the pointer is assigned only
        // after construction and init.
        auto* scheduler = new CCScheduler();
        scheduler->init();
        g_sharedScheduler = scheduler;
    }
    return g_sharedScheduler;
}

void CCScheduler::purgeSharedScheduler() {
    CCScheduler* scheduler = g_sharedScheduler;
    // Released while the pointer is still set: targets let go by the destructor may call
    // sharedScheduler() and must find this instance rather than create a new one.
    if (scheduler) scheduler->release();
    g_sharedScheduler = nullptr;
}

CCScheduler::CCScheduler() : records_(std::make_unique<ccSchedulerRecords>()) {
    NSAssert(g_sharedScheduler == nullptr, "Attempted to allocate a second instance of a singleton.");
}

bool CCScheduler::init() {
    timeScale_ = 1.0f;
    return true;
}

CCScheduler::~CCScheduler() {
    // Releases the targets while records_ still exists; members are destroyed only after this
    // body.
    unscheduleAllSelectors();
    if (g_sharedScheduler == this) g_sharedScheduler = nullptr;
}

// --- removal helpers ---------------------------------------------------------

void CCScheduler::removeHashElement(_hashSelectorEntry* element) {
    if (ccArray* timers = element->timers) {
        // Cleared before the timers are released, so that code reached from those releases finds
        // an element without timers. The emptied array is kept for the next target.
        element->timers = nullptr;
        ccArrayRemoveAllObjects(timers);  // releases the timers, last first
        records_->spareTimerArrays.push_back(timers);
    }
    hashForSelectors.erase(element->target);
    (element->prev ? element->prev->next : selectorsHead_) = element->next;
    (element->next ? element->next->prev : selectorsTail_) = element->prev;
    // Copied out first, because the record may be handed out and wiped once it is back in the
    // pool.
    NSObject* target = element->target;
    records_->selectors.give(element);
    // Released last: the target's dealloc may come back to the scheduler.
    target->release();
}

void CCScheduler::removeUpdateFromHash(_listEntry* entry) {
    _hashUpdateEntry* element = hashForUpdates.find(entry->target);
    if (!element) return;
    _listEntry* listed = element->entry;
    // The zero list has no such index: all its entries share one priority and are simply appended.
    if (element->list != &updates0) {
        // Keep the index of last entries: the predecessor takes over when it
        // has the same priority (the head's prev is the tail, so not for the head).
        auto& lastOf = lastOfPriorityFor(element->list);
        auto it = lastOf.find(listed->priority);
        if (it != lastOf.end() && it->second == listed) {
            // With priorities 1, 1, 2, removing the second 1 makes the first one the last of
            // priority 1, while removing the 2 drops its index entry.
            if (listed != *element->list && listed->prev->priority == listed->priority)
                it->second = listed->prev;
            else
                lastOf.erase(it);
        }
    }
    DL_DELETE(*element->list, listed);
    records_->entries.give(listed);
    hashForUpdates.erase(element->target);
    NSObject* target = element->target;
    records_->updates.give(element);
    target->release();
}

std::map<int, _listEntry*>& CCScheduler::lastOfPriorityFor(_listEntry** list) {
    // Meant for the negative and positive lists only; any list other than updatesNeg gets
    // lastPos_.
    return list == &updatesNeg ? lastNeg_ : lastPos_;
}

// --- update entries ------------------------------------------------------------

void CCScheduler::addUpdateHashEntry(_listEntry** list, _listEntry* entry, NSObject* target) {
    auto* element = records_->updates.take();
    // This retain keeps the plain target pointer in the list entry valid; removeUpdateFromHash
    // releases it.
    element->target = NSRetain(target);
    element->list = list;
    element->entry = entry;
    hashForUpdates.insert(target, element);
}

void CCScheduler::priorityIn(_listEntry** list, NSObject* target, int priority, bool paused) {
    auto* entry = records_->entries.take();
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    entry->markedForDeletion = false;
    try {
        entry->impMethod = lookupUpdate(target);
    } catch (...) {
        // The entry is not linked or indexed yet, so returning the record undoes everything.
        records_->entries.give(entry);
        throw;
    }
    // Before the first entry of a strictly greater priority, that is after the
    // last entry of the greatest priority not above it: equal priorities keep
    // their registration order.
    auto& lastOf = lastOfPriorityFor(list);
    // In a list 1, 3, 3 a new 2 finds 3 as the next greater priority, steps back to 1 and goes in
    // after it: 1, 2, 3, 3. A new 3 goes after the last 3. With nothing at or below the new
    // priority the entry becomes the head.
    auto it = lastOf.upper_bound(priority);
    if (it == lastOf.begin()) {
        DL_PREPEND(*list, entry);
    } else {
        --it;
        DL_APPEND_ELEM(*list, it->second, entry);
    }
    // The newcomer is now the last of its priority, whether or not there was one before.
    lastOf[priority] = entry;
    addUpdateHashEntry(list, entry, target);
}

void CCScheduler::appendIn(_listEntry** list, NSObject* target, bool paused) {
    auto* entry = records_->entries.take();
    entry->target = target;
    entry->priority = 0;
    entry->paused = paused;
    entry->markedForDeletion = false;
    try {
        entry->impMethod = lookupUpdate(target);
    } catch (...) {
        records_->entries.give(entry);
        throw;
    }
    DL_APPEND(*list, entry);
    addUpdateHashEntry(list, entry, target);
}

void CCScheduler::scheduleUpdateForTarget(NSObject* target, int priority, bool paused) {
    NSAssert(target, "Argument target must be non-nil");
    _hashUpdateEntry* element = hashForUpdates.find(target);
    if (element) {
        // Cancels a removal pending from the current tick. An entry that already exists keeps its
        // priority and paused state; the arguments of this call are not applied to it.
        element->entry->markedForDeletion = false;
        return;
    }
    if (priority == 0) {
        appendIn(&updates0, target, paused);
    } else if (priority < 0) {
        priorityIn(&updatesNeg, target, priority, paused);
    } else {
        priorityIn(&updatesPos, target, priority, paused);
    }
}

void CCScheduler::unscheduleUpdateForTarget(NSObject* target) {
    if (!target) return;
    _hashUpdateEntry* element = hashForUpdates.find(target);
    if (!element) return;
    // tick() already holds a pointer to the next entry while a callback runs, and freeing that
    // entry would break its walk. Outside a tick the entry goes at once.
    if (updateHashLocked) {
        element->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(element->entry);
    }
}

// --- timers --------------------------------------------------------------------

void CCScheduler::scheduleSelector(SEL selector, NSObject* target, float interval, bool paused) {
    NSAssert(selector, "Argument selector must be non-nil");
    NSAssert(target, "Argument target must be non-nil");

    _hashSelectorEntry* element = hashForSelectors.find(target);
    if (element) {
        // The paused flag belongs to the target and covers all its timers, so a differing value is
        // refused instead of changing the others.
        NSAssert(element->paused == paused,
                 "CCScheduler. Trying to schedule a selector with a pause value different than the target");
        for (unsigned i = 0; element->timers && i < element->timers->count; ++i) {
            auto* timer = static_cast<CCTimer*>(element->timers->elements[i]);
            if (timer->selector() == selector) {
                // A selector has at most one timer per target: scheduling it again changes the
                // interval and adds nothing.
                timer->setInterval(interval);
                return;
            }
        }
    }

    // Made before the element, so that a target lacking the method leaves no
    // element without timers behind.
    Ref<CCTimer> timer = Ref<CCTimer>::adopt(new CCTimer());
    timer->initWithTarget(target, selector, interval);

    if (!element) {
        element = records_->selectors.take();
        element->target = NSRetain(target);
        element->paused = paused;
        hashForSelectors.insert(target, element);
        // Appended at the tail, so targets are served in the order they were first scheduled, and
        // one added during a tick is still reached in that tick.
        element->prev = selectorsTail_;
        (selectorsTail_ ? selectorsTail_->next : selectorsHead_) = element;
        selectorsTail_ = element;
    }
    if (!element->timers) {
        auto& spare = records_->spareTimerArrays;
        if (spare.empty()) {
            element->timers = ccArrayNew(10);
        } else {
            element->timers = spare.back();
            spare.pop_back();
        }
    }
    ccArrayAppendObjectWithResize(element->timers, timer.get());
}

void CCScheduler::unscheduleSelector(SEL selector, NSObject* target) {
    // Both null is quietly accepted; just one of them null is an error.
    if (!target && !selector) return;
    NSAssert(target, "Target MUST not be nil");
    NSAssert(selector, "Selector MUST not be NULL");

    _hashSelectorEntry* element = hashForSelectors.find(target);
    if (!element || !element->timers) return;

    for (unsigned i = 0; i < element->timers->count; ++i) {
        auto* timer = static_cast<CCTimer*>(element->timers->elements[i]);
        if (timer->selector() != selector) continue;

        // The timer is running its callback and will still write its elapsed time, so it is
        // retained before the array drops it. The flag prevents a second retain.
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        // Later timers move down by one. With A, B, C and B running at index 1, removing A sets
        // timerIndex to 0, and the loop's increment leads to C.
        ccArrayRemoveObjectAtIndex(element->timers, i);
        // The tick's increment then lands on the timer that moved into the hole.
        if (element->timerIndex >= static_cast<int>(i)) element->timerIndex--;

        if (element->timers->count == 0) {
            // The tick still reads this element after the callback, so the element being served is
            // only flagged and tick() removes it.
            if (currentTarget == element) {
                currentTargetSalvaged = true;
            } else {
                removeHashElement(element);
            }
        }
        return;
    }
}

void CCScheduler::unscheduleAllSelectorsForTarget(NSObject* target) {
    if (!target) return;

    _hashSelectorEntry* element = hashForSelectors.find(target);
    if (element) {
        if (element->timers) {
            // Same protection as in unscheduleSelector: a timer that is running and still in the
            // array gets one extra retain before the array is emptied.
            if (element->currentTimer && ccArrayContainsObject(element->timers, element->currentTimer) &&
                !element->currentTimerSalvaged) {
                element->currentTimer->retain();
                element->currentTimerSalvaged = true;
            }
            ccArrayRemoveAllObjects(element->timers);
        }
        if (currentTarget == element) {
            currentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    }

    // Timers and the per-frame update are kept in separate tables, so the update is removed here
    // even when the target has no timers.
    unscheduleUpdateForTarget(target);
}

void CCScheduler::unscheduleAllSelectors() {
    for (_hashSelectorEntry *element = selectorsHead_, *next = nullptr; element; element = next) {
        // Read beforehand, since the call below may give the element back to the pool.
        next = element->next;
        unscheduleAllSelectorsForTarget(element->target);
    }
    _listEntry *entry = nullptr, *tmp = nullptr;
    // The safe form of the loop is needed because outside a tick each call removes the entry it
    // stands on. Within a tick the entries are only marked.
    DL_FOREACH_SAFE(updates0, entry, tmp) { unscheduleUpdateForTarget(entry->target); }
    DL_FOREACH_SAFE(updatesNeg, entry, tmp) { unscheduleUpdateForTarget(entry->target); }
    DL_FOREACH_SAFE(updatesPos, entry, tmp) { unscheduleUpdateForTarget(entry->target); }
}

// --- pause and resume ----------------------------------------------------------

void CCScheduler::pauseTarget(NSObject* target) {
    NSAssert(target != nullptr, "target must be non nil");

    _hashSelectorEntry* element = hashForSelectors.find(target);
    // tick() skips the timers of a paused target, so their elapsed time stands still and goes on
    // from there after resumeTarget. A target without entries is ignored, and the pause is not
    // remembered for later.
    if (element) element->paused = true;

    _hashUpdateEntry* update = hashForUpdates.find(target);
    if (update) {
        NSAssert(update->entry != nullptr, "pauseTarget: unknown error");
        update->entry->paused = true;
    }
}

void CCScheduler::resumeTarget(NSObject* target) {
    NSAssert(target != nullptr, "target must be non nil");

    _hashSelectorEntry* element = hashForSelectors.find(target);
    if (element) element->paused = false;

    _hashUpdateEntry* update = hashForUpdates.find(target);
    if (update) {
        NSAssert(update->entry != nullptr, "resumeTarget: unknown error");
        update->entry->paused = false;
    }
}

// --- queries --------------------------------------------------------------------

bool CCScheduler::isUpdateScheduled(NSObject* target) const {
    _hashUpdateEntry* element = hashForUpdates.find(target);
    // An entry waiting for its removal at the end of the tick already counts as unscheduled.
    return element && !element->entry->markedForDeletion;
}

CCTimer* CCScheduler::timerForSelector(SEL selector, NSObject* target) const {
    _hashSelectorEntry* element = hashForSelectors.find(target);
    if (!element || !element->timers) return nullptr;
    for (unsigned i = 0; i < element->timers->count; ++i) {
        auto* timer = static_cast<CCTimer*>(element->timers->elements[i]);
        if (timer->selector() == selector) return timer;
    }
    return nullptr;
}

bool CCScheduler::isScheduled(SEL selector, NSObject* target) const { return timerForSelector(selector, target); }

bool CCScheduler::isTargetPaused(NSObject* target) const {
    _hashSelectorEntry* element = hashForSelectors.find(target);
    // The timers' flag decides when the target has timers; the update's flag is asked only without
    // them. An unknown target counts as not paused.
    if (element) return element->paused;
    _hashUpdateEntry* update = hashForUpdates.find(target);
    return update && update->entry->paused;
}

// --- the tick ----------------------------------------------------------------------

void CCScheduler::tick(float dt) {
    // From here to the end unscheduleUpdateForTarget only marks entries, which keeps the saved
    // successors in the loops below valid.
    updateHashLocked = true;
    // An assertion raised by a callback must not leave the tables locked.
    struct Unlock {
        CCScheduler* s;
        ~Unlock() {
            s->updateHashLocked = false;
            s->currentTarget = nullptr;
        }
    } unlock{this};
    // Applies to updates and timers alike: at a scale of 0.5 a step of 0.02 becomes 0.01 for both.
    if (timeScale_ != 1.0f) dt *= timeScale_;

    // Per-frame updates; each entry's successor is taken before its call.
    _listEntry *entry = nullptr, *tmp = nullptr;
    DL_FOREACH_SAFE(updatesNeg, entry, tmp) {
        // The flags are read just before each call, so an entry paused or unscheduled by an
        // earlier callback of this tick is already skipped.
        if (!entry->paused && !entry->markedForDeletion) callUpdate(entry, dt);
    }
    DL_FOREACH_SAFE(updates0, entry, tmp) {
        if (!entry->paused && !entry->markedForDeletion) callUpdate(entry, dt);
    }
    DL_FOREACH_SAFE(updatesPos, entry, tmp) {
        if (!entry->paused && !entry->markedForDeletion) callUpdate(entry, dt);
    }

    // Timers, target by target in table order. The successor is read after the
    // target's timers ran, so that targets added meanwhile are reached too.
    for (_hashSelectorEntry* element = selectorsHead_; element;) {
        currentTarget = element;
        currentTargetSalvaged = false;

        // Tested once per target: if one of its timers pauses it, the remaining ones still run in
        // this tick.
        if (!element->paused) {
            // The count is read again at each step: timers may come and go.
            for (element->timerIndex = 0; element->timerIndex < static_cast<int>(element->timers->count);
                 ++element->timerIndex) {
                element->currentTimer = static_cast<CCTimer*>(element->timers->elements[element->timerIndex]);
                element->currentTimerSalvaged = false;

                element->currentTimer->update(dt);

                if (element->currentTimerSalvaged) {
                    // Removed during its own call and held by the extra retain.
                    element->currentTimer->release();
                }
                // Outside a timer call this is null, so a removal made then adds no extra retain.
                element->currentTimer = nullptr;
            }
        }

        _hashSelectorEntry* next = element->next;
        // The count is tested along with the flag because a callback may unschedule everything and
        // then schedule anew; the element then has timers again and stays. The successor is read
        // before, as removal recycles the element.
        if (currentTargetSalvaged && element->timers->count == 0) removeHashElement(element);
        element = next;
    }

    // Entries unscheduled during the tick go now.
    DL_FOREACH_SAFE(updatesNeg, entry, tmp) {
        // Calls the removal directly, since unscheduleUpdateForTarget would only mark the entry
        // again. The lock is still held, so a target's dealloc that unschedules others cannot free
        // the saved successor.
        if (entry->markedForDeletion) removeUpdateFromHash(entry);
    }
    DL_FOREACH_SAFE(updates0, entry, tmp) {
        if (entry->markedForDeletion) removeUpdateFromHash(entry);
    }
    DL_FOREACH_SAFE(updatesPos, entry, tmp) {
        if (entry->markedForDeletion) removeUpdateFromHash(entry);
    }
}
