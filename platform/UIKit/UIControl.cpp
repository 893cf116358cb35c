/*
 * Keeps a list of target, action and event-mask entries and turns touches into calls on them. Each
 * touch handler updates the tracking and highlight flags, calls the matching tracking hook, then
 * sends the actions whose mask holds the resulting event. Handlers walk a copy of the list and
 * hold a reference to the control, because an action may change the list or release the control.
 * Enabled, highlighted and selected feed `state`, and a real change in one of them calls
 * `stateDidChange`.
 */
#include "UIKit/UIControl.h"

#include <algorithm>

#include "Foundation/Ref.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

NS_IMPLEMENT_CLASS(UIControl, UIView)

void UIControl::addTarget(NSObject* target, SEL action, unsigned events) {
    if (!action || !events) return;
    for (TargetAction& ta : actions_) {
        if (ta.target == target && ta.action == action) {
            // One entry per pair keeps an action from being sent twice for one event. Adding touch
            // down (1) and later touch up inside (64) leaves a mask of 65.
            ta.events |= events;
            return;
        }
    }
    actions_.push_back({target, action, events});
}

void UIControl::removeTarget(NSObject* target, SEL action, unsigned events) {
    for (TargetAction& ta : actions_) {
        // Only the given bits are cleared, so a mask of 65 less 64 keeps 1. Entries left with no
        // events are erased after the loop, so the vector isn't changed while being walked.
        if ((!target || ta.target == target) && (!action || ta.action == action)) ta.events &= ~events;
    }
    std::erase_if(actions_, [](const TargetAction& ta) { return ta.events == 0; });
}

unsigned UIControl::allControlEvents() const {
    unsigned all = 0;
    for (const TargetAction& ta : actions_) all |= ta.events;
    return all;
}

std::vector<SEL> UIControl::actionsForTarget(const NSObject* target, unsigned events) const {
    std::vector<SEL> out;
    // The target must match exactly. Here nullptr finds the entries added with a null target,
    // unlike in `removeTarget`, where it matches every target.
    for (const TargetAction& ta : actions_)
        if (ta.target == target && (ta.events & events)) out.push_back(ta.action);
    return out;
}

void UIControl::sendActionsForControlEvents(unsigned events) {
    // A copy: an action may add or remove targets, or release the control.
    Ref<UIControl> keep(this);
    // The copy also means that a pair removed by an earlier action in this round is still sent.
    const std::vector<TargetAction> pairs = actions_;
    for (const TargetAction& ta : pairs) {
        if (ta.events & events) sendAction(ta.action, ta.target, nullptr);
    }
}

void UIControl::sendAction(SEL action, NSObject* target, UIEvent* event) {
    if (!action) return;
    if (!target) {
        // The first responder is asked alone. If it doesn't answer the action, the search restarts
        // at this control and climbs its responder chain, not the first responder's. If nobody
        // answers, the action is dropped.
        UIResponder* r = UIResponder::currentFirstResponder();
        if (!r || !r->respondsToSelector(action)) r = this;
        while (r && !r->respondsToSelector(action)) r = r->nextResponder();
        target = r;
    }
    if (target) target->performSelector(action, NSArg(static_cast<NSObject*>(this)), NSArg(static_cast<NSObject*>(event)));
}

void UIControl::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    // `touchesMoved` calls this on every move, so the early return keeps an unchanged highlight
    // from calling `stateDidChange` each time.
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

void UIControl::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

