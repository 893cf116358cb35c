/*
 * Picks out of an event's touches those whose view is the one asked for; an event without touches
 * gives an empty set, not nullptr.
 */
#include "UIKit/UIEvent.h"

#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(UIEvent, NSObject,
    cls.method("allTouches", &UIEvent::allTouches);
    cls.method("timestamp", &UIEvent::timestamp);
)

UITouchSet* UIEvent::touchesForView(const UIView* view) const {
    UITouchSet* s = UITouchSet::set();
    if (all_)
        for (UITouch* t : *all_)
            if (t->view() == view) s->addObject(t);
    return s;
}
