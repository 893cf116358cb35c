/*
 * Shows one of two images, the normal or the highlighted one, inside a UIView. The setters store
 * an image and ask for a redraw only when the visible result can change. currentImage makes the
 * choice that both sizeThatFits and drawRect follow, and drawRect passes it with its content-mode
 * rectangle to drawImageInRect, which also works without a view.
 */
#include "UIKit/UIImageView.h"

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UINibCoder.h"

NS_IMPLEMENT_CLASS(UIImageView, UIView)

bool UIImageView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setUserInteractionEnabled(false);
    setOpaque(false);
    return true;
}

bool UIImageView::initWithImage(UIImage* image) {
    const CGSize size = image ? image->size() : CGSizeZero;
    if (!initWithFrame(CGRectMake(0, 0, size.width, size.height))) return false;
    // Stored directly rather than through setImage, after the frame has been set from the image's
    // size.
    image_ = image;
    return true;
}

void UIImageView::setImage(UIImage* image) {
    if (image_.get() == image) return;
    image_ = image;
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(UIImage* image) {
    if (highlightedImage_.get() == image) return;
    highlightedImage_ = image;
    // While not highlighted the normal image is on show, so a new highlighted one changes nothing
    // visible yet.
    if (highlighted_) setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    if (highlightedImage_) setNeedsDisplay();
}

UIImage* UIImageView::currentImage() const {
    if (highlighted_ && highlightedImage_) return highlightedImage_.get();
    return image_.get();
}

CGSize UIImageView::sizeThatFits(CGSize size) const {
    if (UIImage* image = currentImage()) return image->size();
    return UIView::sizeThatFits(size);
}

void UIImageView::drawRect(CGRect) {
    UIImage* image = currentImage();
    if (!image) return;
    drawImageInRect(image, contentRect(contentMode(), bounds(), image->size()));
}

void UIImageView::drawImageInRect(UIImage* image, CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || !image || !image->CGImage()) return;
    // A stretchable image keeps its caps: drawn in its nine pieces.
    if (image->leftCapWidth() > 0 || image->topCapHeight() > 0) {
        // drawInRect takes the rectangle unmirrored, so this path leaves before the flip below.
        image->drawInRect(rect);
        return;
    }
    // The context is flipped (y down) and images draw with their top row at
    // the rectangle's greatest y: mirror the rectangle onto itself first.
    CGContextSaveGState(context);
    // Together the two steps map y to minY + maxY - y. For a rectangle from 10 to 30 that is 40 -
    // y, so 10 and 30 swap and the rectangle covers the same area.
    CGContextTranslateCTM(context, 0, CGRectGetMinY(rect) + CGRectGetMaxY(rect));
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawImage(context, rect, image->CGImage());
    CGContextRestoreGState(context);
}

bool UIImageView::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    auto* c = NSCast<UINibCoder>(coder);
    // With another kind of coder the view is still valid; it just starts without images.
    if (!c) return true;
    if (UIImage* image = c->image("image")) setImage(image);
    if (UIImage* image = c->image("highlightedImage")) setHighlightedImage(image);
    return true;
}
