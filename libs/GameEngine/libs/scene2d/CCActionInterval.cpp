/*
 * Turns frame time into a normalised time t and uses it to move, rotate, scale, tint, blink or
 * animate a target over a fixed duration. The base class keeps the clock, and its step hands t to
 * update. Composites start and stop their children themselves and pass them a rescaled t through
 * update alone, so startWithTarget has to come before update for any action that works from a
 * start state. Such actions read the target's state in startWithTarget and compute absolute values
 * from it in update. Copies and reversed actions are built from the configured values, not from a
 * run in progress.
 */
#include "CCActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CCAnimation.h"
#include "CCNode.h"
#include "CCProtocols.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSException.h"
#include "Foundation/NSMutableArray.h"
#include "Support/CGPointExtension.h"

namespace {

// An owned copy of an action (nil stays nil).
template <class T>
Ref<T> copyOf(const Ref<T>& action) {
    // The copy arrives already owned by the caller, so adopt takes over that reference instead of
    // adding another. The cast relies on copyWithZone building an object of the same class as the
    // original.
    if (!action) return nullptr;
    return Ref<T>::adopt(static_cast<T*>(action->copy()));
}

// A target of another kind gives null here and in asRGBA, so callers go through NSSend instead of
// dereferencing the result.
inline CCNode* intervalTargetNode(NSObject* target) { return dynamic_cast<CCNode*>(target); }
inline CCRGBAProtocol* asRGBA(NSObject* target) { return dynamic_cast<CCRGBAProtocol*>(target); }

// A float result stored into an 8-bit channel: truncated toward zero, low
// 8 bits kept. Values beyond any int (never produced by a sane t) give 0
// instead of an undefined conversion.
inline GLubyte truncToByte(float v) {
    // Written as a negated "less than" so that NaN, which fails every comparison, also ends up as
    // 0.
    if (!(std::fabs(v) < 2147483648.0f)) return 0;
    // Going through int first gives the wrap its defined meaning: 300.7 becomes 300 and then 44,
    // and -3.5 becomes -3 and then 253.
    return static_cast<GLubyte>(static_cast<int>(v));
}

// The nesting from the left over an array of at least one action.
template <class Composite>
CCFiniteTimeAction* nestArray(const NSArray* actions, const char* nilMessage) {
    // Actions A, B, C become ((A, B), C), so an n-element array gives n - 1 nested composites. A
    // single action is returned as it is, without a composite around it, which is why the result
    // type is the general CCFiniteTimeAction.
    NSAssert(actions != nullptr, "%s", nilMessage);
    auto* prev = dynamic_cast<CCFiniteTimeAction*>(actions->objectAtIndex(0));
    NSAssert(prev != nullptr, "%s", nilMessage);
    for (unsigned i = 1; i < actions->count(); ++i) {
        // An element that is not a finite-time action turns into null here and is caught by the
        // assertion in the composite's initOne.
        auto* next = dynamic_cast<CCFiniteTimeAction*>(actions->objectAtIndex(i));
        prev = Composite::actionOne(prev, next);
    }
    return prev;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCActionInterval

NS_IMPLEMENT_CLASS(CCActionInterval, CCFiniteTimeAction)

CCActionInterval* CCActionInterval::actionWithDuration(float duration) {
    // The result is autoreleased, as with the other factory methods below: a caller that keeps it
    // beyond the current pool has to retain it.
    return NSMakeAutoreleased<CCActionInterval>([&](CCActionInterval* a) { return a->initWithDuration(duration); });
}

// An interval action has no meaning without a duration. The false return makes initialisation fail
// even if the assertion lets execution go on.
bool CCActionInterval::init() {
    NSAssert(false, "IntervalActionInit: Init not supported. Use InitWithDuration");
    return false;
}

bool CCActionInterval::initWithDuration(float duration) {
    if (!CCFiniteTimeAction::init()) return false;
    duration_ = duration;
    // Never 0: the normalised time divides by it.
    if (duration_ == 0) duration_ = FLT_EPSILON;
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

// Resetting the clock here lets one object run again and again, which CCRepeat relies on when it
// restarts its inner action.
void CCActionInterval::startWithTarget(NSObject* target) {
    CCFiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

// The first step ignores dt and shows t = 0, so a long frame before the start does not eat into
// the action. With a duration of 1 and steps of 0.25, update receives 0, 0.25, 0.5, 0.75 and 1,
// the last on the fifth step.
void CCActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    // The clamp makes a late last frame land on the end state: 1.1 seconds into a duration of 1
    // still gives t = 1.
    update(std::min(1.0f, elapsed_ / duration_));
}

// Answers from the action's own clock, which only step advances. A child driven by a composite
// through update keeps elapsed_ at 0, so composites must not ask it whether it has finished.
bool CCActionInterval::isDone() const { return elapsed_ >= duration_; }

// Subclasses that can run backwards override this. CCMoveTo and CCRotateTo do not, since where
// they came from is known only once they have started.
CCActionInterval* CCActionInterval::reverse() {
    NSAssert(false, "CCIntervalAction: reverse not implemented.");
    return nullptr;
}

// Takes over the duration but not the elapsed time, so the copy begins afresh. Subclasses with no
// further settings, such as CCFadeIn and CCDelayTime, rely on this version and still get a copy of
// their own class.
NSObject* CCActionInterval::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCActionInterval* c) { return c->initWithDuration(duration_); });
}

void CCActionInterval::setAmplitudeRate(float) {
    NSException::raise("IntervalAction (Amplitude)", "Abstract class needs implementation");
}

// No return statement is needed because raise leaves by throwing.
float CCActionInterval::getAmplitudeRate() {
    NSException::raise("IntervalAction (Amplitude)", "Abstract class needs implementation");
}

