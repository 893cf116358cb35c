#pragma once
// A plain grey picture in PNG form, as an image or storage server would hand
// it out; made with the platform's own encoder, for tests that only look at
// what reaches a delegate.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSData.h"
#include "UIKit/UIImage.h"

inline std::string pngBytes(int width, int height, uint8_t grey = 0x80) {
    std::vector<uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4, grey);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef cg = CGImageCreateWithRGBA(width, height, rgba.data(), kCGImageAlphaPremultipliedLast, space);
    NSData* png = UIImagePNGRepresentation(UIImage::imageWithCGImage(cg));
    CGImageRelease(cg);
    NSRelease(space);
    return std::string(png->view());
}
