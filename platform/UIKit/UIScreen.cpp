/*
 * Answers the screen's size and scale from the device profile, read on each call, and passes
 * display link requests on to CADisplayLink.
 */
#include "UIKit/UIScreen.h"

#include "QuartzCore/CADisplayLink.h"
#include "UIKit/UIDevice.h"

NS_IMPLEMENT_CLASS(UIScreen, NSObject,
    cls.method("scale", &UIScreen::scale);
    cls.method("displayLinkWithTarget:selector:", &UIScreen::displayLinkWithTargetSelectorName);
)

UIScreen* UIScreen::mainScreen() {
    // Made on first use and not deleted here, so callers may keep the pointer.
    static UIScreen* screen = new UIScreen();
    return screen;
}

CGRect UIScreen::bounds() const {
    const UIDeviceProfile& p = UIDevice::profile();
    return CGRectMake(0, 0, p.screenWidth, p.screenHeight);
}

float UIScreen::scale() const { return UIDevice::profile().scale; }

CADisplayLink* UIScreen::displayLinkWithTarget(NSObject* target, SEL selector) {
    return CADisplayLink::displayLinkWithTarget(target, selector);
}

// The form callable by name: the selector arrives as text and is looked up first.
NSObject* UIScreen::displayLinkWithTargetSelectorName(NSObject* target, std::string selectorName) {
    return displayLinkWithTarget(target, sel(selectorName));
}
