#pragma once
// An object on the responder chain: a view, its controller when it is a
// controller's view, its superview and so on up to the window, then the
// application. Touches a responder does not handle go to the next one.
//
// One responder at a time is the first responder (the one text input goes
// to); it is not retained, and stops being it when it ends.
#include "Foundation/NSObject.h"

class UIEvent;
class UITouchSet;

class UIResponder : public NSObject {
    NS_CLASS(UIResponder, NSObject)

    ~UIResponder() override;

    // The next responder on the chain, nullptr at its end.
    virtual UIResponder* nextResponder() const { return nullptr; }

    // Sent to every object a layout file made, after all its connections are set.
    virtual void awakeFromNib() {}

    virtual bool canBecomeFirstResponder() const { return false; }
    // Answers whether it is the first responder afterwards: it must be able
    // to become it, and the present one must agree to resign.
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    // Answers whether it let go (true when it was not the first responder).
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The first responder, nullptr when none.
    static UIResponder* currentFirstResponder();

    // Each passes the touches to the next responder.
    virtual void touchesBegan(UITouchSet* touches, UIEvent* event);
    virtual void touchesMoved(UITouchSet* touches, UIEvent* event);
    virtual void touchesEnded(UITouchSet* touches, UIEvent* event);
    virtual void touchesCancelled(UITouchSet* touches, UIEvent* event);
};
