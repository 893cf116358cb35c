#pragma once
// An image loaded from a PNG or JPEG file or from data, over a bitmap image
// (CGImage). Loading fails (nil) for files that cannot be read or decoded.
//
// An image has a scale (pixels per point): its size is in points. Images
// named from the bundle on a screen of scale 2 are read from "NAME@2x.png"
// when the bundle has that file, with scale 2.
//
// Drawing goes into the current context (UIGraphicsGetCurrentContext), whose
// user space is taken to be flipped (y down), as views and image contexts
// set it up: the image stands upright. A stretchable image draws as nine
// pieces: the corners at their own size, the edges stretched along them and
// the middle (one pixel, or the whole image in a direction whose cap is 0)
// stretched both ways; a cap outside the image stretches the image plainly
// in that direction.
#include <string>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSBundle;
class NSData;

class UIImage : public NSObject {
    NS_CLASS(UIImage, NSObject)

    // Autoreleased, or nullptr. The name's type defaults to ".png"; the
    // bundle to the main bundle.
    static UIImage* imageNamed(const std::string& name, const NSBundle* bundle = nullptr);
    static UIImage* imageWithContentsOfFile(const std::string& path);
    static UIImage* imageWithData(const NSData* data);
    static UIImage* imageWithCGImage(CGImageRef image);
    static UIImage* imageWithCGImage(CGImageRef image, float scale);

    bool initWithContentsOfFile(const std::string& path);
    bool initWithData(const NSData* data);
    // Retains the bitmap; false for nullptr.
    bool initWithCGImage(CGImageRef image);
    // The same with a scale (1 when not above 0).
    bool initWithCGImage(CGImageRef image, float scale);

    CGImageRef CGImage() const { return image_.get(); }
    // In points: pixels over the scale.
    CGSize size() const;
    float scale() const { return scale_; }

    // A new image (autoreleased) over the same bitmap, drawn in nine pieces;
    // caps in points. The right cap is the width less the left cap less one,
    // the bottom cap likewise.
    UIImage* stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const;
    int leftCapWidth() const { return leftCap_; }
    int topCapHeight() const { return topCap_; }

    // Scaled into the rect (nothing for an empty, negative or NaN rect).
    void drawInRect(CGRect rect) const;
    void drawInRect(CGRect rect, CGBlendMode mode, float alpha) const;
    // At its own size from the point (its top-left corner).
    void drawAtPoint(CGPoint point) const;
    void drawAtPoint(CGPoint point, CGBlendMode mode, float alpha) const;
    // Tiled at its own size over the rect, the tiles laid from the origin of
    // the context's user space.
    void drawAsPatternInRect(CGRect rect) const;

    // The name it was loaded by through imageNamed, else "".
    const std::string& name() const { return name_; }

private:
    std::string name_;
    // Nine pieces (or fewer) into the rect of a flipped context.
    void drawPieces(CGContextRef context, CGRect rect) const;

    Ref<::CGImage> image_;
    float scale_ = 1;
    int leftCap_ = 0;
    int topCap_ = 0;
};

// The image as PNG data (autoreleased), or nullptr when it cannot be encoded.
NSData* UIImagePNGRepresentation(const UIImage* image);
// The image as JPEG data at a quality from 0 to 1 (autoreleased), or nullptr.
NSData* UIImageJPEGRepresentation(const UIImage* image, float quality);
