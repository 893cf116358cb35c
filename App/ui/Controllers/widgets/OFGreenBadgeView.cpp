/*
 * Loads a badge from a layout file and, once the base has decoded, applies the green images.
 */
#include "OFGreenBadgeView.h"

NS_IMPLEMENT_CLASS(OFGreenBadgeView, OFBadgeView)

bool OFGreenBadgeView::initWithCoder(NSCoder* coder) {
    if (!OFBadgeView::initWithCoder(coder)) return false;
    _commonInit("OFBadgeLeftGreen.png", "OFBadgeRightGreen.png", "OFBadgeCenterGreen.png");
    return true;
}