unsigned UIControl::state() const {
    // Flags combine, so a highlighted and selected control gives 1 | 4 = 5.
    unsigned s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) {
    hAlign_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

void UIControl::setContentVerticalAlignment(UIControlContentVerticalAlignment a) {
    vAlign_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

bool UIControl::pointWithinSlop(CGPoint p) const {
    // Negative insets grow the rectangle on every side. A 100 by 40 control accepts points in an
    // area of 240 by 180.
    return CGRectContainsPoint(CGRectInset(bounds(), -kTrackingSlop, -kTrackingSlop), p);
}

bool UIControl::beginTrackingWithTouch(UITouch*, UIEvent*) { return true; }
bool UIControl::continueTrackingWithTouch(UITouch*, UIEvent*) { return true; }
void UIControl::endTrackingWithTouch(UITouch*, UIEvent*) {}
void UIControl::cancelTrackingWithEvent(UIEvent*) {}

UIView* UIControl::hitTest(CGPoint p, UIEvent* event) {
    // Returning before the base class runs also keeps touches from the control's subviews.
    if (!enabled_) return nullptr;
    return UIView::hitTest(p, event);
}

void UIControl::touchesBegan(UITouchSet* touches, UIEvent* event) {
    UITouch* touch = touches->anyObject();
    if (!touch || !enabled_) return;
    Ref<UIControl> keep(this);
    touchInside_ = true;
    // Answering false here stops the later drag and up events, but the highlight and touch down
    // below still happen.
    tracking_ = beginTrackingWithTouch(touch, event);
    setHighlighted(true);
    unsigned events = UIControlEventTouchDown;
    // A second tap sends both events, so an action registered for touch down alone hears every
    // tap.
    if (touch->tapCount() > 1) events |= UIControlEventTouchDownRepeat;
    for (const TargetAction& ta : std::vector<TargetAction>(actions_))
        if (ta.events & events) sendAction(ta.action, ta.target, event);
}

void UIControl::touchesMoved(UITouchSet* touches, UIEvent* event) {
    UITouch* touch = touches->anyObject();
    if (!touch || !tracking_) return;
    Ref<UIControl> keep(this);
    // The old side of the line is saved before the update, and the two together pick exactly one
    // of the four drag events. On a control 100 points wide, moving from x = 160 to x = 175 sends
    // drag exit, and a further move out there sends drag outside.
    const bool was = touchInside_;
    touchInside_ = pointWithinSlop(touch->locationInView(this));
    setHighlighted(touchInside_);
    unsigned events;
    if (touchInside_)
        events = was ? UIControlEventTouchDragInside : UIControlEventTouchDragEnter;
    else
        events = was ? UIControlEventTouchDragExit : UIControlEventTouchDragOutside;
    // A false answer takes effect from the next move; this move's event is still sent.
    tracking_ = continueTrackingWithTouch(touch, event);
    for (const TargetAction& ta : std::vector<TargetAction>(actions_))
        if (ta.events & events) sendAction(ta.action, ta.target, event);
}

void UIControl::touchesEnded(UITouchSet* touches, UIEvent* event) {
    UITouch* touch = touches->anyObject();
    Ref<UIControl> keep(this);
    // Done before the tracking check so that a touch whose tracking was stopped still loses its
    // highlight.
    setHighlighted(false);
    if (!touch || !tracking_) {
        tracking_ = false;
        return;
    }
    // Worked out again from the lift point, which needn't be where the last move was.
    touchInside_ = pointWithinSlop(touch->locationInView(this));
    // Cleared before the hook and the actions, so they see `isTracking` as false, while
    // `isTouchInside` still tells where the lift fell until the actions are done.
    tracking_ = false;
    endTrackingWithTouch(touch, event);
    const unsigned events = touchInside_ ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside;
    for (const TargetAction& ta : std::vector<TargetAction>(actions_))
        if (ta.events & events) sendAction(ta.action, ta.target, event);
    touchInside_ = false;
}

void UIControl::touchesCancelled(UITouchSet*, UIEvent* event) {
    Ref<UIControl> keep(this);
    setHighlighted(false);
    // Saved before the flags are reset, because only a touch that was being tracked sends touch
    // cancel.
    const bool was = tracking_;
    tracking_ = false;
    touchInside_ = false;
    if (!was) return;
    cancelTrackingWithEvent(event);
    for (const TargetAction& ta : std::vector<TargetAction>(actions_))
        if (ta.events & UIControlEventTouchCancel) sendAction(ta.action, ta.target, event);
}

bool UIControl::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    auto* c = NSCast<UINibCoder>(coder);
    // A coder of another kind still succeeds, and the control keeps its default state and
    // alignments.
    if (!c) return true;
    setEnabled(c->flag("enabled", isEnabled()));
    setSelected(c->flag("selected", isSelected()));
    setContentHorizontalAlignment(static_cast<UIControlContentHorizontalAlignment>(c->enumeration(
        "contentHorizontalAlignment",
        {{"center", UIControlContentHorizontalAlignmentCenter}, {"left", UIControlContentHorizontalAlignmentLeft},
         {"right", UIControlContentHorizontalAlignmentRight}, {"fill", UIControlContentHorizontalAlignmentFill}},
        contentHorizontalAlignment())));
    setContentVerticalAlignment(static_cast<UIControlContentVerticalAlignment>(c->enumeration(
        "contentVerticalAlignment",
        {{"center", UIControlContentVerticalAlignmentCenter}, {"top", UIControlContentVerticalAlignmentTop},
         {"bottom", UIControlContentVerticalAlignmentBottom}, {"fill", UIControlContentVerticalAlignmentFill}},
        contentVerticalAlignment())));
    return true;
}

// The events a layout file's actions name.
unsigned UIControl::controlEventNamed(const std::string& name) {
    static const std::pair<const char*, unsigned> names[] = {
        {"touchDown", UIControlEventTouchDown}, {"touchDownRepeat", UIControlEventTouchDownRepeat},
        {"touchDragInside", UIControlEventTouchDragInside}, {"touchDragOutside", UIControlEventTouchDragOutside},
        {"touchDragEnter", UIControlEventTouchDragEnter}, {"touchDragExit", UIControlEventTouchDragExit},
        {"touchUpInside", UIControlEventTouchUpInside}, {"touchUpOutside", UIControlEventTouchUpOutside},
        {"touchCancel", UIControlEventTouchCancel}, {"valueChanged", UIControlEventValueChanged},
        {"editingDidBegin", UIControlEventEditingDidBegin}, {"editingChanged", UIControlEventEditingChanged},
        {"editingDidEnd", UIControlEventEditingDidEnd}, {"editingDidEndOnExit", UIControlEventEditingDidEndOnExit},
    };
    // Names must match exactly, including case. The 0 for an unknown name makes `addTarget`
    // register nothing.
    for (const auto& [n, e] : names)
        if (name == n) return e;
    return 0;
}
