/*
 * Decodes the view from a layout file and makes it an opaque, resizing background with a fixed
 * pattern image; it fails if the base fails.
 */
#include "OFButtonPanelPatternedGradientView.h"

NS_IMPLEMENT_CLASS(OFButtonPanelPatternedGradientView, OFPatternedGradientView)

bool OFButtonPanelPatternedGradientView::initWithCoder(NSCoder* coder) {
    if (!OFPatternedGradientView::initWithCoder(coder)) return false;
    setOpaque(true);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setPatternImageNamed("OFButtonPanelBackgroundPattern.png");
    return true;
}
