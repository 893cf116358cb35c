/*
 * Draws an image, stretched or tiled, inside an outline chosen by the edge style. The setters
 * store a value and ask for a redraw only when it differs from the current one; drawRect then
 * reads the image, style and tiling together.
 */
#include "OFTableCellBackgroundView.h"

#include "CoreGraphics/CGBitmapContext.h"
#include "OFImageLoader.h"
#include "UIKit/UIGraphics.h"

NS_IMPLEMENT_CLASS(OFTableCellBackgroundView, UIView)

OFTableCellBackgroundView::~OFTableCellBackgroundView() = default;

OFTableCellBackgroundView* OFTableCellBackgroundView::defaultBackgroundView() {
    return NSMakeAutoreleased<OFTableCellBackgroundView>(
        [](OFTableCellBackgroundView* v) { return v->initWithFrame(CGRectZero, "", kEdgeSquare); });
}

bool OFTableCellBackgroundView::initWithFrame(CGRect frame, const std::string& imageName, int edgeStyle) {
    if (!UIView::initWithFrame(frame)) return false;
    setBackgroundColor(UIColor::clearColor());
    // The view must not claim to be opaque, because the cut corners leave pixels undrawn and what
    // lies behind has to show through.
    setOpaque(false);
    if (!imageName.empty()) mImage = OFImageLoader::loadImage(imageName);
    mEdgeStyle = edgeStyle;
    mTileImage = false;
    return true;
}

void OFTableCellBackgroundView::setImage(UIImage* image) {
    // Compared by pointer, so setting the same image object again costs no redraw.
    if (image == mImage.get()) return;
    mImage = image;
    setNeedsDisplay();
}

void OFTableCellBackgroundView::setEdgeStyle(int style) {
    if (style == mEdgeStyle) return;
    mEdgeStyle = style;
    setNeedsDisplay();
}

void OFTableCellBackgroundView::setTileImage(bool tile) {
    if (tile == mTileImage) return;
    mTileImage = tile;
    setNeedsDisplay();
}

void OFTableCellBackgroundView::drawRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    float minx = rect.origin.x, miny = rect.origin.y;
    float maxx = minx + rect.size.width, maxy = miny + rect.size.height;
    float midx = minx + rect.size.width / 2, midy = miny + rect.size.height / 2;
    const float r = kCornerRadius;
    // The clip set below would otherwise stay in force for later drawing in this context; the
    // restore at the end removes it.
    CGContextSaveGState(context);
    bool clip = true;
    switch (mEdgeStyle) {
        case kEdgeRoundTop:
            // Starting halfway up the left side gives the first arc a straight edge to leave from.
            // In a 320 by 44 rect at the origin, the path runs from (0, 22) to (0, 10), then
            // curves to (10, 0).
            CGContextMoveToPoint(context, minx, midy);
            CGContextAddArcToPoint(context, minx, miny, midx, miny, r);
            CGContextAddArcToPoint(context, maxx, miny, maxx, midy, r);
            CGContextAddLineToPoint(context, maxx, maxy);
            CGContextAddLineToPoint(context, minx, maxy);
            break;
        case kEdgeRoundBottom:
            // The top corners are plain line joins; the arcs then round the bottom right and
            // bottom left on the way back to the left side.
            CGContextMoveToPoint(context, minx, midy);
            CGContextAddLineToPoint(context, minx, miny);
            CGContextAddLineToPoint(context, maxx, miny);
            CGContextAddArcToPoint(context, maxx, maxy, midx, maxy, r);
            CGContextAddArcToPoint(context, minx, maxy, minx, midy, r);
            break;
        case kEdgeRoundAll:
            CGContextMoveToPoint(context, minx, midy);
            CGContextAddArcToPoint(context, minx, miny, midx, miny, r);
            CGContextAddArcToPoint(context, maxx, miny, maxx, midy, r);
            CGContextAddArcToPoint(context, maxx, maxy, midx, maxy, r);
            CGContextAddArcToPoint(context, minx, maxy, minx, midy, r);
            break;
        default:
            // Every other style builds no path, so there is nothing to clip to and the image fills
            // the whole rect.
            clip = false;
            break;
    }
    if (clip) {
        // Adds the last straight piece back to the starting point; for a round top that is the
        // lower half of the left side.
        CGContextClosePath(context);
        CGContextClip(context);
    }
    if (mImage) {
        if (mTileImage)
            mImage->drawAsPatternInRect(rect);
        else
            mImage->drawInRect(rect);
    }
    CGContextRestoreGState(context);
}
