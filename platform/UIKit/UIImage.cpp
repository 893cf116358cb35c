#include "UIKit/UIImage.h"

#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSFileIO.h"

NS_IMPLEMENT_CLASS(UIImage, NSObject)

namespace {
// Image files larger than this are not read at all.
constexpr size_t kMaxImageFileBytes = size_t(256) << 20;
}  // namespace

UIImage* UIImage::imageWithContentsOfFile(const std::string& path) {
    return NSMakeAutoreleased<UIImage>([&](UIImage* i) { return i->initWithContentsOfFile(path); });
}

UIImage* UIImage::imageWithData(const NSData* data) {
    return NSMakeAutoreleased<UIImage>([&](UIImage* i) { return i->initWithData(data); });
}

UIImage* UIImage::imageWithCGImage(CGImageRef image) {
    return NSMakeAutoreleased<UIImage>([&](UIImage* i) { return i->initWithCGImage(image); });
}

bool UIImage::initWithContentsOfFile(const std::string& path) {
    std::string bytes;
    if (path.empty() || !NSReadWholeFile(path, bytes, kMaxImageFileBytes)) return false;
    image_ = Ref<::CGImage>::adopt(
        CGImageCreateWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return image_ != nullptr;
}

bool UIImage::initWithData(const NSData* data) {
    if (!data || !data->bytes()) return false;
    image_ = Ref<::CGImage>::adopt(
        CGImageCreateWithImageData(static_cast<const uint8_t*>(data->bytes()), data->length()));
    return image_ != nullptr;
}

bool UIImage::initWithCGImage(CGImageRef image) {
    image_ = image;
    return image_ != nullptr;
}

CGSize UIImage::size() const {
    if (!image_) return CGSizeZero;
    return CGSizeMake(static_cast<float>(image_->width()), static_cast<float>(image_->height()));
}

NSData* UIImagePNGRepresentation(const UIImage* image) {
    if (!image) return nullptr;
    std::vector<uint8_t> bytes;
    if (!CGImageWritePNGData(image->CGImage(), bytes)) return nullptr;
    return NSData::dataWithBytes(bytes.data(), bytes.size());
}

NSData* UIImageJPEGRepresentation(const UIImage* image, float quality) {
    if (!image) return nullptr;
    std::vector<uint8_t> bytes;
    if (!CGImageWriteJPEGData(image->CGImage(), quality, bytes)) return nullptr;
    return NSData::dataWithBytes(bytes.data(), bytes.size());
}
