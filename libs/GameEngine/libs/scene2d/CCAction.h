#pragma once
// The root of the action family and the three actions without a duration of
// their own. An action changes its target over time; the action manager
// starts it (startWithTarget), steps it every frame (step) until it reports
// isDone, then stops it (stop) and lets it go. One instance runs on one node
// at a time; run copies to use it again.
//
// Targets are plain objects: most actions act on a CCNode and cast to it.
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCNode;
class CCActionInterval;

// The tag of an action that has none.
constexpr int kCCActionTagInvalid = -1;

class CCAction : public NSObject {
    NS_CLASS(CCAction, NSObject)

    // A new autoreleased instance.
    static CCAction* action();

    // Both targets nil, tag -1.
    bool init() override;
    // A new instance of the receiver's class made with init, carrying the tag.
    // Subclasses with parameters build their copy from them.
    NSObject* copyWithZone(void* zone) const override;
    // "<Class = ADDRESS | Tag = tag>".
    std::string description() const override;

    // YES: the manager stops and drops the action after this frame's step.
    virtual bool isDone() const;
    // Sets both the target and the original target. Overrides call this first.
    virtual void startWithTarget(NSObject* target);
    // Clears the target (the original target stays). Overrides call this last.
    virtual void stop();
    // One frame of dt seconds. The root only logs "[Action step]. override me".
    virtual void step(float dt);
    // t is the normalised time of timed actions. The root only logs.
    virtual void update(float time);

    // The node the action acts on while running; nil before start and after stop.
    NSObject* target() const { return target_; }
    void setTarget(NSObject* target) { target_ = target; }
    // The node it was last started on; the manager files it under this node.
    NSObject* originalTarget() const { return originalTarget_; }
    void setOriginalTarget(NSObject* target) { originalTarget_ = target; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    NSObject* originalTarget_ = nullptr;  // not retained
    NSObject* target_ = nullptr;          // not retained
    int tag_ = kCCActionTagInvalid;
};

// An action with a duration in seconds.
class CCFiniteTimeAction : public CCAction {
    NS_CLASS(CCFiniteTimeAction, CCAction)

    float duration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    // A new autoreleased action running the other way; nil when there is none.
    virtual CCFiniteTimeAction* reverse();

protected:
    float duration_ = 0;
};

// Repeats a timed action until it is removed; never done.
class CCRepeatForever : public CCAction {
    NS_CLASS(CCRepeatForever, CCAction)

    static CCRepeatForever* actionWithAction(CCActionInterval* action);
    CCRepeatForever();
    ~CCRepeatForever() override;
    bool initWithAction(CCActionInterval* action);

    CCActionInterval* innerAction() const;
    void setInnerAction(CCActionInterval* action);

    void startWithTarget(NSObject* target) override;
    // Steps the inner action and restarts it from its beginning once it is done.
    void step(float dt) override;
    bool isDone() const override;
    // Autoreleased, around the inner action's reverse.
    CCRepeatForever* reverse();
    NSObject* copyWithZone(void* zone) const override;

private:
    Ref<CCActionInterval> innerAction_;
};

// Runs a timed action faster or slower; the speed may change while it runs.
class CCSpeed : public CCAction {
    NS_CLASS(CCSpeed, CCAction)

    static CCSpeed* actionWithAction(CCActionInterval* action, float speed);
    CCSpeed();
    ~CCSpeed() override;
    bool initWithAction(CCActionInterval* action, float speed);

    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    CCActionInterval* innerAction() const;
    void setInnerAction(CCActionInterval* action);

    void startWithTarget(NSObject* target) override;
    void stop() override;
    // Steps the inner action with dt × speed.
    void step(float dt) override;
    bool isDone() const override;
    CCSpeed* reverse();
    NSObject* copyWithZone(void* zone) const override;

private:
    Ref<CCActionInterval> innerAction_;
    float speed_ = 0;
};

// Moves its target (a layer, usually) so that the followed node stays in the
// middle of the screen, optionally held inside a world rectangle. Done when
// the followed node stops running. Copies carry the followed node and limits.
class CCFollow : public CCAction {
    NS_CLASS(CCFollow, CCAction)

    static CCFollow* actionWithTarget(CCNode* followedNode);
    static CCFollow* actionWithTarget(CCNode* followedNode, CGRect worldBoundary);
    CCFollow();
    ~CCFollow() override;
    // Screen sizes come from the director's winSize at this moment.
    bool initWithTarget(CCNode* followedNode);
    bool initWithTarget(CCNode* followedNode, CGRect worldBoundary);

    bool boundarySet() const { return boundarySet_; }
    void setBoundarySet(bool set) { boundarySet_ = set; }
    bool boundaryFullyCovered() const { return boundaryFullyCovered_; }
    CCNode* followedNode() const;
    float leftBoundary() const { return leftBoundary_; }
    float rightBoundary() const { return rightBoundary_; }
    float topBoundary() const { return topBoundary_; }
    float bottomBoundary() const { return bottomBoundary_; }

    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    NSObject* copyWithZone(void* zone) const override;

private:
    Ref<CCNode> followedNode_;
    bool boundarySet_ = false;
    bool boundaryFullyCovered_ = false;
    CGPoint halfScreenSize_;
    CGPoint fullScreenSize_;
    float leftBoundary_ = 0;
    float rightBoundary_ = 0;
    float topBoundary_ = 0;
    float bottomBoundary_ = 0;
};
