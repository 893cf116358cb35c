#pragma once
// The delegate of an animation block that runs a function when the block
// stops: how the view layer's own transitions (navigation slides, modal
// screens, sheets, popovers) learn that their motion is over.
#include <functional>
#include <string>

#include "Foundation/NSObject.h"

class UIAnimationCompletion : public NSObject {
    NS_CLASS(UIAnimationCompletion, NSObject)

    // Makes the delegate and sets it with its did-stop selector on the
    // animation block now open.
    static void attach(std::function<void(bool finished)> done);

    void animationDidStop(std::string name, bool finished, NSObject* context);

private:
    std::function<void(bool)> done_;
};
