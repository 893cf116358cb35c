#pragma once
// A transition of a layer's subtree between how it showed when the
// transition was added and how it shows now: "fade" fades it in (or out,
// when the layer was hidden meanwhile); "moveIn" moves it in from the edge
// the subtype names; "push" does the same, and a layer hidden meanwhile is
// pushed out towards the opposite edge; "reveal" moves a layer hidden
// meanwhile out towards the edge the subtype names, still shown until the
// end, after which the hidden state shows. Subtypes: "fromLeft",
// "fromRight", "fromTop", "fromBottom" (in the layer's own coordinates, y
// down); none means from the left. A layer has one transition at a time,
// under the key "transition".
#include <string>

#include "QuartzCore/CAAnimation.h"

extern const char* const kCATransition;
extern const char* const kCATransitionFade;
extern const char* const kCATransitionMoveIn;
extern const char* const kCATransitionPush;
extern const char* const kCATransitionReveal;
extern const char* const kCATransitionFromLeft;
extern const char* const kCATransitionFromRight;
extern const char* const kCATransitionFromTop;
extern const char* const kCATransitionFromBottom;

class CATransition : public CAAnimation {
    NS_CLASS(CATransition, CAAnimation)

    // Autoreleased; a fade.
    static CATransition* animation();

    const std::string& type() const { return type_; }
    void setType(const std::string& type) { type_ = type; }
    const std::string& subtype() const { return subtype_; }
    void setSubtype(const std::string& subtype) { subtype_ = subtype; }

    // Whether the layer showed when the transition was added (the layer sets it).
    bool shownBefore() const { return shownBefore_; }
    void setShownBefore(bool shown) { shownBefore_ = shown; }

    void apply(CALayerState& state, double local) const override;

protected:
    CAAnimation* makeCopy() const override;

private:
    std::string type_ = "fade";
    std::string subtype_;
    bool shownBefore_ = true;
};
