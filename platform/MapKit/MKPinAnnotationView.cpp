#include "MKPinAnnotationView.h"

#include <algorithm>

#include "UIKit/UIGraphics.h"

NS_IMPLEMENT_CLASS(MKPinAnnotationView, MKAnnotationView)

bool MKPinAnnotationView::initWithAnnotation(MKAnnotation* annotation, const std::string& reuseIdentifier) {
    if (!MKAnnotationView::initWithAnnotation(annotation, reuseIdentifier)) return false;
    setBounds(CGRectMake(0, 0, kWidth, kHeight));
    // The needle's tip, at the bottom middle, stands on the point.
    setCenterOffset(CGPointMake(0, -kHeight / 2));
    return true;
}

void MKPinAnnotationView::setPinColor(MKPinAnnotationColor color) {
    pinColor_ = color;
    setNeedsDisplay();
}

void MKPinAnnotationView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // Head colours: the palette's red accent, its middle green, and a purple
    // for the third kind.
    float top[3] = {0.894f, 0.416f, 0.357f}, body[3] = {0.659f, 0.188f, 0.165f};
    if (pinColor_ == MKPinAnnotationColorGreen) {
        const float t[3] = {0.475f, 0.769f, 0.565f}, b[3] = {0.235f, 0.431f, 0.318f};
        std::copy(t, t + 3, top), std::copy(b, b + 3, body);
    } else if (pinColor_ == MKPinAnnotationColorPurple) {
        const float t[3] = {0.690f, 0.490f, 0.780f}, b[3] = {0.420f, 0.220f, 0.520f};
        std::copy(t, t + 3, top), std::copy(b, b + 3, body);
    }
    const float head = kWidth - 4;
    // The needle: dark, from under the head to the tip.
    CGContextSetRGBStrokeColor(c, 0.11f, 0.14f, 0.2f, 1);
    CGContextSetLineWidth(c, 2);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, kWidth / 2, head);
    CGContextAddLineToPoint(c, kWidth / 2, kHeight);
    CGContextStrokePath(c);
    // The head: a dark rim, the colour, and the gloss of light from above.
    CGContextSetRGBFillColor(c, 0, 0, 0, 0.5f);
    CGContextFillEllipseInRect(c, CGRectMake(1, 1, head + 2, head + 2));
    CGContextSetRGBFillColor(c, body[0], body[1], body[2], 1);
    CGContextFillEllipseInRect(c, CGRectMake(2, 1, head, head));
    CGContextSetRGBFillColor(c, top[0], top[1], top[2], 1);
    CGContextFillEllipseInRect(c, CGRectMake(4, 2, head - 5, head - 6));
    CGContextSetRGBFillColor(c, 1, 1, 1, 0.8f);
    CGContextFillEllipseInRect(c, CGRectMake(5.5f, 3, 4, 3));
}
