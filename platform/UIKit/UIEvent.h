#pragma once
// A touch event: every touch on the screen at that moment, changed or not.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

class UIView;

enum UIEventType { UIEventTypeTouches = 0, UIEventTypeMotion = 1 };

class UIEvent : public NSObject {
    NS_CLASS(UIEvent, NSObject)

    UIEventType type() const { return UIEventTypeTouches; }
    double timestamp() const { return timestamp_; }
    UITouchSet* allTouches() const { return all_; }
    // The event's touches that began in the view (autoreleased set).
    UITouchSet* touchesForView(const UIView* view) const;

    void setTimestamp(double t) { timestamp_ = t; }
    void setAllTouches(UITouchSet* touches) { all_ = touches; }

private:
    double timestamp_ = 0;
    Ref<UITouchSet> all_;
};
