/*
 * Draws a linear gradient and tiles a pattern image over it. The factories make a grey gradient,
 * hand it to a new view and release their own reference, as the view retains what it is given. The
 * setters store gradient, pattern and direction and ask for a redraw; drawRect combines them,
 * inside a margin when a visible content frame view is connected.
 */
#include "OFPatternedGradientView.h"

#include <cmath>

#include "OFImageLoader.h"
#include "UIKit/UIGraphics.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFPatternedGradientView, UIView,
                   cls.field("contentFrameView", &OFPatternedGradientView::contentFrameView_);)

namespace {
CGGradientRef greyGradient(float from, float to) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceGray();
    // Each stop is a grey level followed by its alpha, so both ends are fully opaque.
    const float components[] = {from, 1, to, 1};
    const float locations[] = {0, 1};
    CGGradientRef g = CGGradientCreateWithColorComponents(space, components, locations, 2);
    CGColorSpaceRelease(space);
    // The caller owns the returned gradient and must release it.
    return g;
}
}  // namespace

bool OFPatternedGradientView::initWithFrame(CGRect frame, CGGradientRef gradient, const std::string& patternImage) {
    if (!UIView::initWithFrame(frame)) return false;
    setOpaque(true);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setGradient(gradient);
    setPatternImageNamed(patternImage);
    return true;
}

OFPatternedGradientView::~OFPatternedGradientView() {
    if (mGradient) CGGradientRelease(mGradient);
}

OFPatternedGradientView* OFPatternedGradientView::introView() {
    CGGradientRef gradient = createLightGradient();
    const CGRect frame = VuzoVedev::getDashboardBounds();
    auto* view = NSMakeAutoreleased<OFPatternedGradientView>(
        [&](OFPatternedGradientView* v) { return v->initWithFrame(frame, gradient, "OFIntroPattern.png"); });
    CGGradientRelease(gradient);
    // The view is null when its initialisation failed; the gradient is released either way.
    if (view) view->setGradientAngle(1.2740904f);
    return view;
}

OFPatternedGradientView* OFPatternedGradientView::defaultView(CGRect frame) {
    CGGradientRef gradient = createDefaultGradient();
    auto* view = NSMakeAutoreleased<OFPatternedGradientView>(
        [&](OFPatternedGradientView* v) { return v->initWithFrame(frame, gradient, "OFIntroPattern.png"); });
    CGGradientRelease(gradient);
    if (view) view->setGradientAngle(static_cast<float>(M_PI / 2));
    return view;
}

CGGradientRef OFPatternedGradientView::createLightGradient() { return greyGradient(230 / 255.f, 155 / 255.f); }

CGGradientRef OFPatternedGradientView::createDefaultGradient() { return greyGradient(128 / 255.f, 87 / 255.f); }

void OFPatternedGradientView::setGradient(CGGradientRef gradient) {
    // Retaining before releasing keeps the gradient alive when the same one is set again.
    if (gradient) CGGradientRetain(gradient);
    if (mGradient) CGGradientRelease(mGradient);
    mGradient = gradient;
    setNeedsDisplay();
}

void OFPatternedGradientView::setPatternImageNamed(const std::string& name) {
    // An empty name removes the pattern and leaves the gradient alone.
    mPattern = name.empty() ? nullptr : OFImageLoader::loadImage(name);
    setNeedsDisplay();
}

void OFPatternedGradientView::setGradientAngle(float angle) {
    // Cosine and sine give a vector of length 1, which the projection in drawRect relies on.
    mDirection = CGPointMake(std::cos(angle), std::sin(angle));
    setNeedsDisplay();
}

void OFPatternedGradientView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGRect rect = bounds();
    // Bounds of 320 by 480 shrink to 304 by 464 starting at (8, 8); the clip below keeps the
    // margin unpainted.
    if (contentFrameView_ && !contentFrameView_->isHidden()) rect = CGRectInset(rect, 8, 8);
    CGContextSaveGState(context);
    CGContextClipToRect(context, rect);
    CGContextSetBlendMode(context, kCGBlendModeNormal);
    if (mGradient) {
        // t is the length of the rectangle's diagonal projected on the direction. For 320 by 480
        // at 1.2740904 radians (about 73 degrees) t is about 553, and the gradient ends near (162,
        // 528). For directions pointing right and down, the blend therefore spans the whole
        // rectangle, although option 0 paints nothing beyond its ends.
        const float t = mDirection.x * rect.size.width + mDirection.y * rect.size.height;
        CGContextDrawLinearGradient(context, mGradient, rect.origin,
                                    CGPointMake(rect.origin.x + t * mDirection.x, rect.origin.y + t * mDirection.y), 0);
    }
    // Drawn second, so the gradient shows only through the transparent parts of the pattern.
    if (mPattern) mPattern->drawAsPatternInRect(rect);
    CGContextRestoreGState(context);
}
