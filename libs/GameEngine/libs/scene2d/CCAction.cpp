/*
 * Provides the plain base of the action family, two wrappers that drive one inner timed action,
 * and one action that scrolls a target against a followed node. Starting stores the target,
 * stepping works on it and stopping clears it, so a start has to come before the first step. The
 * wrappers hand the start and the frame time on to the inner action: one begins it again whenever
 * it finishes, the other scales its time. The following action ignores the frame time and computes
 * a fresh position from the followed node and from limits fixed at init.
 */
#include "CCAction.h"

#include <cstdint>

#include "CCActionInterval.h"
#include "CCNode.h"
#include "CCNodeServices.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSStringFormat.h"
#include "Support/CGPointExtension.h"

// ---------------------------------------------------------------------------
// CCAction

NS_IMPLEMENT_CLASS(CCAction, NSObject)

CCAction* CCAction::action() { return NSCreate<CCAction>(); }

bool CCAction::init() {
    originalTarget_ = target_ = nullptr;
    tag_ = kCCActionTagInvalid;
    return true;
}

// The caller owns the returned copy, since it is not autoreleased. It has no target, so the copy
// of a running action must be started itself.
NSObject* CCAction::copyWithZone(void*) const {
    CCAction* copy = NSAllocSameClass(this);
    if (!copy->init()) {
        copy->release();
        return nullptr;
    }
    copy->setTag(tag_);
    return copy;
}

std::string CCAction::description() const {
    return NSFormat("<%s = %08X | Tag = %i>", className(), reinterpret_cast<uintptr_t>(this), tag_);
}

// A bare action counts as finished at once; a class that runs over several frames has to override
// this.
bool CCAction::isDone() const { return true; }

void CCAction::startWithTarget(NSObject* target) { originalTarget_ = target_ = target; }

void CCAction::stop() { target_ = nullptr; }

void CCAction::step(float) { NSLog("[Action step]. override me"); }

void CCAction::update(float) { NSLog("[Action update]. override me"); }

// ---------------------------------------------------------------------------
// CCFiniteTimeAction

NS_IMPLEMENT_CLASS(CCFiniteTimeAction, CCAction)

CCFiniteTimeAction* CCFiniteTimeAction::reverse() { return nullptr; }

// ---------------------------------------------------------------------------
// CCRepeatForever

NS_IMPLEMENT_CLASS(CCRepeatForever, CCAction)

CCRepeatForever::CCRepeatForever() = default;
// Defined here because the header only forward-declares CCActionInterval, while the Ref member
// needs the complete type to release it.
CCRepeatForever::~CCRepeatForever() = default;

CCRepeatForever* CCRepeatForever::actionWithAction(CCActionInterval* action) {
    return NSMakeAutoreleased<CCRepeatForever>([&](CCRepeatForever* a) { return a->initWithAction(action); });
}

bool CCRepeatForever::initWithAction(CCActionInterval* action) {
    if (!CCAction::init()) return false;
    setInnerAction(action);
    return true;
}

CCActionInterval* CCRepeatForever::innerAction() const { return innerAction_.get(); }

// Only swaps the reference: no start or stop is sent, so an action set during a run has not been
// started on the target.
void CCRepeatForever::setInnerAction(CCActionInterval* action) { innerAction_ = action; }

// The wrapper needs its own target_ too, because step hands it to the inner action again at every
// restart.
void CCRepeatForever::startWithTarget(NSObject* target) {
    CCAction::startWithTarget(target);
    NSSend(innerAction_.get(), &CCActionInterval::startWithTarget, target);
}

void CCRepeatForever::step(float dt) {
    CCActionInterval* inner = innerAction_.get();
    if (!inner) return;
    inner->step(dt);
    // Checked after the step, so the inner action can finish and begin again within one call.
    if (inner->isDone()) {
        // Restarted without stop; its first step counts no time, so it begins again from t = 0.
        const float diff = dt + inner->duration() - inner->elapsed();
        inner->startWithTarget(target_);
        inner->step(diff);
    }
}

