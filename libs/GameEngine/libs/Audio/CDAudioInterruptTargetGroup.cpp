/*
 * Keeps one mute value and one enabled value and pushes each change to its members. Members are
 * stored as plain objects and cast back to the protocol on each change.
 */
#include "CDAudioInterruptTargetGroup.h"

#include <algorithm>

NS_IMPLEMENT_CLASS(CDAudioInterruptTargetGroup, NSObject)

bool CDAudioInterruptTargetGroup::init() {
    if (!super::init()) return false;
    mute_ = false;
    enabled_ = true;
    children_.reserve(32);
    return true;
}

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(NSObject* target) {
    auto* member = dynamic_cast<CDAudioInterruptProtocol*>(target);
    // Only adopters get past this test, so the casts in setMute and setEnabled can use their
    // result unchecked.
    if (!member) return;
    member->setMute(mute_);
    member->setEnabled(enabled_);
    children_.emplace_back(target);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(NSObject* target) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [target](const Ref<NSObject>& c) { return c.get() == target; });
    if (it != children_.end()) children_.erase(it);
}

void CDAudioInterruptTargetGroup::setMute(bool mute) {
    // An unchanged value is not sent on, so a member switched individually keeps its own setting
    // until the group's value changes.
    if (mute == mute_) return;
    mute_ = mute;
    for (auto& child : children_) dynamic_cast<CDAudioInterruptProtocol*>(child.get())->setMute(mute);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    for (auto& child : children_) dynamic_cast<CDAudioInterruptProtocol*>(child.get())->setEnabled(enabled);
}