// ---------------------------------------------------------------------------
// CCSequence

NS_IMPLEMENT_CLASS(CCSequence, CCActionInterval)

CCSequence* CCSequence::actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    return NSMakeAutoreleased<CCSequence>([&](CCSequence* s) { return s->initOne(one, two); });
}

CCFiniteTimeAction* CCSequence::actionsWithArray(const NSArray* actions) {
    return nestArray<CCSequence>(actions, "Sequence: arguments must be non-nil");
}

// The durations add up, so actions of 1 and 3 seconds make a sequence of 4. Both actions must be
// new to this object: passing one it already holds trips the assertions.
bool CCSequence::initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    NSAssert(one != nullptr && two != nullptr, "Sequence: arguments must be non-nil");
    NSAssert(one != actions_[0] && one != actions_[1], "Sequence: re-init using the same parameters is not supported");
    NSAssert(two != actions_[1] && two != actions_[0], "Sequence: re-init using the same parameters is not supported");

    if (!CCActionInterval::initWithDuration(one->duration() + two->duration())) return false;
    actions_[0] = one;
    actions_[1] = two;
    return true;
}

// The children are not started here but in update, when their turn comes. That way the second one
// reads the target's state after the first has finished with it, so two CCMoveBy in a row add up.
void CCSequence::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    // The share of the total time that belongs to the first action: 1 second out of 4 gives 0.25.
    split_ = actions_[0]->duration() / duration_;
    // -1 means that neither child has been started in this run.
    last_ = -1;
}

// Picks the child whose share t falls in and stretches that share to its own 0 to 1. With split_
// 0.25, t = 0.1 gives the first action 0.4, and t = 0.5 gives the second (0.5 - 0.25) / 0.75,
// about 0.33.
void CCSequence::update(float t) {
    int found;
    float newT;
    if (t >= split_) {
        found = 1;
        // A second action of duration 0 makes split_ 1 and would divide by 0 here, so it goes
        // straight to its end.
        newT = (split_ == 1) ? 1 : (t - split_) / (1 - split_);
    } else {
        found = 0;
        // With split_ 0, only a t below 0 gets into this branch; the test avoids the division by
        // 0.
        newT = (split_ != 0) ? t / split_ : 1;
    }

    // The first action was jumped over: it still starts, ends and stops.
    if (last_ == -1 && found == 1) {
        actions_[0]->startWithTarget(target_);
        actions_[0]->update(1.0f);
        actions_[0]->stop();
    }

    // Frames seldom fall exactly on the split, so the outgoing child is first brought to 1. With
    // split_ 0.25 and t going from 0.2 to 0.3, the first action last saw 0.8 and would otherwise
    // stop short of its end.
    if (last_ != found) {
        if (last_ != -1) {
            actions_[last_]->update(1.0f);
            actions_[last_]->stop();
        }
        actions_[found]->startWithTarget(target_);
    }
    actions_[found]->update(newT);
    last_ = found;
}

// Stops both children whatever their state. The first has usually been stopped at the handover
// already, and the second may not have started if the sequence is cut short, so a child's stop has
// to cope with both cases.
void CCSequence::stop() {
    actions_[0]->stop();
    actions_[1]->stop();
    CCActionInterval::stop();
}

// Both the order and the children are reversed: A then B becomes B reversed, then A reversed. Each
// child therefore needs a working reverse of its own.
CCSequence* CCSequence::reverse() {
    CCFiniteTimeAction* second = actions_[1]->reverse();
    CCFiniteTimeAction* first = actions_[0]->reverse();
    return NSMakeSameClassAutoreleased(this, [&](CCSequence* s) { return s->initOne(second, first); });
}

// The children are copied too, because a running action stores its target and start values in
// itself and cannot serve two sequences at once. The local references keep the copies alive until
// initOne has stored them.
NSObject* CCSequence::copyWithZone(void*) const {
    Ref<CCFiniteTimeAction> one = copyOf(actions_[0]);
    Ref<CCFiniteTimeAction> two = copyOf(actions_[1]);
    return NSMakeSameClass(this, [&](CCSequence* s) { return s->initOne(one, two); });
}

// ---------------------------------------------------------------------------
// CCSpawn

NS_IMPLEMENT_CLASS(CCSpawn, CCActionInterval)

CCSpawn* CCSpawn::actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    return NSMakeAutoreleased<CCSpawn>([&](CCSpawn* s) { return s->initOne(one, two); });
}

CCFiniteTimeAction* CCSpawn::actionsWithArray(const NSArray* actions) {
    return nestArray<CCSpawn>(actions, "Spawn: arguments must be non-nil");
}

// Makes both children equally long, so that update can hand the same t to each. With 3 and 1
// seconds, the second becomes a sequence of itself and a 2 second delay; equal durations need no
// padding.
bool CCSpawn::initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    NSAssert(one != nullptr && two != nullptr, "Spawn: arguments must be non-nil");
    NSAssert(one != one_ && one != two_, "Spawn: reinit using same parameters is not supported");
    NSAssert(two != one_ && two != two_, "Spawn: reinit using same parameters is not supported");

    const float d1 = one->duration();
    const float d2 = two->duration();
    if (!CCActionInterval::initWithDuration(std::max(d1, d2))) return false;

    Ref<CCFiniteTimeAction> first = one;
    Ref<CCFiniteTimeAction> second = two;
    // The shorter action waits out the difference after its own end.
    if (d1 > d2) {
        second = CCSequence::actionOne(two, CCDelayTime::actionWithDuration(d1 - d2));
    } else if (d1 < d2) {
        first = CCSequence::actionOne(one, CCDelayTime::actionWithDuration(d2 - d1));
    }
    one_ = first;
    two_ = second;
    return true;
}

