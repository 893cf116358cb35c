#include "CCActionProgressTimer.h"

#include "CCProgressTimer.h"
#include "Foundation/NSException.h"

namespace {

template <class T, class Init>
T* makeSameClass(const T* receiver, Init&& init) {
    auto* obj = dynamic_cast<T*>(receiver->getClass()->alloc());
    NSAssert(obj != nullptr, "%s cannot be built from its class", receiver->className());
    bool ok;
    try {
        ok = init(obj);
    } catch (...) {
        obj->release();
        throw;
    }
    if (!ok) {
        obj->release();
        return nullptr;
    }
    return obj;
}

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
    CCActionInterval::startWithTarget(target);
    from_ = NSSend(asTimer(target_), &CCProgressTimer::percentage);
    // A full timer starts again from empty.
    if (from_ == 100) from_ = 0;
}

void CCProgressTo::update(float t) {
    NSSend(asTimer(target_), &CCProgressTimer::setPercentage, from_ + (to_ - from_) * t);
}

NSObject* CCProgressTo::copyWithZone(void*) const {
    return makeSameClass(this, [&](CCProgressTo* a) { return a->initWithDuration(duration_, to_); });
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
    return NSAutorelease(makeSameClass(this, [&](CCProgressFromTo* a) { return a->initWithDuration(duration_, to_, from_); }));
}

NSObject* CCProgressFromTo::copyWithZone(void*) const {
    return makeSameClass(this, [&](CCProgressFromTo* a) { return a->initWithDuration(duration_, from_, to_); });
}
