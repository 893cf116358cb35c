#pragma once
// The device's screen: portrait bounds in points and the scale of the chosen
// device profile.
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class CADisplayLink;

class UIScreen : public NSObject {
    NS_CLASS(UIScreen, NSObject)

    static UIScreen* mainScreen();

    CGRect bounds() const;
    // The status bar is hidden in a game: the whole screen.
    CGRect applicationFrame() const { return bounds(); }
    float scale() const;

    CADisplayLink* displayLinkWithTarget(NSObject* target, SEL selector);

private:
    NSObject* displayLinkWithTargetSelectorName(NSObject* target, std::string selectorName);
};
