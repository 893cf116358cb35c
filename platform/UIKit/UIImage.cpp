/*
 * Wraps decoded bitmaps with a scale in pixels per point and draws them into the current context.
 * Every factory ends in one of the init methods, which fill image_ and fail when there is no
 * bitmap. The drawInRect and drawAtPoint calls meet in drawPieces, which crosses the column and
 * row pieces that spans works out from the scale and the caps. Pattern drawing tiles the whole
 * bitmap instead and ignores the caps.
 */
#include "UIKit/UIImage.h"

#include <cmath>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSFileIO.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"

NS_IMPLEMENT_CLASS(UIImage, NSObject)

namespace {
// Image files larger than this are not read at all.
constexpr size_t kMaxImageFileBytes = size_t(256) << 20;

// Keeps NaN, infinite and empty rects out of the piece arithmetic; a NaN size already fails the
// test against 0.
bool drawableRect(CGRect r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && r.size.width > 0 && r.size.height > 0 &&
           std::isfinite(r.size.width) && std::isfinite(r.size.height);
}

// One piece along one direction: source pixels [s0, s1) drawn over [d0, d1)
// points from the start of the destination.
struct Span {
    float s0, s1, d0, d1;
};

// The pieces along one direction of an image `points` long (`pixels` in
// pixels) with a cap of `cap` points, drawn `dest` points long.
std::vector<Span> spans(int cap, float points, float pixels, float dest) {
    const float scale = pixels / points;
    // The cap, one stretchable point and the far cap make up the length: 30 points with a cap of
    // 10 give a = 10 and b = 19. If that is 60 pixels, the scale is 2 and the sources are 0 to 20,
    // 20 to 22 and 22 to 60.
    const float a = static_cast<float>(cap), b = points - a - 1;
    // A cap that leaves no room for the middle point, 30 or more in that example, stretches the
    // whole length as one piece, as a cap of 0 does.
    if (cap <= 0 || b < 0) return {{0, pixels, 0, dest}};
    std::vector<Span> out;
    // Drawn 100 points long, the caps keep their 10 and 19 points and the middle covers 10 to 81.
    if (dest >= a + b) {
        out.push_back({0, a * scale, 0, a});
        out.push_back({a * scale, (a + 1) * scale, a, dest - b});
        out.push_back({(a + 1) * scale, pixels, dest - b, dest});
    } else {
        // Too short for both caps: they share the length, nothing between.
        const float k = dest / (a + b);
        out.push_back({0, a * scale, 0, a * k});
        out.push_back({(a + 1) * scale, pixels, a * k, dest});
    }
    // Drops pieces without length, such as the middle when dest is exactly a + b, or the far cap
    // when b is 0.
    std::erase_if(out, [](const Span& s) { return !(s.d1 > s.d0) || !(s.s1 > s.s0); });
    return out;
}

// The file loader leaves the scale at 1, so the decoded bitmap is wrapped again in a second image
// that carries the wanted scale.
UIImage* loadScaled(const std::string& path, float scale) {
    UIImage* image = UIImage::imageWithContentsOfFile(path);
    return image ? UIImage::imageWithCGImage(image->CGImage(), scale) : nullptr;
}

}  // namespace

UIImage* UIImage::imageNamed(const std::string& name, const NSBundle* bundle) {
    if (!bundle) bundle = NSBundle::mainBundle();
    if (name.empty() || !bundle) return nullptr;
    std::string stem = name, ext = ".png";
    const size_t dot = name.rfind('.');
    // Only a dot after the first character and with no slash behind it starts a type: "a.b/icon"
    // and ".icon" both keep their whole name and get ".png".
    if (dot != std::string::npos && dot > 0 && name.find('/', dot) == std::string::npos) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
    // A name that already ends in "@2x" skips the search for a doubled one and loads at scale 2 on
    // any screen.
    const bool named2x = stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0;
    UIImage* image = nullptr;
    if (!named2x && UIScreen::mainScreen()->scale() >= 2) {
        const std::string path = bundle->pathForResource(stem + "@2x" + ext, "");
        if (!path.empty()) image = loadScaled(path, 2);
    }
    // Reached as well when the "@2x" file exists but does not decode, so the plain file still gets
    // its chance.
    if (!image) {
        const std::string path = bundle->pathForResource(stem + ext, "");
        image = path.empty() ? nullptr : loadScaled(path, named2x ? 2.0f : 1.0f);
    }
    if (image) image->name_ = name;
    return image;
}

UIImage* UIImage::imageWithContentsOfFile(const std::string& path) {
    return NSMakeAutoreleased<UIImage>([&](UIImage* i) { return i->initWithContentsOfFile(path); });
}

UIImage* UIImage::imageWithData(const NSData* data) {
    return NSMakeAutoreleased<UIImage>([&](UIImage* i) { return i->initWithData(data); });
}

