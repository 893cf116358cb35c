/*
 * Covers an area with a view turned by 0, 90, -90 or 180 degrees to suit the status bar's
 * orientation.
 */
#include "UIKit/UIHeldOrientation.h"

#include <cmath>

#include "UIKit/UIApplication.h"
#include "UIKit/UIView.h"

void UITurnViewAsHeld(UIView* view, CGRect area) {
    if (!view) return;
    float angle = 0;
    bool sideways = false;
    switch (UIApplication::sharedApplication()->statusBarOrientation()) {
    case UIInterfaceOrientationLandscapeRight: angle = static_cast<float>(M_PI_2), sideways = true; break;
    case UIInterfaceOrientationLandscapeLeft: angle = static_cast<float>(-M_PI_2), sideways = true; break;
    case UIInterfaceOrientationPortraitUpsideDown: angle = static_cast<float>(M_PI); break;
    default: break;
    }
    // Any earlier turn is cleared first, so that the frame is set on an unrotated view. Sideways,
    // the bounds then swap sides: an area of 320 x 480 gives bounds of 480 x 320, which the
    // quarter turn lays back over 320 x 480.
    view->setTransform(CGAffineTransformIdentity);
    view->setFrame(area);
    if (sideways) view->setBounds(CGRectMake(0, 0, area.size.height, area.size.width));
    CGAffineTransform turn = CGAffineTransformMakeRotation(angle);
    // Exact quarter turns: no float dust in the placement.
    turn.a = std::round(turn.a), turn.b = std::round(turn.b), turn.c = std::round(turn.c), turn.d = std::round(turn.d);
    view->setTransform(turn);
}
