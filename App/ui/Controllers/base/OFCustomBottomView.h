#pragma once
// Adopted by screens that bring their own bottom view: while such a screen
// shows, the tab bar slides down and out of the way.
class OFCustomBottomView {
public:
    virtual ~OFCustomBottomView() = default;
};