// Unlike in CCSequence, both children start at once, so both read the target's state before either
// has changed it through update.
void CCSpawn::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    one_->startWithTarget(target_);
    two_->startWithTarget(target_);
}

void CCSpawn::update(float t) {
    // Where both children set the same property, the second one wins, since it writes last in each
    // update.
    one_->update(t);
    two_->update(t);
}

void CCSpawn::stop() {
    one_->stop();
    two_->stop();
    CCActionInterval::stop();
}

// Works on the padded children. Reversing a sequence of action and delay puts the delay first, so
// a 1 second action beside a 3 second one waits 2 seconds and then runs backwards in the last
// second, mirroring the forward run.
CCSpawn* CCSpawn::reverse() {
    CCFiniteTimeAction* first = one_->reverse();
    CCFiniteTimeAction* second = two_->reverse();
    return NSMakeSameClassAutoreleased(this, [&](CCSpawn* s) { return s->initOne(first, second); });
}

NSObject* CCSpawn::copyWithZone(void*) const {
    Ref<CCFiniteTimeAction> one = copyOf(one_);
    Ref<CCFiniteTimeAction> two = copyOf(two_);
    return NSMakeSameClass(this, [&](CCSpawn* s) { return s->initOne(one, two); });
}

// ---------------------------------------------------------------------------
// CCRepeat

NS_IMPLEMENT_CLASS(CCRepeat, CCActionInterval)

CCRepeat* CCRepeat::actionWithAction(CCFiniteTimeAction* action, unsigned times) {
    return NSMakeAutoreleased<CCRepeat>([&](CCRepeat* r) { return r->initWithAction(action, times); });
}

// The total time is one run times the count: 2 seconds repeated 3 times lasts 6. The inner
// action's own duration stays unchanged.
bool CCRepeat::initWithAction(CCFiniteTimeAction* action, unsigned times) {
    // A nil action makes an empty repeat, as a message to nil would.
    if (!CCActionInterval::initWithDuration(NSSend(action, &CCFiniteTimeAction::duration) * times)) return false;
    times_ = times;
    innerAction_ = action;
    total_ = 0;
    return true;
}

// Begins the first run here; later runs are begun by update as it crosses their boundaries.
void CCRepeat::startWithTarget(NSObject* target) {
    total_ = 0;
    CCActionInterval::startWithTarget(target);
    NSSend(innerAction_.get(), &CCAction::startWithTarget, target_);
}

void CCRepeat::update(float t) {
    CCFiniteTimeAction* inner = innerAction_.get();
    // The whole part of x is the number of finished runs and the fraction is the position in the
    // current one. With 3 runs, t = 0.5 gives 1.5: one run done, the second half way.
    const float x = t * times_;
    // Every run boundary crossed since the last update, however many: one long
    // frame, or a sequence handing over t = 1 at once, must count them all, as
    // no later update may come. Finish the run, count it, begin the next.
    // Reaching a boundary exactly before the last run's end counts too (handing
    // the run 0 would send it back to its start for a frame).
    bool crossed = false;
    while (total_ < times_) {
        // The value of x at which the current run ends. At t = 1 with 3 runs and none counted yet,
        // x is 3, so boundaries 1 and 2 are crossed here, while the third is left to the t == 1
        // case below.
        const float boundary = static_cast<float>(total_) + 1;
        if (!(x > boundary || (x == boundary && t < 1.0f))) break;
        // The order matters: the run is brought to its end before it is stopped, and the restart
        // then reads the state it left behind. A repeated CCMoveBy thus carries on from where the
        // previous run arrived.
        NSSend(inner, &CCAction::update, 1.0f);
        ++total_;
        NSSend(inner, &CCAction::stop);
        NSSend(inner, &CCAction::startWithTarget, target_);
        crossed = true;
    }
    if (crossed && total_ == times_) {
        // Only a time beyond 1 (an overshooting ease) gets past the last run.
        NSSend(inner, &CCAction::update, 0.0f);
        return;
    }
    float r = std::fmod(x, 1.0f);
    // At t = 1, x is a whole number and fmod gives 0, which would throw the last run back to its
    // start. It gets 1 instead and is counted, which is what makes isDone true.
    if (t == 1.0f && total_ < times_) {
        r = 1.0f;
        ++total_;
    }
    NSSend(inner, &CCAction::update, std::min(r, 1.0f));
}

// Goes by finished runs instead of the clock. The base step clamps t to 1, and that value counts
// the last run.
bool CCRepeat::isDone() const { return total_ == times_; }

void CCRepeat::stop() {
    NSSend(innerAction_.get(), &CCAction::stop);
    CCActionInterval::stop();
}

// Reverses the single run and keeps the count. A null inner action stays null and gives another
// empty repeat.
CCRepeat* CCRepeat::reverse() {
    CCFiniteTimeAction* reversed = NSSend(innerAction_.get(), &CCFiniteTimeAction::reverse);
    return NSMakeSameClassAutoreleased(this, [&](CCRepeat* r) { return r->initWithAction(reversed, times_); });
}

NSObject* CCRepeat::copyWithZone(void*) const {
    Ref<CCFiniteTimeAction> inner = copyOf(innerAction_);
    return NSMakeSameClass(this, [&](CCRepeat* r) { return r->initWithAction(inner, times_); });
}

// ---------------------------------------------------------------------------
// CCDelayTime

NS_IMPLEMENT_CLASS(CCDelayTime, CCActionInterval)

CCDelayTime* CCDelayTime::actionWithDuration(float duration) {
    return NSMakeAutoreleased<CCDelayTime>([&](CCDelayTime* a) { return a->initWithDuration(duration); });
}

// Leaves the target alone; only the duration counts, as the time it takes up in a sequence or as
// the padding in a spawn.
void CCDelayTime::update(float) {}

