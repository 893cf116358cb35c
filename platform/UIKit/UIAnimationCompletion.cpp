#include "UIKit/UIAnimationCompletion.h"

#include "UIKit/UIView.h"

NS_IMPLEMENT_CLASS(UIAnimationCompletion, NSObject,
    cls.method("animationDidStop:finished:context:", &UIAnimationCompletion::animationDidStop);
)

void UIAnimationCompletion::attach(std::function<void(bool)> done) {
    UIAnimationCompletion* c = NSCreate<UIAnimationCompletion>();
    c->done_ = std::move(done);
    UIView::setAnimationDelegate(c);
    UIView::setAnimationDidStopSelector(sel("animationDidStop:finished:context:"));
}

void UIAnimationCompletion::animationDidStop(std::string, bool finished, NSObject*) {
    // Run once: the function may start a new block that reuses nothing of this one.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(finished);
}
