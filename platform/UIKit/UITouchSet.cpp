/*
 * Keeps touches in two members that must agree: a vector that retains them and fixes their order,
 * and a hash index of their addresses that answers membership. Adding and removing ask the index
 * first and go on to the vector if membership really changed. Listing and describing walk the
 * vector.
 */
#include "UIKit/UITouchSet.h"

#include <algorithm>

#include "Foundation/NSStringFormat.h"
#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(UITouchSet, NSObject,
    cls.method("count", &UITouchSet::count);
    cls.method("anyObject", &UITouchSet::anyObject);
)

UITouchSet* UITouchSet::set() { return NSCreate<UITouchSet>(); }

UITouchSet* UITouchSet::setWithObject(UITouch* touch) {
    UITouchSet* s = set();
    s->addObject(touch);
    return s;
}

UITouch* UITouchSet::anyObject() const { return touches_.empty() ? nullptr : touches_.front().get(); }

bool UITouchSet::containsObject(const UITouch* touch) const { return index_.count(touch) != 0; }

std::vector<UITouch*> UITouchSet::allObjects() const {
    std::vector<UITouch*> all;
    all.reserve(touches_.size());
    for (const auto& t : touches_) all.push_back(t.get());
    return all;
}

void UITouchSet::addObject(UITouch* touch) {
    // The insert tells whether the address was new, so adding a touch twice leaves a single entry
    // in both members.
    if (touch && index_.insert(touch).second) touches_.emplace_back(touch);
}

void UITouchSet::removeObject(const UITouch* touch) {
    if (!index_.erase(touch)) return;
    std::erase_if(touches_, [touch](const Ref<UITouch>& t) { return t.get() == touch; });
}

NSObject* UITouchSet::copyWithZone(void*) const {
    // The new set has its own vector and index but shares the touches.
    auto* copy = new UITouchSet();
    copy->touches_ = touches_;
    copy->index_ = index_;
    return copy;
}

NSObject* UITouchSet::mutableCopyWithZone(void* zone) const { return copyWithZone(zone); }

bool UITouchSet::isEqual(const NSObject* other) const {
    auto* o = NSCast<UITouchSet>(other);
    if (!o || o->count() != count()) return false;
    // With equal counts and no duplicates one direction is enough, and order plays no part.
    return std::all_of(touches_.begin(), touches_.end(), [o](const Ref<UITouch>& t) { return o->containsObject(t); });
}

std::string UITouchSet::description() const {
    std::string s = NSFormat("<%s: %p> {(", className(), static_cast<const void*>(this));
    for (size_t i = 0; i < touches_.size(); ++i) s += (i ? ", " : "") + touches_[i]->description();
    return s + ")}";
}
