#pragma once
// Adopted by screens that bring their own bottom view: while such a screen
// shows, the tab bar slides down and out of the way, and a framed stack
// puts the view along its bottom edge.
class UIView;

class OFCustomBottomView {
public:
    virtual ~OFCustomBottomView() = default;
    virtual UIView* getBottomView() { return nullptr; }
};
