#pragma once
// One image inside a texture: the rectangle it occupies (pixels, and points
// through the effective content scale at the time it is set), whether it is
// stored turned by 90 degrees, how far the trimmed image's centre lies from
// the untrimmed image's centre (x right, y up), and the untrimmed size, which
// a sprite showing the frame takes as its content size.
//
// For a rotated frame the rectangle's width and height are those of the
// upright image; in the texture its width runs along the y axis.
#include <string>

#include "CCTexture2D.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCSpriteFrame : public NSObject {
    NS_CLASS(CCSpriteFrame, NSObject)

    // Autoreleased.
    static CCSpriteFrame* frameWithTexture(CCTexture2D* texture, CGRect rect);
    static CCSpriteFrame* frameWithTexture(CCTexture2D* texture, CGRect rectInPixels, bool rotated,
                                           CGPoint offsetInPixels, CGSize originalSizeInPixels);

    // A rect in points: not rotated, no offset, original size = the rect's.
    bool initWithTexture(CCTexture2D* texture, CGRect rect);
    // The designated initialiser (all pixels).
    bool initWithTexture(CCTexture2D* texture, CGRect rectInPixels, bool rotated, CGPoint offsetInPixels,
                         CGSize originalSizeInPixels);

    // A new frame (+1) on the same texture with the same pixel geometry.
    NSObject* copyWithZone(void* zone) const override;
    // "<CCSpriteFrame = ADDRESS | TextureName=n, Rect = (x,y,w,h)>".
    std::string description() const override;

    CGRect rect() const { return rect_; }
    // Also sets the pixel rect (times the effective scale).
    void setRect(CGRect rect);
    CGRect rectInPixels() const { return rectInPixels_; }
    // Also sets the point rect (divided by the effective scale).
    void setRectInPixels(CGRect rectInPixels);
    bool rotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    CGPoint offsetInPixels() const { return offsetInPixels_; }
    void setOffsetInPixels(CGPoint offset) { offsetInPixels_ = offset; }
    CGSize originalSizeInPixels() const { return originalSizeInPixels_; }
    void setOriginalSizeInPixels(CGSize size) { originalSizeInPixels_ = size; }
    CCTexture2D* texture() const { return texture_.get(); }
    void setTexture(CCTexture2D* texture) { texture_ = texture; }

private:
    CGRect rect_;
    CGRect rectInPixels_;
    bool rotated_ = false;
    CGPoint offsetInPixels_;
    CGSize originalSizeInPixels_;
    Ref<CCTexture2D> texture_;
};
