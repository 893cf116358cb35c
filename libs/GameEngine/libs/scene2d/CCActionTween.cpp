/*
 * Interpolates a number over time and hands it to a setter found by name on the target. Init turns
 * the key into a selector, startWithTarget() works out the difference between the two values, and
 * update() needs both to compute and send the current value.
 */
#include "CCActionTween.h"

#include <cctype>

#include "Foundation/NSException.h"
#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(CCActionTween, CCActionInterval)

CCActionTween* CCActionTween::actionWithDuration(float duration, const std::string& key, float from, float to) {
    return NSMakeAutoreleased<CCActionTween>(
        [&](CCActionTween* a) { return a->initWithDuration(duration, key, from, to); });
}

bool CCActionTween::initWithDuration(float duration, const std::string& key, float from, float to) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    key_ = key;
    to_ = to;
    from_ = from;
    setter_ = setterForKey(key_);
    return true;
}

SEL CCActionTween::setterForKey(const std::string& key) {
    std::string name = "set" + key + ":";
    // Only the first letter changes, so "scaleX" becomes "setScaleX:". The unsigned char cast
    // matters because toupper() is undefined for negative values.
    if (!key.empty()) name[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return sel(name);
}

void CCActionTween::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    delta_ = to_ - from_;
}

void CCActionTween::update(float t) {
    if (!target_) return;
    // Checked at run time, since the key is plain text that no compiler can match against the
    // target's class.
    if (!target_->respondsToSelector(setter_)) {
        NSException::raise("NSUnknownKeyException",
                           NSFormat("[<%s %p> setValue:forUndefinedKey:]: this class is not key value coding-compliant "
                                    "for the key %s.",
                                    target_->className(), static_cast<const void*>(target_), key_));
    }
    // Counting back from the end makes t = 1 give exactly to_. From 10 to 30 at t = 0.25 it is 30
    // - 20 × 0.75 = 15.
    const float value = to_ - delta_ * (1 - t);
    target_->performSelector(setter_, NSArg(static_cast<double>(value)));
}

CCActionTween* CCActionTween::reverse() {
    return NSAutorelease(
        NSMakeSameClass(this, [&](CCActionTween* a) { return a->initWithDuration(duration_, key_, to_, from_); }));
}

NSObject* CCActionTween::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCActionTween* a) { return a->initWithDuration(duration_, key_, from_, to_); });
}
