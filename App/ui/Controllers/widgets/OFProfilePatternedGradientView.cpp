/*
 * Gives a view loaded from a layout file the profile pattern and sets no gradient, so the base's
 * drawRect paints the pattern alone.
 */
#include "OFProfilePatternedGradientView.h"

NS_IMPLEMENT_CLASS(OFProfilePatternedGradientView, OFPatternedGradientView)

bool OFProfilePatternedGradientView::initWithCoder(NSCoder* coder) {
    if (!OFPatternedGradientView::initWithCoder(coder)) return false;
    setOpaque(true);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setPatternImageNamed("OFProfileBackgroundPattern.png");
    return true;
}
