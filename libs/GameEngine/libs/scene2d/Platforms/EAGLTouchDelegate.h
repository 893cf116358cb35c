#pragma once
// Receives the GL view's touches (the director makes the touch dispatcher it).
class UITouchSet;
class UIEvent;

class EAGLTouchDelegate {
public:
    virtual ~EAGLTouchDelegate() = default;
    virtual void touchesBegan(UITouchSet* touches, UIEvent* event) = 0;
    virtual void touchesMoved(UITouchSet* touches, UIEvent* event) = 0;
    virtual void touchesEnded(UITouchSet* touches, UIEvent* event) = 0;
    virtual void touchesCancelled(UITouchSet* touches, UIEvent* event) = 0;
};
