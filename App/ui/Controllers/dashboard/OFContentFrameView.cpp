/*
 * Draws a stretchable border image that takes no touches, and gives the insets that keep content
 * clear of it. Creation picks the corner style by screen size; callers may change it afterwards.
 */
#include "OFContentFrameView.h"

#include "OFImageLoader.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFContentFrameView, UIImageView)

bool OFContentFrameView::initWithFrame(CGRect frame) {
    if (!UIImageView::initWithFrame(frame)) return false;
    _commonInit();
    return true;
}

bool OFContentFrameView::initWithCoder(NSCoder* coder) {
    if (!UIImageView::initWithCoder(coder)) return false;
    _commonInit();
    return true;
}

void OFContentFrameView::_commonInit() {
    setOpaque(false);
    setUserInteractionEnabled(false);
    setRoundedCorners(VuzoVedev::isLargeScreen());
}

void OFContentFrameView::setRoundedCorners(bool rounded) {
    roundedCorners_ = rounded;
    setFrameImage(OFImageLoader::loadImage(rounded ? "OFContentFrameBorderRound.png" : "OFContentFrameBorder.png"));
}

void OFContentFrameView::setFrameImage(UIImage* image) {
    // The 25-point caps keep the corners undistorted while the middle stretches. A null image
    // clears the border.
    setImage(image ? image->stretchableImageWithLeftCapWidth(kFrameCap, kFrameCap) : nullptr);
    setContentMode(UIViewContentModeScaleToFill);
}

UIEdgeInsets OFContentFrameView::getContentInsets() {
    UIEdgeInsets insets;
    insets.top = 8.0f;
    insets.left = 6.0f;
    // On the large screen content runs down to the bottom edge.
    insets.bottom = VuzoVedev::isLargeScreen() ? 0.0f : 8.0f;
    insets.right = 6.0f;
    return insets;
}
