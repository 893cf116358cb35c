/*
 * Sets up the view when a layout file loads it; if the base decoding fails, none of the settings
 * here are applied.
 */
#include "OFUnframedIntroPatternedGradientView.h"

#include "UIKit/UIColor.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFUnframedIntroPatternedGradientView, OFPatternedGradientView)

bool OFUnframedIntroPatternedGradientView::initWithCoder(NSCoder* coder) {
    if (!OFPatternedGradientView::initWithCoder(coder)) return false;
    setOpaque(true);
    if (VuzoVedev::isLargeScreen()) setBackgroundColor(UIColor::clearColor());
    CGGradientRef gradient = createLightGradient();
    setGradient(gradient);
    // Gives up the reference received from the create call above.
    CGGradientRelease(gradient);
    setGradientAngle(1.2740904f);
    setPatternImageNamed("OFIntroPattern.png");
    return true;
}
