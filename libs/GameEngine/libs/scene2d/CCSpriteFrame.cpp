/*
 * Builds, copies and describes frames, keeping each rectangle in both pixels and points. The
 * factories, the point-based initialiser and the copy all end in the five-argument
 * initWithTexture, which stores the pixel values and derives the points from them. The rectangle
 * setters rederive the other unit, so the two agree at the scale in force when they were last set.
 */
#include "CCSpriteFrame.h"

#include <cstdint>

#include "Foundation/NSStringFormat.h"
#include "ccMacros.h"

NS_IMPLEMENT_CLASS(CCSpriteFrame, NSObject)

CCSpriteFrame* CCSpriteFrame::frameWithTexture(CCTexture2D* texture, CGRect rect) {
    return NSMakeAutoreleased<CCSpriteFrame>([&](CCSpriteFrame* f) { return f->initWithTexture(texture, rect); });
}

CCSpriteFrame* CCSpriteFrame::frameWithTexture(CCTexture2D* texture, CGRect rectInPixels, bool rotated,
                                               CGPoint offsetInPixels, CGSize originalSizeInPixels) {
    return NSMakeAutoreleased<CCSpriteFrame>([&](CCSpriteFrame* f) {
        return f->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    });
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, CGRect rect) {
    // At scale 2 a rect of (10, 20, 30, 40) becomes (20, 40, 60, 80), and the original size is
    // then 60 × 80 pixels.
    const CGRect rectInPixels = CC_RECT_POINTS_TO_PIXELS(rect);
    return initWithTexture(texture, rectInPixels, false, CGPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, CGRect rectInPixels, bool rotated, CGPoint offsetInPixels,
                                    CGSize originalSizeInPixels) {
    setTexture(texture);
    rectInPixels_ = rectInPixels;
    rect_ = CC_RECT_PIXELS_TO_POINTS(rectInPixels);
    rotated_ = rotated;
    offsetInPixels_ = offsetInPixels;
    originalSizeInPixels_ = originalSizeInPixels;
    return true;
}

NSObject* CCSpriteFrame::copyWithZone(void*) const {
    return NSMake<CCSpriteFrame>([&](CCSpriteFrame* f) {
        // Copies from the pixel values, so the copy's point rect is worked out again at the
        // present scale and can differ from the source's if the scale has changed since.
        return f->initWithTexture(texture_.get(), rectInPixels_, rotated_, offsetInPixels_, originalSizeInPixels_);
    });
}

std::string CCSpriteFrame::description() const {
    return NSFormat("<%s = %08X | TextureName=%d, Rect = (%.2f,%.2f,%.2f,%.2f)>", className(),
                    reinterpret_cast<uintptr_t>(this), texture_ ? texture_->name() : 0u, rect_.origin.x,
                    rect_.origin.y, rect_.size.width, rect_.size.height);
}

void CCSpriteFrame::setRect(CGRect rect) {
    // Offset and original size stay as they were; a caller that changes the rectangle's size sets
    // those separately.
    rect_ = rect;
    rectInPixels_ = CC_RECT_POINTS_TO_PIXELS(rect);
}

void CCSpriteFrame::setRectInPixels(CGRect rectInPixels) {
    rectInPixels_ = rectInPixels;
    rect_ = CC_RECT_PIXELS_TO_POINTS(rectInPixels);
}