bool CCRepeatForever::isDone() const { return false; }

CCRepeatForever* CCRepeatForever::reverse() {
    CCActionInterval* reversed = NSSend(innerAction_.get(), &CCActionInterval::reverse);
    return actionWithAction(reversed);
}

NSObject* CCRepeatForever::copyWithZone(void*) const {
    Ref<CCActionInterval> inner;
    // copy() hands over an owned reference. Adopting it avoids a second retain, and the local Ref
    // gives it up on return, leaving the new wrapper as the holder.
    if (innerAction_) inner = Ref<CCActionInterval>::adopt(static_cast<CCActionInterval*>(innerAction_->copy()));
    CCRepeatForever* copy = NSAllocSameClass(this);
    copy->initWithAction(inner.get());
    return copy;
}

// ---------------------------------------------------------------------------
// CCSpeed

NS_IMPLEMENT_CLASS(CCSpeed, CCAction)

CCSpeed::CCSpeed() = default;
CCSpeed::~CCSpeed() = default;

CCSpeed* CCSpeed::actionWithAction(CCActionInterval* action, float speed) {
    return NSMakeAutoreleased<CCSpeed>([&](CCSpeed* a) { return a->initWithAction(action, speed); });
}

bool CCSpeed::initWithAction(CCActionInterval* action, float speed) {
    if (!CCAction::init()) return false;
    setInnerAction(action);
    speed_ = speed;
    return true;
}

CCActionInterval* CCSpeed::innerAction() const { return innerAction_.get(); }

void CCSpeed::setInnerAction(CCActionInterval* action) { innerAction_ = action; }

void CCSpeed::startWithTarget(NSObject* target) {
    CCAction::startWithTarget(target);
    NSSend(innerAction_.get(), &CCActionInterval::startWithTarget, target);
}

// The inner action is stopped first, while this wrapper still has its target; the base then clears
// it.
void CCSpeed::stop() {
    NSSend(innerAction_.get(), &CCActionInterval::stop);
    CCAction::stop();
}

// speed_ is read at each step, so a change takes effect from the next frame. With speed 2 a frame
// of 0.016 s advances the inner action by 0.032 s.
void CCSpeed::step(float dt) { NSSend(innerAction_.get(), &CCActionInterval::step, dt * speed_); }

// The wrapper has no clock of its own: it ends exactly when the inner action does.
bool CCSpeed::isDone() const { return NSSend(innerAction_.get(), &CCActionInterval::isDone); }

CCSpeed* CCSpeed::reverse() {
    CCActionInterval* reversed = NSSend(innerAction_.get(), &CCActionInterval::reverse);
    return actionWithAction(reversed, speed_);
}

NSObject* CCSpeed::copyWithZone(void*) const {
    Ref<CCActionInterval> inner;
    if (innerAction_) inner = Ref<CCActionInterval>::adopt(static_cast<CCActionInterval*>(innerAction_->copy()));
    CCSpeed* copy = NSAllocSameClass(this);
    copy->initWithAction(inner.get(), speed_);
    return copy;
}

// ---------------------------------------------------------------------------
// CCFollow

NS_IMPLEMENT_CLASS(CCFollow, CCAction)

CCFollow::CCFollow() = default;
CCFollow::~CCFollow() = default;

CCFollow* CCFollow::actionWithTarget(CCNode* followedNode) {
    return NSMakeAutoreleased<CCFollow>([&](CCFollow* a) { return a->initWithTarget(followedNode); });
}

CCFollow* CCFollow::actionWithTarget(CCNode* followedNode, CGRect worldBoundary) {
    return NSMakeAutoreleased<CCFollow>([&](CCFollow* a) { return a->initWithTarget(followedNode, worldBoundary); });
}

