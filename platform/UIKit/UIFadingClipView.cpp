/*
 * Turns on clipping to the bounds once the base view has initialised, and passes a base failure
 * on.
 */
#include "UIKit/UIFadingClipView.h"

NS_IMPLEMENT_CLASS(UIFadingClipView, UIView)

bool UIFadingClipView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setClipsToBounds(true);
    return true;
}
