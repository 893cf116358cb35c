#pragma once
// An image loaded from a PNG or JPEG file or from data, over a bitmap image
// (CGImage). Loading fails (nil) for files that cannot be read or decoded.
#include <string>

#include "CoreGraphics/CGImage.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSData;

class UIImage : public NSObject {
    NS_CLASS(UIImage, NSObject)

    // Autoreleased, or nullptr.
    static UIImage* imageWithContentsOfFile(const std::string& path);
    static UIImage* imageWithData(const NSData* data);
    static UIImage* imageWithCGImage(CGImageRef image);

    bool initWithContentsOfFile(const std::string& path);
    bool initWithData(const NSData* data);
    // Retains the bitmap; false for nullptr.
    bool initWithCGImage(CGImageRef image);

    CGImageRef CGImage() const { return image_.get(); }
    // In pixels (images here have scale 1).
    CGSize size() const;

private:
    Ref<::CGImage> image_;
};

// The image as PNG data (autoreleased), or nullptr when it cannot be encoded.
NSData* UIImagePNGRepresentation(const UIImage* image);
// The image as JPEG data at a quality from 0 to 1 (autoreleased), or nullptr.
NSData* UIImageJPEGRepresentation(const UIImage* image, float quality);