UIImage* UIImage::imageWithCGImage(CGImageRef image) {
    return NSMakeAutoreleased<UIImage>([&](UIImage* i) { return i->initWithCGImage(image); });
}

UIImage* UIImage::imageWithCGImage(CGImageRef image, float scale) {
    return NSMakeAutoreleased<UIImage>([&](UIImage* i) { return i->initWithCGImage(image, scale); });
}

bool UIImage::initWithContentsOfFile(const std::string& path) {
    std::string bytes;
    if (path.empty() || !NSReadWholeFile(path, bytes, kMaxImageFileBytes)) return false;
    // adopt takes over the reference that the create call returned; retaining it once more would
    // leak the bitmap.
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

bool UIImage::initWithCGImage(CGImageRef image) { return initWithCGImage(image, 1); }

bool UIImage::initWithCGImage(CGImageRef image, float scale) {
    image_ = image;
    // NaN and infinity also become 1, because size() divides by this value.
    scale_ = scale > 0 && std::isfinite(scale) ? scale : 1.0f;
    return image_ != nullptr;
}

CGSize UIImage::size() const {
    if (!image_) return CGSizeZero;
    return CGSizeMake(static_cast<float>(image_->width()) / scale_, static_cast<float>(image_->height()) / scale_);
}

UIImage* UIImage::stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const {
    // The copy shares the bitmap and scale but not the name, so its name() is "".
    UIImage* copy = imageWithCGImage(image_.get(), scale_);
    if (copy) {
        copy->leftCap_ = leftCapWidth;
        copy->topCap_ = topCapHeight;
    }
    return copy;
}

void UIImage::drawPieces(CGContextRef context, CGRect rect) const {
    const CGSize points = size();
    const float pw = static_cast<float>(image_->width()), ph = static_cast<float>(image_->height());
    const std::vector<Span> columns = spans(leftCap_, points.width, pw, rect.size.width);
    const std::vector<Span> rows = spans(topCap_, points.height, ph, rect.size.height);
    // Flipped once more inside the rect, so that the image's top row (drawn
    // at the largest y) lands at the rect's top on the screen.
    context->saveGState();
    // For a rect at y 10 with height 40 this maps y to 60 - y: the rect lands on itself, upside
    // down.
    context->concatCTM(CGAffineTransformMake(1, 0, 0, -1, 0, 2 * rect.origin.y + rect.size.height));
    const float top = rect.origin.y + rect.size.height;
    for (const Span& r : rows) {
        for (const Span& c : columns) {
            // Row pieces count from the image's top, which is the largest y here. With top at 50,
            // a first row of 10 points lies at 40 to 50, and the flip above brings it to 10 to 20.
            const CGRect dest = CGRectMake(rect.origin.x + c.d0, top - r.d1, c.d1 - c.d0, r.d1 - r.d0);
            const CGRect source = CGRectMake(c.s0, r.s0, c.s1 - c.s0, r.s1 - r.s0);
            context->drawImagePart(dest, image_.get(), source);
        }
    }
    context->restoreGState();
}

void UIImage::drawInRect(CGRect rect) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || !image_ || !drawableRect(rect)) return;
    context->saveGState();
    // Set explicitly so that a blend mode left by earlier drawing has no effect; the context's
    // alpha is left as it is.
    context->setBlendMode(kCGBlendModeNormal);
    drawPieces(context, rect);
    context->restoreGState();
}

void UIImage::drawInRect(CGRect rect, CGBlendMode mode, float alpha) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || !image_ || !drawableRect(rect)) return;
    context->saveGState();
    context->setBlendMode(mode);
    context->setAlpha(alpha);
    drawPieces(context, rect);
    context->restoreGState();
}

void UIImage::drawAtPoint(CGPoint point) const { drawInRect(CGRect{point, size()}); }

void UIImage::drawAtPoint(CGPoint point, CGBlendMode mode, float alpha) const {
    drawInRect(CGRect{point, size()}, mode, alpha);
}

void UIImage::drawAsPatternInRect(CGRect rect) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || !image_ || !drawableRect(rect)) return;
    const CGSize points = size();
    context->saveGState();
    // The clip comes before the flip because the rect is in the caller's space; it alone limits
    // the tiling to the rect.
    context->clipToRect(rect);
    // Upright tiles from the origin: the flipped space turned back for the
    // tiling, which puts an image's top row at its tile's largest y.
    context->concatCTM(CGAffineTransformMake(1, 0, 0, -1, 0, points.height));
    context->drawTiledImage(CGRectMake(0, 0, points.width, points.height), image_.get());
    context->restoreGState();
}

// Only the bitmap goes to the encoder, so the scale and the caps are not part of the data.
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
