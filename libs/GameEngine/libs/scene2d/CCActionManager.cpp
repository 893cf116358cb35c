#include "CCActionManager.h"

#include <uthash.h>

#include <cstdlib>

#include "CCAction.h"
#include "Foundation/NSException.h"
#include "Support/ccCArray.h"

// One record per node that has (or, during a pass, had) actions.
struct _hashElement {
    ccArray* actions;  // retained actions; NULL until the first is added
    NSObject* target;  // retained
    unsigned actionIndex;
    CCAction* currentAction;  // not retained
    bool currentActionSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {

CCActionManager* g_sharedManager = nullptr;

inline CCAction* actionAt(const ccArray* arr, unsigned i) { return static_cast<CCAction*>(arr->elements[i]); }

}  // namespace

NS_IMPLEMENT_CLASS(CCActionManager, NSObject)

CCActionManager* CCActionManager::sharedManager() {
    if (!g_sharedManager) {
        auto* manager = new CCActionManager();
        manager->init();
        g_sharedManager = manager;
    }
    return g_sharedManager;
}

void CCActionManager::purgeSharedManager() {
    CCActionManager* manager = g_sharedManager;
    if (!manager) return;
    CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(manager);
    manager->release();
    g_sharedManager = nullptr;
}

CCActionManager::CCActionManager() {
    NSAssert(g_sharedManager == nullptr, "Attempted to allocate a second instance of a singleton.");
}

bool CCActionManager::init() {
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(this, 0, false);
    targets = nullptr;
    return true;
}

CCActionManager::~CCActionManager() {
    removeAllActions();
    if (g_sharedManager == this) g_sharedManager = nullptr;
}

// --- records -----------------------------------------------------------------------------

void CCActionManager::deleteHashElement(_hashElement* element) {
    ccArrayFree(element->actions);  // releases the actions, last first
    element->actions = nullptr;
    HASH_DEL(targets, element);
    NSObject* target = element->target;
    std::free(element);
    // Released last: the node's dealloc may come back to the manager.
    target->release();
}

void CCActionManager::actionAllocWithHashElement(_hashElement* element) {
    if (!element->actions) {
        element->actions = ccArrayNew(4);
    } else if (element->actions->count == element->actions->capacity) {
        ccArrayEnsureExtraCapacity(element->actions, 1);
    }
}

void CCActionManager::removeActionAtIndex(unsigned index, _hashElement* element) {
    CCAction* action = actionAt(element->actions, index);
    if (action == element->currentAction && !element->currentActionSalvaged) {
        // Removed during its own step: the pass releases it when the step returns.
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }

    ccArrayRemoveObjectAtIndex(element->actions, index);

    // The pass's increment then lands on the action that moved into the hole
    // (the index is unsigned: 0 wraps and the increment brings it back).
    if (element->actionIndex >= index) element->actionIndex--;

    if (element->actions->count == 0) {
        if (currentTarget == element) {
            currentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
}

// --- adding ----------------------------------------------------------------------------------

void CCActionManager::addAction(CCAction* action, NSObject* target, bool paused) {
    NSAssert(action != nullptr, "Argument action must be non-nil");
    NSAssert(target != nullptr, "Argument target must be non-nil");

    _hashElement* element = nullptr;
    HASH_FIND_PTR(targets, &target, element);
    NSAssert(!element || !element->actions || !ccArrayContainsObject(element->actions, action),
             "runAction: Action already running");

    // Started before it is filed: a start that raises leaves nothing half
    // started in the list to be stepped.
    action->startWithTarget(target);

    // Looked up again: the start may have run or removed actions of the target.
    HASH_FIND_PTR(targets, &target, element);
    if (!element) {
        element = static_cast<_hashElement*>(std::calloc(1, sizeof(_hashElement)));
        if (!element) std::abort();
        element->paused = paused;
        element->target = NSRetain(target);
        HASH_ADD_PTR(targets, target, element);
    }

    actionAllocWithHashElement(element);
    ccArrayAppendObject(element->actions, action);
}

// --- removing ------------------------------------------------------------------------------

void CCActionManager::removeAllActions() {
    for (_hashElement *element = targets, *next = nullptr; element; element = next) {
        next = static_cast<_hashElement*>(element->hh.next);
        removeAllActionsFromTarget(element->target);
    }
}

void CCActionManager::removeAllActionsFromTarget(NSObject* target) {
    if (!target) return;
    _hashElement* element = nullptr;
    HASH_FIND_PTR(targets, &target, element);
    if (!element) return;

    if (element->actions) {
        if (element->currentAction && ccArrayContainsObject(element->actions, element->currentAction) &&
            !element->currentActionSalvaged) {
            element->currentAction->retain();
            element->currentActionSalvaged = true;
        }
        ccArrayRemoveAllObjects(element->actions);
    }

    if (currentTarget == element) {
        currentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

void CCActionManager::removeAction(CCAction* action) {
    if (!action) return;
    NSObject* target = action->originalTarget();
    _hashElement* element = nullptr;
    HASH_FIND_PTR(targets, &target, element);
    if (!element || !element->actions) return;

    const unsigned index = ccArrayGetIndexOfObject(element->actions, action);
    if (index != NSNotFound) removeActionAtIndex(index, element);
}

void CCActionManager::removeActionByTag(int tag, NSObject* target) {
    NSAssert(tag != kCCActionTagInvalid, "Invalid tag");
    NSAssert(target != nullptr, "Target should be ! nil");

    _hashElement* element = nullptr;
    HASH_FIND_PTR(targets, &target, element);
    if (!element || !element->actions) return;

    for (unsigned i = 0; i < element->actions->count; ++i) {
        CCAction* action = actionAt(element->actions, i);
        if (action->tag() == tag && action->originalTarget() == target) {
            removeActionAtIndex(i, element);
            return;
        }
    }
}

// --- queries ---------------------------------------------------------------------------------

CCAction* CCActionManager::getActionByTag(int tag, NSObject* target) const {
    NSAssert(tag != kCCActionTagInvalid, "Invalid tag");

    _hashElement* element = nullptr;
    HASH_FIND_PTR(targets, &target, element);
    if (!element || !element->actions) return nullptr;

    for (unsigned i = 0; i < element->actions->count; ++i) {
        CCAction* action = actionAt(element->actions, i);
        if (action->tag() == tag) return action;
    }
    return nullptr;
}

unsigned CCActionManager::numberOfRunningActionsInTarget(NSObject* target) const {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(targets, &target, element);
    return (element && element->actions) ? element->actions->count : 0;
}

// --- pause and resume ----------------------------------------------------------------------

void CCActionManager::pauseTarget(NSObject* target) {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(targets, &target, element);
    if (element) element->paused = true;
}

void CCActionManager::resumeTarget(NSObject* target) {
    _hashElement* element = nullptr;
    HASH_FIND_PTR(targets, &target, element);
    if (element) element->paused = false;
}

// --- the pass --------------------------------------------------------------------------------

void CCActionManager::update(float dt) {
    // An assertion raised inside a step must not leave a dangling current record.
    struct Reset {
        CCActionManager* m;
        ~Reset() { m->currentTarget = nullptr; }
    } reset{this};

    for (_hashElement* element = targets; element;) {
        currentTarget = element;
        currentTargetSalvaged = false;

        if (!element->paused) {
            // The count is read again at each step: actions may come and go.
            for (element->actionIndex = 0; element->actionIndex < element->actions->count; element->actionIndex++) {
                CCAction* action = actionAt(element->actions, element->actionIndex);
                element->currentAction = action;
                element->currentActionSalvaged = false;

                action->step(dt);

                if (element->currentActionSalvaged) {
                    // Removed during its own step and held by the extra retain.
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    if (element->currentActionSalvaged) {
                        // Its stop removed it already.
                        action->release();
                    } else {
                        element->currentAction = nullptr;
                        // By index in this record: the action may have been
                        // started on another node since (its original target moved).
                        const unsigned index = ccArrayGetIndexOfObject(element->actions, action);
                        if (index != NSNotFound) removeActionAtIndex(index, element);
                    }
                }
                element->currentAction = nullptr;
            }
        }

        // Read after the steps, so that records added meanwhile are reached too.
        auto* next = static_cast<_hashElement*>(element->hh.next);
        if (currentTargetSalvaged && element->actions->count == 0) deleteHashElement(element);
        element = next;
    }
}
