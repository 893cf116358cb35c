/*
 * Gives a badge loaded from a layout file its red left, right and centre images.
 */
#include "OFRedBadgeView.h"

NS_IMPLEMENT_CLASS(OFRedBadgeView, OFBadgeView)

bool OFRedBadgeView::initWithCoder(NSCoder* coder) {
    if (!OFBadgeView::initWithCoder(coder)) return false;
    _commonInit("OFBadgeLeftRed.png", "OFBadgeRightRed.png", "OFBadgeCenterRed.png");
    return true;
}
