/*
 * Tallies the stops of a block's animations and calls the delegate's selectors, will-start at the
 * first start and did-stop at the last stop.
 */
#include "UIKit/UIViewAnimationBlock.h"

#include "QuartzCore/CAAnimationClock.h"

NS_IMPLEMENT_CLASS(UIViewAnimationBlock, NSObject)

void UIViewAnimationBlock::setAnimationCount(int count) {
    count_ = count;
    if (count > 0) return;
    // With no animation to hold this object, the closure's reference keeps it alive until the step
    // runs.
    Ref<UIViewAnimationBlock> keep(this);
    CAAnimationClock::shared().performOnNextStep([keep] {
        keep->reportStart();
        keep->reportStop();
    });
}

void UIViewAnimationBlock::reportStart() {
    if (started_) return;
    started_ = true;
    if (delegate && willStartSelector && delegate->respondsToSelector(willStartSelector))
        delegate->performSelector(willStartSelector, NSArg(name), NSArg(context.get()));
}

void UIViewAnimationBlock::reportStop() {
    Ref<UIViewAnimationBlock> keep(this);
    // Three arguments: one more than performSelector takes, so through the method itself.
    const NSMethod* method = delegate && didStopSelector ? delegate->getClass()->lookup(didStopSelector) : nullptr;
    if (method) {
        Ref<NSObject> target = delegate;
        const NSArg args[3] = {NSArg(name), NSArg(finished_), NSArg(context.get())};
        method->imp(target.get(), args);
    }
    // Letting go here breaks a retain cycle if either object holds this one.
    delegate = nullptr;
    context = nullptr;
}

void UIViewAnimationBlock::animationDidStart(CAAnimation*) { reportStart(); }

void UIViewAnimationBlock::animationDidStop(CAAnimation*, bool finished) {
    // One unfinished animation decides the result: with a count of 3, stops of true, false, true
    // report false.
    if (!finished) finished_ = false;
    if (++stopped_ == count_) {
        // Does nothing if a start was reported; otherwise will-start still precedes did-stop.
        reportStart();
        reportStop();
    }
}