// A pause is the same in both directions, so this is a new action of equal length.
CCDelayTime* CCDelayTime::reverse() {
    return NSMakeSameClassAutoreleased(this, [&](CCDelayTime* d) { return d->initWithDuration(duration_); });
}

// ---------------------------------------------------------------------------
// CCReverseTime

NS_IMPLEMENT_CLASS(CCReverseTime, CCActionInterval)

CCReverseTime* CCReverseTime::actionWithAction(CCFiniteTimeAction* action) {
    return NSMakeAutoreleased<CCReverseTime>([&](CCReverseTime* r) { return r->initWithAction(action); });
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction* action) {
    NSAssert(action != nullptr, "CCReverseTime: action should not be nil");
    NSAssert(action != other_, "CCReverseTime: re-init doesn't support using the same arguments");
    if (!CCActionInterval::initWithDuration(action->duration())) return false;
    other_ = action;
    return true;
}

// The inner action starts in the ordinary way and takes its start values from the target as it is
// now; only the time it is shown runs backwards.
void CCReverseTime::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    other_->startWithTarget(target_);
}

// The target jumps to the inner action's end at t = 0 and returns from there. For a CCMoveBy of 10
// starting at 0, the position is 10 at t = 0, 7.5 at t = 0.25 and 0 at t = 1.
void CCReverseTime::update(float t) { other_->update(1 - t); }

void CCReverseTime::stop() {
    other_->stop();
    CCActionInterval::stop();
}

CCActionInterval* CCReverseTime::reverse() {
    Ref<CCFiniteTimeAction> copy = copyOf(other_);
    // The reverse of a reversed action is the plain inner one. The local reference gives up its
    // hold when the method returns, so the extra retain and autorelease keep the copy alive for
    // the caller.
    if (auto* interval = dynamic_cast<CCActionInterval*>(copy.get())) return NSAutorelease(NSRetain(interval));
    return actionWithAction(copy);
}

NSObject* CCReverseTime::copyWithZone(void*) const {
    Ref<CCFiniteTimeAction> inner = copyOf(other_);
    return NSMakeSameClass(this, [&](CCReverseTime* r) { return r->initWithAction(inner); });
}

// ---------------------------------------------------------------------------
// CCRotateTo

NS_IMPLEMENT_CLASS(CCRotateTo, CCActionInterval)

CCRotateTo* CCRotateTo::actionWithDuration(float duration, float angle) {
    return NSMakeAutoreleased<CCRotateTo>([&](CCRotateTo* a) { return a->initWithDuration(duration, angle); });
}

bool CCRotateTo::initWithDuration(float duration, float angle) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    dstAngle_ = angle;
    return true;
}

// The direction is chosen at each start from the current rotation. From 350 to 10 the difference
// is -340, which becomes 20, so the node turns on to 370 instead of nearly all the way back. A
// difference of exactly 180 or -180 is left alone.
void CCRotateTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    CCNode* node = intervalTargetNode(target_);
    // Reduced to (-360, 360) keeping the sign; the shorter way round from there.
    startAngle_ = std::fmod(NSSend(node, &CCNode::rotation), 360.0f);
    diffAngle_ = dstAngle_ - startAngle_;
    if (diffAngle_ > 180) diffAngle_ -= 360;
    if (diffAngle_ < -180) diffAngle_ += 360;
}

void CCRotateTo::update(float t) {
    NSSend(intervalTargetNode(target_), &CCNode::setRotation, startAngle_ + diffAngle_ * t);
}

// Passes on the target angle alone, so the copy works out its own start and direction when it is
// started.
NSObject* CCRotateTo::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCRotateTo* a) { return a->initWithDuration(duration_, dstAngle_); });
}

// ---------------------------------------------------------------------------
// CCRotateBy

NS_IMPLEMENT_CLASS(CCRotateBy, CCActionInterval)

CCRotateBy* CCRotateBy::actionWithDuration(float duration, float angle) {
    return NSMakeAutoreleased<CCRotateBy>([&](CCRotateBy* a) { return a->initWithDuration(duration, angle); });
}

bool CCRotateBy::initWithDuration(float duration, float angle) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    angle_ = angle;
    return true;
}

// The start angle is not reduced and the turn is not shortened, unlike in CCRotateTo, so an angle
// of 720 gives two full turns.
void CCRotateBy::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    startAngle_ = NSSend(intervalTargetNode(target_), &CCNode::rotation);
}

void CCRotateBy::update(float t) {
    NSSend(intervalTargetNode(target_), &CCNode::setRotation, startAngle_ + angle_ * t);
}

CCRotateBy* CCRotateBy::reverse() {
    return NSMakeSameClassAutoreleased(this, [&](CCRotateBy* a) { return a->initWithDuration(duration_, -angle_); });
}

NSObject* CCRotateBy::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCRotateBy* a) { return a->initWithDuration(duration_, angle_); });
}

// ---------------------------------------------------------------------------
// CCMoveTo, CCMoveBy

NS_IMPLEMENT_CLASS(CCMoveTo, CCActionInterval)

CCMoveTo* CCMoveTo::actionWithDuration(float duration, CGPoint position) {
    return NSMakeAutoreleased<CCMoveTo>([&](CCMoveTo* a) { return a->initWithDuration(duration, position); });
}

bool CCMoveTo::initWithDuration(float duration, CGPoint position) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    endPosition_ = position;
    return true;
}

// The distance is worked out at each start, so the same action ends at endPosition_ from wherever
// the node happens to be.
void CCMoveTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    startPosition_ = NSSend(intervalTargetNode(target_), &CCNode::position);
    delta_ = ccpSub(endPosition_, startPosition_);
}

