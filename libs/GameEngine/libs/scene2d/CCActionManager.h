#pragma once
// Owns every running action and steps it once per frame, node by node in the
// order in which each node got its first action, and each node's actions in
// the order they were added. The manager is one per-frame update target of the
// scheduler at priority 0.
//
// Actions may add and remove actions (their own, their node's, other nodes')
// from inside their step: a removed action or an emptied node record is kept
// (salvaged) until the pass has left it, no action is skipped or stepped
// twice, and an action added during the pass is stepped in the same pass.
#include "CCScheduler.h"
#include "Foundation/NSObject.h"

class CCAction;
struct _hashElement;

class CCActionManager : public NSObject, public CCUpdateProtocol {
    NS_CLASS(CCActionManager, NSObject)

    // The shared manager, created on first use (registering with the shared scheduler).
    static CCActionManager* sharedManager();
    // Unschedules and releases the shared manager.
    static void purgeSharedManager();

    // A second instance while the shared one exists asserts
    // "Attempted to allocate a second instance of a singleton.".
    CCActionManager();
    ~CCActionManager() override;
    // Registers for a per-frame update at priority 0, not paused.
    bool init() override;

    // Retains the action, files it under the target and starts it. A node that
    // already has actions keeps its own paused state. Asserts
    // "runAction: Action already running" for an action the node already runs.
    void addAction(CCAction* action, NSObject* target, bool paused);

    // Removal releases the actions without sending them stop.
    void removeAllActions();
    void removeAllActionsFromTarget(NSObject* target);
    // Files are found through the action's original target; nil is ignored.
    void removeAction(CCAction* action);
    // The first action of the target with the tag (asserts "Invalid tag" on -1).
    void removeActionByTag(int tag, NSObject* target);

    // The first action of the target with the tag, or nullptr.
    CCAction* getActionByTag(int tag, NSObject* target) const;
    unsigned numberOfRunningActionsInTarget(NSObject* target) const;

    // A paused node keeps its actions, unstepped. Nodes without actions are ignored.
    void pauseTarget(NSObject* target);
    void resumeTarget(NSObject* target);

    // One frame: called by the scheduler.
    void update(float dt) override;

private:
    void removeActionAtIndex(unsigned index, _hashElement* element);
    void actionAllocWithHashElement(_hashElement* element);
    void deleteHashElement(_hashElement* element);

    _hashElement* targets = nullptr;
    _hashElement* currentTarget = nullptr;
    bool currentTargetSalvaged = false;
};
