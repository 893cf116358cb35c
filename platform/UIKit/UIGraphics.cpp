/*
 * Keeps two stacks per thread: the current drawing contexts, and the image contexts with the pixel
 * buffers their bitmaps draw into. Begin pushes on both, GetImage answers only while the innermost
 * image context is also the current one, and End removes from both. A refused size still pushes a
 * null context, so that every Begin stays paired with its End.
 */
#include "UIKit/UIGraphics.h"

#include <cmath>
#include <memory>
#include <vector>

#include "Foundation/Ref.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

namespace {
std::vector<Ref<CGContext>>& stack() {
    thread_local std::vector<Ref<CGContext>> contexts;
    return contexts;
}

// The pixels are declared before the context, so that on destruction the context's reference goes
// before the memory it draws into.
struct ImageContext {
    std::vector<uint8_t> pixels;
    Ref<CGContext> context;  // nullptr when the size was refused
    float scale = 1;
    bool opaque = false;
};

std::vector<std::unique_ptr<ImageContext>>& imageContexts() {
    thread_local std::vector<std::unique_ptr<ImageContext>> contexts;
    return contexts;
}
}  // namespace

void UIGraphicsPushContext(CGContextRef context) { stack().emplace_back(context); }

void UIGraphicsPopContext() {
    if (!stack().empty()) stack().pop_back();
}

CGContextRef UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().get(); }

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, float scale) {
    auto entry = std::make_unique<ImageContext>();
    // NaN fails the comparison, so it takes the main screen's scale just as 0, negative and
    // infinite scales do.
    if (!(scale > 0) || !std::isfinite(scale)) scale = UIScreen::mainScreen()->scale();
    entry->scale = scale;
    entry->opaque = opaque;
    // The small allowance keeps float error from adding a pixel: 10.0001 points at scale 2 make
    // 20.0002, which still gives 20, while 10.3 points make 20.6 and give 21.
    const double w = std::ceil(static_cast<double>(size.width) * scale - 1e-3);
    const double h = std::ceil(static_cast<double>(size.height) * scale - 1e-3);
    // NaN fails the first two tests and never reaches the casts; the cap of 1e9 keeps a huge or
    // infinite size convertible to size_t.
    if (w >= 1 && h >= 1 && CGImageSizeIsAcceptable(static_cast<size_t>(std::min(w, 1e9)),
                                                    static_cast<size_t>(std::min(h, 1e9)))) {
        const size_t pw = static_cast<size_t>(w), ph = static_cast<size_t>(h);
        entry->pixels.assign(pw * ph * 4, 0);
        CGContextRef c = CGBitmapContextCreate(entry->pixels.data(), pw, ph, 8, pw * 4, CGColorSpace::deviceRGB(),
                                               kCGImageAlphaPremultipliedLast);
        entry->context = Ref<CGContext>::adopt(c);
        if (c) {
            // Puts the origin at the top left with y down: for 100 pixel rows at scale 2, y = 10
            // points lands at bitmap y 100 - 20 = 80.
            CGContextTranslateCTM(c, 0, static_cast<float>(ph));
            CGContextScaleCTM(c, scale, -scale);
        }
    }
    UIGraphicsPushContext(entry->context.get());
    imageContexts().push_back(std::move(entry));
}

UIImage* UIGraphicsGetImageFromCurrentImageContext() {
    if (imageContexts().empty()) return nullptr;
    ImageContext& top = *imageContexts().back();
    CGContextRef current = UIGraphicsGetCurrentContext();
    if (!top.context || current != top.context.get()) return nullptr;
    CGImageRef image = CGImageCreateWithRGBA(current->width(), current->height(), top.pixels.data(),
                                             top.opaque ? kCGImageAlphaNoneSkipLast : kCGImageAlphaPremultipliedLast,
                                             CGColorSpace::deviceRGB());
    UIImage* result = UIImage::imageWithCGImage(image, top.scale);
    CGImageRelease(image);
    return result;
}

void UIGraphicsEndImageContext() {
    if (imageContexts().empty()) return;
    // Held in a local so that the context searched for below stays alive until the stack has let
    // go of it.
    std::unique_ptr<ImageContext> top = std::move(imageContexts().back());
    imageContexts().pop_back();
    // Pops the context Begin pushed, wherever it is now.
    auto& s = stack();
    // The search runs from the top, so the innermost match goes first; this matters for refused
    // sizes, whose entries are all nullptr and compare equal.
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        if (it->get() == top->context.get()) {
            // A reverse iterator's base() lies one past its element, so stepping on once first
            // gives the forward iterator of the match itself.
            s.erase(std::next(it).base());
            break;
        }
    }
}
