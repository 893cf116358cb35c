#pragma once
// The two kinds of touch delegate. A class declares which optional methods it
// implements by registering their selectors (NS_IMPLEMENT_CLASS with
// cls.method("ccTouchMoved:withEvent:", ...)); the dispatcher only sends what
// a delegate responds to. `ccTouchBegan` of a targeted delegate is always sent.
class UITouch;
class UITouchSet;
class UIEvent;

class CCTargetedTouchDelegate {
public:
    virtual ~CCTargetedTouchDelegate() = default;
    // Answer true to claim the touch: its moves, end or cancel then come here.
    virtual bool ccTouchBegan(UITouch* touch, UIEvent* event) = 0;
    virtual void ccTouchMoved(UITouch*, UIEvent*) {}
    virtual void ccTouchEnded(UITouch*, UIEvent*) {}
    virtual void ccTouchCancelled(UITouch*, UIEvent*) {}
};

class CCStandardTouchDelegate {
public:
    virtual ~CCStandardTouchDelegate() = default;
    virtual void ccTouchesBegan(UITouchSet*, UIEvent*) {}
    virtual void ccTouchesMoved(UITouchSet*, UIEvent*) {}
    virtual void ccTouchesEnded(UITouchSet*, UIEvent*) {}
    virtual void ccTouchesCancelled(UITouchSet*, UIEvent*) {}
};
