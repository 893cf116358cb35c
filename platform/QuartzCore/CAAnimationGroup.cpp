/*
 * Plays a list of privately copied animations on one timeline, turning the group's local time into
 * each member's own and applying them in list order to the same layer state.
 */
#include "QuartzCore/CAAnimationGroup.h"

#include <algorithm>

NS_IMPLEMENT_CLASS(CAAnimationGroup, CAAnimation)

CAAnimationGroup* CAAnimationGroup::animation() { return NSCreate<CAAnimationGroup>(); }

std::vector<CAAnimation*> CAAnimationGroup::animations() const {
    std::vector<CAAnimation*> all;
    for (const auto& a : animations_) all.push_back(a.get());
    return all;
}

void CAAnimationGroup::setAnimations(const std::vector<CAAnimation*>& animations) {
    animations_.clear();
    // Null entries are skipped, so the stored list can be shorter than the given one.
    for (CAAnimation* a : animations)
        if (a) animations_.push_back(Ref<CAAnimation>::adopt(static_cast<CAAnimation*>(a->copy())));
}

CAAnimation* CAAnimationGroup::makeCopy() const {
    auto* copy = new CAAnimationGroup();
    copySettingsTo(copy);
    for (const auto& a : animations_)
        copy->animations_.push_back(Ref<CAAnimation>::adopt(static_cast<CAAnimation*>(a->copy())));
    return copy;
}

void CAAnimationGroup::apply(CALayerState& state, double local) const {
    double f = 0;
    // The group's own pacing is not applied to its members' times; it only
    // decides whether the group shows anything now.
    if (!fractionAt(local, &f)) return;
    // Time stops at the group's end: with an active duration of 2 and a member beginning at 0.5, a
    // local time of 3 becomes 2 and the member gets 1.5.
    const double t = std::clamp(local, 0.0, activeDuration());
    for (const auto& a : animations_) a->apply(state, t - a->beginTime());
}
