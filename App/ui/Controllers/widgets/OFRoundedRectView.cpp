/*
 * Paints a rounded panel by filling a clipped path and then stretching the border image over it,
 * if one is loaded. The fill colour lives in its own member while the base's background is set to
 * clear, because a base background would also fill the square corners. setBackgroundColor replaces
 * the fill and asks for a redraw.
 */
#include "OFRoundedRectView.h"

#include "OFImageLoader.h"
#include "UIKit/UIGraphics.h"

NS_IMPLEMENT_CLASS(OFRoundedRectView, UIView)

void OFRoundedRectView::commonInit() {
    if (UIImage* border = OFImageLoader::loadImage("OFRoundedRectBorder.png"))
        mRoundedRect = border->stretchableImageWithLeftCapWidth(10, 10);
    setOpaque(false);
}

bool OFRoundedRectView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    commonInit();
    mBackgroundColor = UIColor::colorWithWhite(0, 0.4f);
    // Calls the base by name, since this class's own setter would replace the fill just chosen.
    UIView::setBackgroundColor(UIColor::clearColor());
    return true;
}

bool OFRoundedRectView::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    // The layout's backgroundColor (read by the base) is the fill.
    if (UIColor* layoutColor = UIView::backgroundColor()) mBackgroundColor = layoutColor;
    UIView::setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    return true;
}

void OFRoundedRectView::setBackgroundColor(UIColor* color) {
    mBackgroundColor = color;
    setNeedsDisplay();
}

void OFRoundedRectView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect r = bounds();
    const float minX = r.origin.x, midX = minX + r.size.width / 2, maxX = minX + r.size.width;
    const float minY = r.origin.y, midY = minY + r.size.height / 2, maxY = minY + r.size.height;
    CGContextSaveGState(context);
    CGContextBeginPath(context);
    // Starts halfway up the left edge, so that all four corners, including the first, are rounded
    // between straight edges. In a 100 by 60 panel the path starts at (0, 30) and heads for the
    // corner at (0, 0).
    CGContextMoveToPoint(context, minX, midY);
    CGContextAddArcToPoint(context, minX, minY, midX, minY, kCornerRadius);
    CGContextAddArcToPoint(context, maxX, minY, maxX, midY, kCornerRadius);
    CGContextAddArcToPoint(context, maxX, maxY, midX, maxY, kCornerRadius);
    CGContextAddArcToPoint(context, minX, maxY, minX, midY, kCornerRadius);
    CGContextClosePath(context);
    CGContextClip(context);
    // Without a fill colour the inside stays clear.
    if (mBackgroundColor) {
        CGContextSetRGBFillColor(context, mBackgroundColor->red(), mBackgroundColor->green(), mBackgroundColor->blue(),
                                 mBackgroundColor->alpha());
        CGContextFillRect(context, r);
    }
    // Drops the clip before the border is drawn, so the image can cover the full bounds.
    CGContextRestoreGState(context);
    if (mRoundedRect) mRoundedRect->drawInRect(r);
}
