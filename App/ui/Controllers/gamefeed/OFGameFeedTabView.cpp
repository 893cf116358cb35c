/*
 * Draws a small tab whose width follows its text. The setters for text, icon and alignment store
 * the value, let layoutTabView work out the two inner rectangles and the view's own frame, and ask
 * for a redraw; drawRect then uses only the stored results. The default branding image is picked
 * by the alignment at the moment it is loaded, so the alignment has to be set before the default
 * is asked for.
 */
#include "OFGameFeedTabView.h"

#include <cmath>

#include "OFImageLoader.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIStringDrawing.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFGameFeedTabView, UIView)

namespace {
UIFont* tabFont() { return UIFont::fontWithName("Helvetica-Bold", 11); }
}  // namespace

bool OFGameFeedTabView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    mIcon = OFImageLoader::loadImage("OFGameBarLeafIcon.png");
    loadDefaultBrandingTab();
    layoutTabView();
    return true;
}

// The caps, 18 or 10 points wide, are the left part that keeps its shape while the rest stretches
// to the tab's width. If the image can't be loaded the member becomes null and drawRect leaves the
// background out.
void OFGameFeedTabView::loadDefaultBrandingTab() {
    UIImage* image = mAlignment != 0 ? OFImageLoader::loadImage("OFGameBarCustomizeBackRight.png") : nullptr;
    if (image) image = image->stretchableImageWithLeftCapWidth(18, 0);
    if (mAlignment == 0) {
        image = OFImageLoader::loadImage("OFGameBarCustomizeBackLeft.png");
        if (image) image = image->stretchableImageWithLeftCapWidth(10, 0);
    }
    mBrandingTabImage = image;
}

void OFGameFeedTabView::setBrandingTabImage(UIImage* image) {
    // Null must get past this test even when no image is set, because it asks for the default to
    // be loaded again.
    if (image == mBrandingTabImage.get() && image) return;
    if (image) mBrandingTabImage = image;
    else loadDefaultBrandingTab();
    setNeedsDisplay();
}

void OFGameFeedTabView::setText(const std::string& text) {
    if (text == mText) return;
    mText = text;
    layoutTabView();
    setNeedsDisplay();
}

void OFGameFeedTabView::setIcon(UIImage* icon) {
    if (icon == mIcon.get() && icon) return;
    mIcon = icon ? icon : OFImageLoader::loadImage("OFGameBarLeafIcon.png");
    layoutTabView();
    setNeedsDisplay();
}

void OFGameFeedTabView::setAlignment(int alignment) {
    if (alignment == mAlignment) return;
    mAlignment = alignment;
    layoutTabView();
    setNeedsDisplay();
}

void OFGameFeedTabView::layoutTabView() {
    const float t = mText.empty()
                        ? 0.0f
                        : std::floor(sizeWithFont(mText, tabFont(), CGSize{200, 12}, UILineBreakModeTailTruncation).width);
    const bool right = mAlignment != 0;
    if (right) {
        mIconRect = CGRectMake(18, 2, 12, 12);
        mTextRect = CGRectMake(mIcon ? 32 : 20, 2, t + 2, 12);
    } else {
        mIconRect = CGRectMake(2, 2, 12, 12);
        mTextRect = CGRectMake(mIcon ? 16 : 2, 2, t, 12);
    }
    // A text 40 wide gives a tab of 68 on the left; on the right the text gets 2 more, so the tab
    // is 70 wide and starts at 320 - 70 = 250 in portrait.
    const float w = std::floor(mTextRect.size.width + 28);
    const float x = !right ? 0 : (VuzoVedev::isInLandscapeMode() ? 480 : 320) - w;
    // The negative y puts the tab wholly above its superview's top edge, so it shows only if the
    // superview does not clip.
    setFrame(CGRectMake(x, -16, w, 16));
}

void OFGameFeedTabView::drawRect(CGRect rect) {
    (void)rect;  // the whole tab: the stretched image must not be cut at a dirty edge
    if (mBrandingTabImage) mBrandingTabImage->drawInRect(bounds());
    if (mIcon) mIcon->drawInRect(mIconRect);
    if (mText.empty()) return;
    UIColor::colorWithRed(0.231373f, 0.231373f, 0.231373f, 1)->setFill();
    drawInRect(mText, mTextRect, tabFont(), UILineBreakModeTailTruncation, UITextAlignmentLeft);
}
