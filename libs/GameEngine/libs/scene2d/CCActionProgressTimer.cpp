/*
 * Moves a progress timer's percentage along a straight line while an interval action runs. Both
 * actions store their settings at init, and update() turns the progress t into a percentage and
 * sends it to the target. CCProgressTo learns its start value only in startWithTarget(), so that
 * has to run before update(); CCProgressFromTo has both ends from init, which is what lets it be
 * reversed.
 */
#include "CCActionProgressTimer.h"

#include "CCProgressTimer.h"
#include "Foundation/NSException.h"

namespace {

inline CCProgressTimer* asTimer(NSObject* target) { return dynamic_cast<CCProgressTimer*>(target); }

}  // namespace

NS_IMPLEMENT_CLASS(CCProgressTo, CCActionInterval)

CCProgressTo* CCProgressTo::actionWithDuration(float duration, float percent) {
    return NSMakeAutoreleased<CCProgressTo>([&](CCProgressTo* a) { return a->initWithDuration(duration, percent); });
}

bool CCProgressTo::initWithDuration(float duration, float percent) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    to_ = percent;
    return true;
}

void CCProgressTo::startWithTarget(NSObject* target) {
    // The base call comes first because the next line reads target_.
    CCActionInterval::startWithTarget(target);
    from_ = NSSend(asTimer(target_), &CCProgressTimer::percentage);
    // A full timer starts again from empty.
    if (from_ == 100) from_ = 0;
}

void CCProgressTo::update(float t) {
    // From 20 to 80 at t = 0.25 this sends 20 + 60 × 0.25 = 35. A timer found at 100 with an end
    // of 50 rises from 0 to 50 instead of falling.
    NSSend(asTimer(target_), &CCProgressTimer::setPercentage, from_ + (to_ - from_) * t);
}

NSObject* CCProgressTo::copyWithZone(void*) const {
    // from_ is left out, so a copy reads its own start value when it is started.
    return NSMakeSameClass(this, [&](CCProgressTo* a) { return a->initWithDuration(duration_, to_); });
}

NS_IMPLEMENT_CLASS(CCProgressFromTo, CCActionInterval)

CCProgressFromTo* CCProgressFromTo::actionWithDuration(float duration, float fromPercentage, float toPercentage) {
    return NSMakeAutoreleased<CCProgressFromTo>(
        [&](CCProgressFromTo* a) { return a->initWithDuration(duration, fromPercentage, toPercentage); });
}

bool CCProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    from_ = fromPercentage;
    to_ = toPercentage;
    return true;
}

void CCProgressFromTo::update(float t) {
    NSSend(asTimer(target_), &CCProgressTimer::setPercentage, from_ + (to_ - from_) * t);
}

CCProgressFromTo* CCProgressFromTo::reverse() {
    return NSAutorelease(NSMakeSameClass(this, [&](CCProgressFromTo* a) { return a->initWithDuration(duration_, to_, from_); }));
}

NSObject* CCProgressFromTo::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCProgressFromTo* a) { return a->initWithDuration(duration_, from_, to_); });
}
