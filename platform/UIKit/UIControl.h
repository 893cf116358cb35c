#pragma once
// A view that turns touches into control events and sends each event's
// actions to their targets.
//
// Targets are not retained (the platform's rule: a screen owns its controls
// and removes itself as their target before it goes). An action selector
// takes no argument, the sender, or the sender and the event. A nil target
// means the responder chain: the first responder, else this control, and the
// next responders up from it, the first that answers the action.
//
// Tracking: a touch that begins in an enabled control highlights it and sends
// touch down; while it moves, it counts as inside as long as it stays within
// kTrackingSlop points of the bounds, so a finger that slides a little off a
// small button still presses it. Crossing that line sends drag exit or drag
// enter (and the highlight follows); the lift sends touch-up inside or
// outside by the same line. A disabled control takes no touches: hit testing
// passes over it to the view beneath.
#include <string>
#include <vector>

#include "UIKit/UIView.h"

class UITouch;

enum UIControlEvents : unsigned {
    UIControlEventTouchDown = 1u << 0,
    UIControlEventTouchDownRepeat = 1u << 1,
    UIControlEventTouchDragInside = 1u << 2,
    UIControlEventTouchDragOutside = 1u << 3,
    UIControlEventTouchDragEnter = 1u << 4,
    UIControlEventTouchDragExit = 1u << 5,
    UIControlEventTouchUpInside = 1u << 6,
    UIControlEventTouchUpOutside = 1u << 7,
    UIControlEventTouchCancel = 1u << 8,
    UIControlEventValueChanged = 1u << 12,
    UIControlEventEditingDidBegin = 1u << 16,
    UIControlEventEditingChanged = 1u << 17,
    UIControlEventEditingDidEnd = 1u << 18,
    UIControlEventEditingDidEndOnExit = 1u << 19,
    UIControlEventAllTouchEvents = 0x00000FFFu,
    UIControlEventAllEditingEvents = 0x000F0000u,
    UIControlEventAllEvents = 0xFFFFFFFFu,
};

enum UIControlState : unsigned {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1u << 0,
    UIControlStateDisabled = 1u << 1,
    UIControlStateSelected = 1u << 2,
};

enum UIControlContentHorizontalAlignment {
    UIControlContentHorizontalAlignmentCenter = 0,
    UIControlContentHorizontalAlignmentLeft = 1,
    UIControlContentHorizontalAlignmentRight = 2,
    UIControlContentHorizontalAlignmentFill = 3,
};

enum UIControlContentVerticalAlignment {
    UIControlContentVerticalAlignmentCenter = 0,
    UIControlContentVerticalAlignmentTop = 1,
    UIControlContentVerticalAlignmentBottom = 2,
    UIControlContentVerticalAlignmentFill = 3,
};

class UIControl : public UIView {
    NS_CLASS(UIControl, UIView)

    // How far outside the bounds a tracked touch still counts as inside.
    static constexpr float kTrackingSlop = 70;

    // Also enabled, selected, contentHorizontalAlignment, contentVerticalAlignment.
    bool initWithCoder(NSCoder* coder) override;

    // The same pair added twice is kept once, with the events merged.
    void addTarget(NSObject* target, SEL action, unsigned events);
    // nullptr target or action: every target or action, for the given events.
    void removeTarget(NSObject* target, SEL action, unsigned events);
    // The event a layout file names ("touchUpInside", "valueChanged", ...); 0 when none.
    static unsigned controlEventNamed(const std::string& name);
    // The events some action is registered for.
    unsigned allControlEvents() const;
    // The actions registered for the target and the events, in order added.
    std::vector<SEL> actionsForTarget(const NSObject* target, unsigned events) const;

    // Sends the actions of every pair registered for any of the events.
    void sendActionsForControlEvents(unsigned events);
    virtual void sendAction(SEL action, NSObject* target, UIEvent* event);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    // Normal, or the union of highlighted, disabled and selected.
    unsigned state() const;

    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a);
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment a);

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    // Whether a point (own coordinates) is within the tracking slop of the bounds.
    bool pointWithinSlop(CGPoint p) const;

    // Subclasses follow a touch here; answering false from begin or continue
    // stops tracking that touch (no more drag or up events).
    virtual bool beginTrackingWithTouch(UITouch* touch, UIEvent* event);
    virtual bool continueTrackingWithTouch(UITouch* touch, UIEvent* event);
    virtual void endTrackingWithTouch(UITouch* touch, UIEvent* event);
    virtual void cancelTrackingWithEvent(UIEvent* event);

    UIView* hitTest(CGPoint p, UIEvent* event) override;
    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesMoved(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;

protected:
    // Called after enabled, highlighted or selected changed.
    virtual void stateDidChange() { setNeedsDisplay(); }

private:
    struct TargetAction {
        NSObject* target;
        SEL action;
        unsigned events;
    };
    std::vector<TargetAction> actions_;
    UIControlContentHorizontalAlignment hAlign_ = UIControlContentHorizontalAlignmentCenter;
    UIControlContentVerticalAlignment vAlign_ = UIControlContentVerticalAlignmentCenter;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};