// Computed from the start position instead of adding small steps, so rounding does not build up.
// It also means that any other change to the position during the run is overwritten by the next
// update.
void CCMoveTo::update(float t) {
    NSSend(intervalTargetNode(target_), &CCNode::setPosition,
           ccp(startPosition_.x + delta_.x * t, startPosition_.y + delta_.y * t));
}

NSObject* CCMoveTo::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCMoveTo* a) { return a->initWithDuration(duration_, endPosition_); });
}

NS_IMPLEMENT_CLASS(CCMoveBy, CCMoveTo)

CCMoveBy* CCMoveBy::actionWithDuration(float duration, CGPoint offset) {
    return NSMakeAutoreleased<CCMoveBy>([&](CCMoveBy* a) { return a->initWithDuration(duration, offset); });
}

// Skips the CCMoveTo initialiser, because delta_ is the setting here and endPosition_ plays no
// part in the result.
bool CCMoveBy::initWithDuration(float duration, CGPoint offset) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    delta_ = offset;
    return true;
}

// The base version replaces delta_ with a distance derived from endPosition_, so the offset is
// saved and put back around the call. Without that the action would move wrongly, and later runs,
// copies and reverses, which also read delta_, would inherit the error.
void CCMoveBy::startWithTarget(NSObject* target) {
    const CGPoint offset = delta_;
    CCMoveTo::startWithTarget(target);
    delta_ = offset;
}

CCMoveBy* CCMoveBy::reverse() {
    return NSMakeSameClassAutoreleased(this, [&](CCMoveBy* a) { return a->initWithDuration(duration_, ccpNeg(delta_)); });
}

NSObject* CCMoveBy::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCMoveBy* a) { return a->initWithDuration(duration_, delta_); });
}

// ---------------------------------------------------------------------------
// CCJumpBy, CCJumpTo

NS_IMPLEMENT_CLASS(CCJumpBy, CCActionInterval)

CCJumpBy* CCJumpBy::actionWithDuration(float duration, CGPoint position, float height, int jumps) {
    return NSMakeAutoreleased<CCJumpBy>(
        [&](CCJumpBy* a) { return a->initWithDuration(duration, position, height, jumps); });
}

bool CCJumpBy::initWithDuration(float duration, CGPoint position, float height, int jumps) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    delta_ = position;
    height_ = height;
    jumps_ = jumps;
    return true;
}

// update reads runDelta_, while delta_ keeps the configured value. CCJumpTo can thus replace the
// distance for one run without losing what restarts and copies need.
void CCJumpBy::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    startPosition_ = NSSend(intervalTargetNode(target_), &CCNode::position);
    runDelta_ = delta_;
}

void CCJumpBy::update(float t) {
    // Each jump is a parabola of peak `height` above the straight line.
    const float frac = std::fmod(t * jumps_, 1.0f);
    float y = height_ * 4 * frac * (1 - frac);
    y += runDelta_.y * t;
    const float x = runDelta_.x * t;
    NSSend(intervalTargetNode(target_), &CCNode::setPosition, ccp(startPosition_.x + x, startPosition_.y + y));
}

// Only the distance is negated; the height keeps its sign, so the node still jumps upwards on its
// way back.
CCJumpBy* CCJumpBy::reverse() {
    return NSMakeSameClassAutoreleased(
        this, [&](CCJumpBy* a) { return a->initWithDuration(duration_, ccpNeg(delta_), height_, jumps_); });
}

NSObject* CCJumpBy::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCJumpBy* a) { return a->initWithDuration(duration_, delta_, height_, jumps_); });
}

NS_IMPLEMENT_CLASS(CCJumpTo, CCJumpBy)

CCJumpTo* CCJumpTo::actionWithDuration(float duration, CGPoint position, float height, int jumps) {
    return NSMakeAutoreleased<CCJumpTo>(
        [&](CCJumpTo* a) { return a->initWithDuration(duration, position, height, jumps); });
}

// Here delta_ holds an absolute destination. The base call has to come first because it records
// the start position: from (10, 0) to (110, 0) the run covers (100, 0).
void CCJumpTo::startWithTarget(NSObject* target) {
    CCJumpBy::startWithTarget(target);
    runDelta_ = ccpSub(delta_, startPosition_);
}

// ---------------------------------------------------------------------------
// CCBezierBy, CCBezierTo

namespace {

// The cubic Bézier polynomial of one coordinate.
inline float bezierAt(float a, float b, float c, float d, float t) {
    // At t = 0 only a has weight and at t = 1 only d, so the curve meets both end points, while b
    // and c merely pull on it. For 0, 10, 20, 30 at t = 0.5 the sum is 0 + 3.75 + 7.5 + 3.75 = 15.
    return std::pow(1 - t, 3.0f) * a + 3 * t * std::pow(1 - t, 2.0f) * b + 3 * std::pow(t, 2.0f) * (1 - t) * c +
           std::pow(t, 3.0f) * d;
}

}  // namespace

NS_IMPLEMENT_CLASS(CCBezierBy, CCActionInterval)

CCBezierBy* CCBezierBy::actionWithDuration(float duration, ccBezierConfig config) {
    return NSMakeAutoreleased<CCBezierBy>([&](CCBezierBy* a) { return a->initWithDuration(duration, config); });
}

bool CCBezierBy::initWithDuration(float duration, ccBezierConfig config) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    config_ = config;
    return true;
}

// As in CCJumpBy, the run works on its own copy of the settings, which CCBezierTo can then adjust.
void CCBezierBy::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    startPosition_ = NSSend(intervalTargetNode(target_), &CCNode::position);
    runConfig_ = config_;
}

// The control points are offsets from the start, so the curve begins at 0 and the start position
// is added at the end.
void CCBezierBy::update(float t) {
    const float x = bezierAt(0, runConfig_.controlPoint_1.x, runConfig_.controlPoint_2.x, runConfig_.endPosition.x, t);
    const float y = bezierAt(0, runConfig_.controlPoint_1.y, runConfig_.controlPoint_2.y, runConfig_.endPosition.y, t);
    NSSend(intervalTargetNode(target_), &CCNode::setPosition, ccpAdd(startPosition_, ccp(x, y)));
}