// The screen sizes are stored once, so a later change of the window size does not reach a running
// action.
bool CCFollow::initWithTarget(CCNode* followedNode) {
    if (!CCAction::init()) return false;
    followedNode_ = followedNode;
    boundarySet_ = false;
    boundaryFullyCovered_ = false;
    const CGSize winSize = ccDirectorWinSize();
    fullScreenSize_ = CGPointMake(winSize.width, winSize.height);
    halfScreenSize_ = ccpMult(fullScreenSize_, 0.5f);
    return true;
}

bool CCFollow::initWithTarget(CCNode* followedNode, CGRect rect) {
    // Has to run first: it fills fullScreenSize_, used below, and clears both boundary flags.
    if (!initWithTarget(followedNode)) return false;
    boundarySet_ = true;

    // The four limits apply to the target's position, not to the followed node: left and bottom
    // are the minima, right and top the maxima. For a world from x = 0 to 1000 on a screen 480
    // wide, left is -520 and right is 0.
    leftBoundary_ = -((rect.origin.x + rect.size.width) - fullScreenSize_.x);
    rightBoundary_ = -rect.origin.x;
    topBoundary_ = -rect.origin.y;
    bottomBoundary_ = -((rect.origin.y + rect.size.height) - fullScreenSize_.y);

    // A world narrower (or lower) than the screen: the target stays centred on it.
    if (rightBoundary_ < leftBoundary_) rightBoundary_ = leftBoundary_ = (leftBoundary_ + rightBoundary_) * 0.5f;
    // With a world 200 high from y = 0 on a screen 320 high, top is 0 and bottom is 120; both
    // become 60, so the world spans 60 to 260.
    if (topBoundary_ < bottomBoundary_) topBoundary_ = bottomBoundary_ = (topBoundary_ + bottomBoundary_) * 0.5f;

    // With a single possible value on both axes there is nothing to scroll, and step returns
    // without setting a position.
    if (topBoundary_ == bottomBoundary_ && leftBoundary_ == rightBoundary_) boundaryFullyCovered_ = true;
    return true;
}

CCNode* CCFollow::followedNode() const { return followedNode_.get(); }

// Copies the stored sizes and limits instead of running initWithTarget again, so the copy keeps
// the screen size of the original's init.
NSObject* CCFollow::copyWithZone(void*) const {
    CCFollow* copy = NSAllocSameClass(this);
    copy->init();
    copy->setTag(tag_);
    copy->followedNode_ = followedNode_;
    copy->boundarySet_ = boundarySet_;
    copy->boundaryFullyCovered_ = boundaryFullyCovered_;
    copy->halfScreenSize_ = halfScreenSize_;
    copy->fullScreenSize_ = fullScreenSize_;
    copy->leftBoundary_ = leftBoundary_;
    copy->rightBoundary_ = rightBoundary_;
    copy->topBoundary_ = topBoundary_;
    copy->bottomBoundary_ = bottomBoundary_;
    return copy;
}

void CCFollow::step(float) {
    auto* target = dynamic_cast<CCNode*>(target_);
    if (!target) return;
    const CGPoint followed = followedNode_ ? followedNode_->position() : CGPointZero;

    if (boundarySet_) {
        if (boundaryFullyCovered_) return;
        // The position that puts the followed node in the middle. On a screen 480 wide, a node at
        // x = 500 gives -260. With limits -520 and 0, a node at x = 100 gives 140, held at 0, and
        // the view stops at the world's edge. Clamping relies on each minimum not exceeding its
        // maximum, which init ensures.
        const CGPoint p = ccpSub(halfScreenSize_, followed);
        target->setPosition(ccp(clampValue(p.x, leftBoundary_, rightBoundary_),
                                clampValue(p.y, bottomBoundary_, topBoundary_)));
    } else {
        target->setPosition(ccpSub(halfScreenSize_, followed));
    }
}

bool CCFollow::isDone() const { return !followedNode_ || !followedNode_->isRunning(); }

void CCFollow::stop() {
    target_ = nullptr;
    CCAction::stop();
}
