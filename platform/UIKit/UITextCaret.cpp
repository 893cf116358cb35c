/*
 * Blinks by flipping a flag on a repeating timer and asking the view to redraw.
 */
#include "UIKit/UITextCaret.h"

#include "UIKit/UIView.h"

UITextCaret::~UITextCaret() {
    if (timer_) timer_->invalidate();
}

void UITextCaret::start() {
    // Ends any earlier timer, so two never flip the flag together.
    stop();
    on_ = true;
    view_->setNeedsDisplay();
    timer_ = NSTimer::scheduledTimerWithTimeInterval(kBlinkInterval, true, [this](NSTimer*) {
        on_ = !on_;
        view_->setNeedsDisplay();
    });
}

void UITextCaret::stop() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    if (on_) view_->setNeedsDisplay();
    on_ = false;
}
