#include "QuartzCore/CATransition.h"

NS_IMPLEMENT_CLASS(CATransition, CAAnimation)

const char* const kCATransition = "transition";
const char* const kCATransitionFade = "fade";
const char* const kCATransitionMoveIn = "moveIn";
const char* const kCATransitionPush = "push";
const char* const kCATransitionReveal = "reveal";
const char* const kCATransitionFromLeft = "fromLeft";
const char* const kCATransitionFromRight = "fromRight";
const char* const kCATransitionFromTop = "fromTop";
const char* const kCATransitionFromBottom = "fromBottom";

CATransition* CATransition::animation() { return NSCreate<CATransition>(); }

CAAnimation* CATransition::makeCopy() const {
    auto* copy = new CATransition();
    copySettingsTo(copy);
    copy->type_ = type_;
    copy->subtype_ = subtype_;
    copy->shownBefore_ = shownBefore_;
    return copy;
}

void CATransition::apply(CALayerState& state, double local) const {
    double f = 0;
    if (!fractionAt(local, &f)) return;
    // Only while it runs: a transition held past its end shows the end state.
    if (local >= activeDuration()) return;
    state.inTransition = true;
    state.transitionType = type_;
    state.transitionSubtype = subtype_;
    state.transitionProgress = f;
    state.shownBefore = shownBefore_;
}
