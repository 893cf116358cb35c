#pragma once
// A screen that knows how much of it the large screen's keyboard covers
// (points); its framed stack keeps that much clear while the keyboard shows.
class OFKeyboardAdjustment {
public:
    virtual ~OFKeyboardAdjustment() = default;
    virtual float _keyboardAdjustment() = 0;
};
