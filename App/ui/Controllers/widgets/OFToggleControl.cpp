/*
 * Keeps one flag for the selected side and draws the picture that belongs to it. Both initialisers
 * give the view the same starting state. After that the flag changes through the setter or a
 * single tap, and both store the new state before notifying targets, so a target that asks
 * isLeftSelected gets the new answer. Drawing only reads the flag, so a change has to ask for a
 * redraw.
 */
#include "OFToggleControl.h"

#include "UIKit/UIColor.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

NS_IMPLEMENT_CLASS(OFToggleControl, UIControl,
    cls.method("setLeftSelected:", &OFToggleControl::setLeftSelected);
    cls.method("isLeftSelected", &OFToggleControl::isLeftSelected);
)

bool OFToggleControl::initWithFrame(CGRect frame) {
    if (!UIControl::initWithFrame(frame)) return false;
    applyDefaults();
    return true;
}

bool OFToggleControl::initWithCoder(NSCoder* coder) {
    if (!UIControl::initWithCoder(coder)) return false;
    applyDefaults();
    return true;
}

void OFToggleControl::applyDefaults() {
    // Only the pictures show: whatever lies beneath shows through around them.
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    // Written directly, not through the setter, so initialising sends no value-changed.
    mIsLeftSelected = true;
}

void OFToggleControl::setLeftSelected(bool leftSelected) {
    mIsLeftSelected = leftSelected;
    sendActionsForControlEvents(UIControlEventValueChanged);
    setNeedsDisplay();
}

void OFToggleControl::setImageForLeftSelected(UIImage* image) {
    mImageLeftSelected = image;
    setNeedsDisplay();
}

void OFToggleControl::setImageForRightSelected(UIImage* image) {
    mImageRightSelected = image;
    setNeedsDisplay();
}

void OFToggleControl::touchesEnded(UITouchSet* touches, UIEvent* event) {
    Ref<OFToggleControl> keep = this;  // a target may remove the toggle
    UIControl::touchesEnded(touches, event);
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    // A second tap of a double tap is no second flip.
    if (touch && touch->tapCount() == 1) {
        mIsLeftSelected = !mIsLeftSelected;
        sendActionsForControlEvents(UIControlEventValueChanged);
    }
    setNeedsDisplay();
}

void OFToggleControl::drawRect(CGRect rect) {
    (void)rect;
    // A side whose picture was never set gives null here and draws nothing.
    UIImage* image = mIsLeftSelected ? mImageLeftSelected.get() : mImageRightSelected.get();
    if (image) image->drawAtPoint(CGPointMake(0, 0));
}
