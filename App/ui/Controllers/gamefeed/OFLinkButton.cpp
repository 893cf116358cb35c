#include "OFLinkButton.h"

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFLinkButton, UIButton)

void OFLinkButton::drawRect(CGRect rect) {
    UIButton::drawRect(rect);
    CGContextRef c = UIGraphicsGetCurrentContext();
    UIColor* color = titleLabel() ? titleLabel()->textColor() : nullptr;
    if (!c || !color) return;
    // The whole bounds, not the dirty part; the 1-point line lies just inside
    // the bottom edge, so none of it is cut off.
    const CGRect b = bounds();
    const float y = b.size.height - 0.5f;
    CGContextSaveGState(c);
    CGContextSetRGBStrokeColor(c, color->red(), color->green(), color->blue(), color->alpha());
    CGContextSetLineWidth(c, 1);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, 2, y);
    CGContextAddLineToPoint(c, b.size.width - 2, y);
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
}