// The way back starts at the old end point, so the control points swap places and are measured
// from there. With points (0, 50) and (100, 50) and end (100, 0), the reverse has points (0, 50)
// and (-100, 50) and end (-100, 0).
CCBezierBy* CCBezierBy::reverse() {
    ccBezierConfig r;
    r.endPosition = ccpNeg(config_.endPosition);
    r.controlPoint_1 = ccpAdd(config_.controlPoint_2, ccpNeg(config_.endPosition));
    r.controlPoint_2 = ccpAdd(config_.controlPoint_1, ccpNeg(config_.endPosition));
    return NSMakeSameClassAutoreleased(this, [&](CCBezierBy* a) { return a->initWithDuration(duration_, r); });
}

NSObject* CCBezierBy::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCBezierBy* a) { return a->initWithDuration(duration_, config_); });
}

NS_IMPLEMENT_CLASS(CCBezierTo, CCBezierBy)

CCBezierTo* CCBezierTo::actionWithDuration(float duration, ccBezierConfig config) {
    return NSMakeAutoreleased<CCBezierTo>([&](CCBezierTo* a) { return a->initWithDuration(duration, config); });
}

// Turns absolute points into offsets for this run only. config_ stays absolute, so a second start
// from another place still reaches the same end point.
void CCBezierTo::startWithTarget(NSObject* target) {
    CCBezierBy::startWithTarget(target);
    runConfig_.controlPoint_1 = ccpSub(config_.controlPoint_1, startPosition_);
    runConfig_.controlPoint_2 = ccpSub(config_.controlPoint_2, startPosition_);
    runConfig_.endPosition = ccpSub(config_.endPosition, startPosition_);
}

// ---------------------------------------------------------------------------
// CCScaleTo, CCScaleBy

NS_IMPLEMENT_CLASS(CCScaleTo, CCActionInterval)

CCScaleTo* CCScaleTo::actionWithDuration(float duration, float scale) {
    return NSMakeAutoreleased<CCScaleTo>([&](CCScaleTo* a) { return a->initWithDuration(duration, scale); });
}

CCScaleTo* CCScaleTo::actionWithDuration(float duration, float scaleX, float scaleY) {
    return NSMakeAutoreleased<CCScaleTo>([&](CCScaleTo* a) { return a->initWithDuration(duration, scaleX, scaleY); });
}

bool CCScaleTo::initWithDuration(float duration, float scale) { return initWithDuration(duration, scale, scale); }

bool CCScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    return true;
}

// Each axis gets its own difference, so a node scaled unevenly still arrives at both requested
// scales together.
void CCScaleTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    CCNode* node = intervalTargetNode(target_);
    startScaleX_ = NSSend(node, &CCNode::scaleX);
    startScaleY_ = NSSend(node, &CCNode::scaleY);
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

void CCScaleTo::update(float t) {
    CCNode* node = intervalTargetNode(target_);
    NSSend(node, &CCNode::setScaleX, startScaleX_ + deltaX_ * t);
    NSSend(node, &CCNode::setScaleY, startScaleY_ + deltaY_ * t);
}

NSObject* CCScaleTo::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCScaleTo* a) { return a->initWithDuration(duration_, endScaleX_, endScaleY_); });
}

NS_IMPLEMENT_CLASS(CCScaleBy, CCScaleTo)

CCScaleBy* CCScaleBy::actionWithDuration(float duration, float scale) {
    return NSMakeAutoreleased<CCScaleBy>([&](CCScaleBy* a) { return a->initWithDuration(duration, scale); });
}

CCScaleBy* CCScaleBy::actionWithDuration(float duration, float scaleX, float scaleY) {
    return NSMakeAutoreleased<CCScaleBy>([&](CCScaleBy* a) { return a->initWithDuration(duration, scaleX, scaleY); });
}

// In this class the end scales are factors, so the differences set by the base call are replaced.
// From a scale of 2 with a factor of 1.5 the difference is 2 * 1.5 - 2 = 1, ending at 3.
void CCScaleBy::startWithTarget(NSObject* target) {
    CCScaleTo::startWithTarget(target);
    deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
    deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
}

// Undoes a factor by its reciprocal, so 2 becomes 0.5. Both factors must be other than 0 for this.
CCScaleBy* CCScaleBy::reverse() {
    return NSMakeSameClassAutoreleased(
        this, [&](CCScaleBy* a) { return a->initWithDuration(duration_, 1 / endScaleX_, 1 / endScaleY_); });
}

// ---------------------------------------------------------------------------
// CCBlink

NS_IMPLEMENT_CLASS(CCBlink, CCActionInterval)

CCBlink* CCBlink::actionWithDuration(float duration, unsigned blinks) {
    return NSMakeAutoreleased<CCBlink>([&](CCBlink* a) { return a->initWithDuration(duration, blinks); });
}

bool CCBlink::initWithDuration(float duration, unsigned blinks) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    times_ = blinks;
    return true;
}

void CCBlink::update(float t) {
    // The end shows the node, as the second half of the last slice does. Left
    // to the frame before the end, the outcome would depend on the step size
    // and on the rounding of the time a composite hands down. Told by t, not
    // by the own clock: a composite drives this action through update alone.
    if (t >= 1 || times_ == 0) {
        NSSend(intervalTargetNode(target_), &CCNode::setVisible, true);
        return;
    }
    // Each blink takes one slice, hidden in its first half and shown in its second. With 2 blinks
    // a slice is 0.5: t = 0.1 hides the node, 0.3 shows it, and 0.6, which is 0.1 into the second
    // slice, hides it again. The check above keeps a count of 0 away from this division.
    const float slice = 1.0f / times_;
    const float m = std::fmod(t, slice);
    NSSend(intervalTargetNode(target_), &CCNode::setVisible, m > slice / 2);
}

