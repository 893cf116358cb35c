/*
 * Prepares a background loaded from a layout file with the light gradient, the slant used by
 * introView and the intro pattern; the base class does the drawing.
 */
#include "OFIntroPatternedGradientView.h"

#include "UIKit/UIColor.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFIntroPatternedGradientView, OFPatternedGradientView)

bool OFIntroPatternedGradientView::initWithCoder(NSCoder* coder) {
    if (!OFPatternedGradientView::initWithCoder(coder)) return false;
    setOpaque(true);
    if (VuzoVedev::isLargeScreen()) setBackgroundColor(UIColor::clearColor());
    CGGradientRef gradient = createLightGradient();
    setGradient(gradient);
    // setGradient took its own reference, so the one from createLightGradient is given back.
    CGGradientRelease(gradient);
    setGradientAngle(1.2740904f);
    setPatternImageNamed("OFIntroPattern.png");
    return true;
}
