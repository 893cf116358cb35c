#include "CCActionInterval.h"

#include <algorithm>
#include <cfloat>

#include "Foundation/NSException.h"

NS_IMPLEMENT_CLASS(CCActionInterval, CCFiniteTimeAction)

CCActionInterval* CCActionInterval::actionWithDuration(float duration) {
    return NSMakeAutoreleased<CCActionInterval>([&](CCActionInterval* a) { return a->initWithDuration(duration); });
}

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

void CCActionInterval::startWithTarget(NSObject* target) {
    CCFiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void CCActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    update(std::min(1.0f, elapsed_ / duration_));
}

bool CCActionInterval::isDone() const { return elapsed_ >= duration_; }

CCActionInterval* CCActionInterval::reverse() {
    NSAssert(false, "CCIntervalAction: reverse not implemented.");
    return nullptr;
}

NSObject* CCActionInterval::copyWithZone(void*) const {
    auto* copy = dynamic_cast<CCActionInterval*>(getClass()->alloc());
    NSAssert(copy != nullptr, "%s cannot be copied with initWithDuration", className());
    if (!copy->initWithDuration(duration_)) {
        copy->release();
        return nullptr;
    }
    return copy;
}

void CCActionInterval::setAmplitudeRate(float) {
    NSException::raise("IntervalAction (Amplitude)", "Abstract class needs implementation");
}

float CCActionInterval::getAmplitudeRate() {
    NSException::raise("IntervalAction (Amplitude)", "Abstract class needs implementation");
}