// Reversed blinking has the same number of blinks, and the new action also hides first and shows
// afterwards.
CCBlink* CCBlink::reverse() {
    return NSMakeSameClassAutoreleased(this, [&](CCBlink* a) { return a->initWithDuration(duration_, times_); });
}

NSObject* CCBlink::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCBlink* a) { return a->initWithDuration(duration_, times_); });
}

// ---------------------------------------------------------------------------
// CCFadeIn, CCFadeOut, CCFadeTo

NS_IMPLEMENT_CLASS(CCFadeIn, CCActionInterval)

CCFadeIn* CCFadeIn::actionWithDuration(float duration) {
    return NSMakeAutoreleased<CCFadeIn>([&](CCFadeIn* a) { return a->initWithDuration(duration); });
}

// Runs over the full range whatever the opacity was before, so the target drops to 0 at t = 0.
// Half way, 127.5 is cut to 127.
void CCFadeIn::update(float t) { NSSend(asRGBA(target_), &CCRGBAProtocol::setOpacity, truncToByte(255 * t)); }

// The opposite fade takes no start value either, so the duration is all it needs.
CCActionInterval* CCFadeIn::reverse() { return CCFadeOut::actionWithDuration(duration_); }

NS_IMPLEMENT_CLASS(CCFadeOut, CCActionInterval)

CCFadeOut* CCFadeOut::actionWithDuration(float duration) {
    return NSMakeAutoreleased<CCFadeOut>([&](CCFadeOut* a) { return a->initWithDuration(duration); });
}

void CCFadeOut::update(float t) { NSSend(asRGBA(target_), &CCRGBAProtocol::setOpacity, truncToByte(255 * (1 - t))); }

CCActionInterval* CCFadeOut::reverse() { return CCFadeIn::actionWithDuration(duration_); }

NS_IMPLEMENT_CLASS(CCFadeTo, CCActionInterval)

CCFadeTo* CCFadeTo::actionWithDuration(float duration, GLubyte opacity) {
    return NSMakeAutoreleased<CCFadeTo>([&](CCFadeTo* a) { return a->initWithDuration(duration, opacity); });
}

bool CCFadeTo::initWithDuration(float duration, GLubyte opacity) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    toOpacity_ = opacity;
    return true;
}

// Takes the opacity at the start of the run, so the fade begins without a jump.
void CCFadeTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    fromOpacity_ = NSSend(asRGBA(target_), &CCRGBAProtocol::opacity);
}

void CCFadeTo::update(float t) {
    // The byte difference is computed as int and may be negative, so fading down works: from 200
    // to 100 at t = 0.5 gives 200 - 50 = 150.
    NSSend(asRGBA(target_), &CCRGBAProtocol::setOpacity, truncToByte(fromOpacity_ + (toOpacity_ - fromOpacity_) * t));
}

NSObject* CCFadeTo::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCFadeTo* a) { return a->initWithDuration(duration_, toOpacity_); });
}

// ---------------------------------------------------------------------------
// CCTintTo, CCTintBy

NS_IMPLEMENT_CLASS(CCTintTo, CCActionInterval)

CCTintTo* CCTintTo::actionWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue) {
    return NSMakeAutoreleased<CCTintTo>([&](CCTintTo* a) { return a->initWithDuration(duration, red, green, blue); });
}

bool CCTintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    to_ = ccc3(red, green, blue);
    return true;
}

// The starting colour is fixed for the whole run; reading it again in update would mix colours
// that are already tinted.
void CCTintTo::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    from_ = NSSend(asRGBA(target_), &CCRGBAProtocol::color);
}

// The three channels move independently but share t, so they arrive together. A channel going from
// 255 to 0 is at 191.25 when t = 0.25 and is stored as 191.
void CCTintTo::update(float t) {
    NSSend(asRGBA(target_), &CCRGBAProtocol::setColor,
           ccc3(truncToByte(from_.r + (to_.r - from_.r) * t), truncToByte(from_.g + (to_.g - from_.g) * t),
                truncToByte(from_.b + (to_.b - from_.b) * t)));
}

NSObject* CCTintTo::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCTintTo* a) { return a->initWithDuration(duration_, to_.r, to_.g, to_.b); });
}

NS_IMPLEMENT_CLASS(CCTintBy, CCActionInterval)

CCTintBy* CCTintBy::actionWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue) {
    return NSMakeAutoreleased<CCTintBy>(
        [&](CCTintBy* a) { return a->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue); });
}

// The deltas are signed, so a channel can be darkened as well as brightened.
bool CCTintBy::initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    deltaR_ = deltaRed;
    deltaG_ = deltaGreen;
    deltaB_ = deltaBlue;
    return true;
}

void CCTintBy::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    const ccColor3B color = NSSend(asRGBA(target_), &CCRGBAProtocol::color);
    fromR_ = color.r;
    fromG_ = color.g;
    fromB_ = color.b;
}

// A sum outside 0 to 255 is not clamped but wraps in truncToByte: 200 plus 100 gives 300, stored
// as 44. Deltas therefore have to suit the colour the target starts with.
void CCTintBy::update(float t) {
    NSSend(asRGBA(target_), &CCRGBAProtocol::setColor,
           ccc3(truncToByte(fromR_ + deltaR_ * t), truncToByte(fromG_ + deltaG_ * t),
                truncToByte(fromB_ + deltaB_ * t)));
}

