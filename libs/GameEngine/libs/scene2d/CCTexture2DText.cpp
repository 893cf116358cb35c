// The text initialisers of CCTexture2D: strings rendered with a system or
// custom font into an alpha-only texture.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CCTexture2D.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "CustomFontStringDrawing.h"
#include "FontManager.h"
#include "Foundation/NSException.h"
#include "Support/CGPointExtension.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIStringDrawing.h"
#include "ZFont.h"
#include "ccTextureConfiguration.h"

namespace {

// The system font of the name, else the custom one; nullptr when neither.
NSObject* fontNamed(const std::string& name, float size) {
    if (UIFont* font = UIFont::fontWithName(name, size)) return font;
    return FontManager::sharedManager()->zFontWithName(name, size);
}

// Converts one side of the text box to a texture side. The clamp comes before the cast because
// converting a float outside the range of unsigned is undefined. NaN and infinity count as 1, and
// so do zero and negative sizes. A side of 100.0 becomes 100 and then 128.
unsigned pixelSide(float points) {
    const float v = std::isfinite(points) ? std::clamp(points, 1.0f, 65536.0f) : 1.0f;
    return nextPowerOfTwo(static_cast<unsigned>(v));
}

}  // namespace

bool CCTexture2D::initWithString(const std::string& text, CGSize dimensions, int alignment,
                                 const std::string& fontName, float fontSize) {
    NSObject* font = fontNamed(fontName, fontSize);
    return font && initWithString(text, dimensions, alignment, font);
}

bool CCTexture2D::initWithString(const std::string& text, const std::string& fontName, float fontSize) {
    NSObject* font = fontNamed(fontName, fontSize);
    if (!font) return false;
    // The cast to ZFont relies on fontNamed returning either a UIFont or a ZFont, so whatever is
    // not the first must be the second.
    const CGSize size = NSCast<UIFont>(font) ? sizeWithFont(text, static_cast<UIFont*>(font))
                                             : sizeWithZFont(text, static_cast<ZFont*>(font));
    return initWithString(text, size, 1, font);
}

bool CCTexture2D::initWithString(const std::string& text, CGSize dimensions, int alignment, NSObject* font) {
    auto* uiFont = NSCast<UIFont>(font);
    auto* zFont = NSCast<ZFont>(font);
    NSAssert(uiFont || zFont, "Invalid font");

    const unsigned POTWide = pixelSide(dimensions.width);
    const unsigned POTHigh = pixelSide(dimensions.height);
    const int maxTextureSize = ccTextureDeviceFacts().maxTextureSize;
    // Checked before anything is allocated, so this exit has nothing to free.
    if (POTWide > static_cast<unsigned>(maxTextureSize) || POTHigh > static_cast<unsigned>(maxTextureSize))
        return false;

    // Zeroed bytes mean no coverage, so pixels that no glyph touches stay transparent. One byte
    // per pixel and rows of POTWide bytes give the tightly packed layout initWithData expects.
    void* data = std::calloc(size_t(POTWide) * POTHigh, 1);
    if (!data) return false;
    CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
    CGContextRef context = CGBitmapContextCreate(data, POTWide, POTHigh, 8, POTWide, gray, kCGImageAlphaNone);
    CGColorSpaceRelease(gray);
    if (!context) {
        std::free(data);
        return false;
    }
    // White glyphs write their coverage as gray values up to 255, which the A8 upload then reads
    // as alpha.
    CGContextSetGrayFillColor(context, 1.0f, 1.0f);
    // The bitmap context has its origin at the bottom, while UIKit text runs down from the top.
    // These two calls map y to POTHigh - y: with a height of 64, y = 10 lands at 54, which is 10
    // below the top edge.
    CGContextTranslateCTM(context, 0.0f, static_cast<float>(POTHigh));
    CGContextScaleCTM(context, 1.0f, -1.0f);
    // UIKit string drawing goes to the current context, so the push must come before it and the
    // pop must balance it.
    UIGraphicsPushContext(context);
    const CGRect box = CGRectMake(0, 0, dimensions.width, dimensions.height);
    const auto align = static_cast<UITextAlignment>(std::clamp(alignment, 0, 2));
    if (uiFont) ::drawInRect(text, box, uiFont, UILineBreakModeWordWrap, align);
    else ::drawInRect(text, box, zFont, UILineBreakModeWordWrap, align);
    UIGraphicsPopContext();

    // Repeats the treatment of odd sizes in pixelSide, except that an empty side stays 0 here: the
    // texture is at least one pixel wide while its content may be empty.
    auto side = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
    initWithData(data, kCCTexturePixelFormat_A8, POTWide, POTHigh,
                 CGSizeMake(side(dimensions.width), side(dimensions.height)));
    // The context draws into data, so it goes before the buffer does.
    CGContextRelease(context);
    releaseData(data);
    return true;
}
