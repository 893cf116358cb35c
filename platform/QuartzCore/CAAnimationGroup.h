#pragma once
// Animations run together: each member begins its own begin time after the
// group begins and is cut off where the group ends. Only the group's delegate
// hears of starts and stops; the members' own removal settings do not apply.
#include <vector>

#include "Foundation/Ref.h"
#include "QuartzCore/CAAnimation.h"

class CAAnimationGroup : public CAAnimation {
    NS_CLASS(CAAnimationGroup, CAAnimation)

    // Autoreleased.
    static CAAnimationGroup* animation();

    std::vector<CAAnimation*> animations() const;
    // Copies of the given animations.
    void setAnimations(const std::vector<CAAnimation*>& animations);

    void apply(CALayerState& state, double local) const override;

protected:
    CAAnimation* makeCopy() const override;

private:
    std::vector<Ref<CAAnimation>> animations_;
};