CCTintBy* CCTintBy::reverse() {
    return NSMakeSameClassAutoreleased(this, [&](CCTintBy* a) {
        // Negating a GLshort yields an int, so the casts bring it back to the parameter type.
        return a->initWithDuration(duration_, static_cast<GLshort>(-deltaR_), static_cast<GLshort>(-deltaG_),
                                   static_cast<GLshort>(-deltaB_));
    });
}

NSObject* CCTintBy::copyWithZone(void*) const {
    return NSMakeSameClass(this,
                         [&](CCTintBy* a) { return a->initWithDuration(duration_, deltaR_, deltaG_, deltaB_); });
}

// ---------------------------------------------------------------------------
// CCAnimate

NS_IMPLEMENT_CLASS(CCAnimate, CCActionInterval)

CCAnimate::CCAnimate() = default;
CCAnimate::~CCAnimate() = default;

CCAnimate* CCAnimate::actionWithAnimation(CCAnimation* animation) {
    return NSMakeAutoreleased<CCAnimate>([&](CCAnimate* a) { return a->initWithAnimation(animation); });
}

CCAnimate* CCAnimate::actionWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
    return NSMakeAutoreleased<CCAnimate>(
        [&](CCAnimate* a) { return a->initWithAnimation(animation, restoreOriginalFrame); });
}

CCAnimate* CCAnimate::actionWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame) {
    return NSMakeAutoreleased<CCAnimate>(
        [&](CCAnimate* a) { return a->initWithDuration(duration, animation, restoreOriginalFrame); });
}

bool CCAnimate::initWithAnimation(CCAnimation* animation) { return initWithAnimation(animation, true); }

// The length follows from the animation: 4 frames with a delay of 0.25 last 1 second. An animation
// without frames gives 0, which the base turns into a tiny duration.
bool CCAnimate::initWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
    NSAssert(animation != nullptr, "Animate: argument Animation must be non-nil");
    const float duration = animation->frames()->count() * animation->delay();
    if (!CCActionInterval::initWithDuration(duration)) return false;
    restoreOriginalFrame_ = restoreOriginalFrame;
    animation_ = animation;
    origFrame_ = nullptr;
    return true;
}

// The given duration takes the place of the animation's delay, as update spreads the frames evenly
// over whatever duration is set.
bool CCAnimate::initWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame) {
    NSAssert(animation != nullptr, "Animate: argument Animation must be non-nil");
    if (!CCActionInterval::initWithDuration(duration)) return false;
    restoreOriginalFrame_ = restoreOriginalFrame;
    animation_ = animation;
    origFrame_ = nullptr;
    return true;
}

CCAnimation* CCAnimate::animation() const { return animation_.get(); }

// The duration stays as it was, so the new animation's frames are spread over the old time.
void CCAnimate::setAnimation(CCAnimation* animation) { animation_ = animation; }

void CCAnimate::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    // Clears the frame kept from an earlier run, so that stop cannot bring back an outdated one if
    // the new target is not a sprite.
    origFrame_ = nullptr;
    if (restoreOriginalFrame_) origFrame_ = NSSend(dynamic_cast<CCSprite*>(target_), &CCSprite::displayedFrame);
}

void CCAnimate::update(float t) {
    auto* sprite = dynamic_cast<CCSprite*>(target_);
    if (!sprite || !animation_) return;
    auto* frames = animation_->frames();
    const unsigned n = frames ? frames->count() : 0;
    if (n == 0) return;
    // t below 0 (an ease that undershoots) shows the first frame.
    unsigned i = t > 0 ? static_cast<unsigned>(std::min(t * n, static_cast<float>(n))) : 0;
    // At t = 1 the index comes out as n, one past the end. With 4 frames, t = 0.6 gives 2.4 and so
    // frame 2, while t = 1 gives 4 and is pulled back to 3.
    if (i >= n) i = n - 1;
    auto* frame = static_cast<CCSpriteFrame*>(frames->objectAtIndex(i));
    // Several updates usually fall within one frame's share of the time, so the sprite is set only
    // when the frame differs.
    if (!sprite->isFrameDisplayed(frame)) sprite->setDisplayFrame(frame);
}

// Puts back the frame shown before the run. A stop without a start, as CCSequence may issue, finds
// no stored frame and changes nothing. This comes before the base stop because it still needs
// target_.
void CCAnimate::stop() {
    if (restoreOriginalFrame_) {
        auto* sprite = dynamic_cast<CCSprite*>(target_);
        if (sprite && origFrame_) sprite->setDisplayFrame(origFrame_);
    }
    CCActionInterval::stop();
}

CCAnimate* CCAnimate::reverse() {
    NSMutableArray* reversed = NSMutableArray::array();
    if (auto* frames = animation_->frames()) {
        // The test comes before the decrement, so the unsigned index does not wrap inside the
        // loop: 3 frames are visited as 2, 1, 0, and an empty list is skipped.
        for (unsigned i = frames->count(); i-- > 0;) {
            NSObject* copy = frames->objectAtIndex(i)->copy();
            reversed->addObject(copy);
            // The array holds its own reference after addObject, so the one received from copy is
            // given up here; otherwise the frame would leak.
            copy->release();
        }
    }
    CCAnimation* animation = CCAnimation::animationWithFrames(reversed, animation_->delay());
    // Passes duration_ on instead of deriving it from the delay, so an action created with its own
    // duration keeps it when reversed.
    return NSMakeSameClassAutoreleased(
        this, [&](CCAnimate* a) { return a->initWithDuration(duration_, animation, restoreOriginalFrame_); });
}

// The copy refers to the same animation object, while the stored original frame is left out
// because it belongs to a single run.
NSObject* CCAnimate::copyWithZone(void*) const {
    return NSMakeSameClass(
        this, [&](CCAnimate* a) { return a->initWithDuration(duration_, animation_, restoreOriginalFrame_); });
}
