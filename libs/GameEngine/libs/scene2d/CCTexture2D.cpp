/*
 * Creates OpenGL textures from raw pixels, decoded images, PNG bytes and PVR data, and draws them
 * as quads. Images and PNGs are placed in a buffer with power-of-two sides, and initWithData
 * uploads it and records which fraction of it is real content. The drawing methods use that
 * fraction to leave the padding out. PVR data bypasses initWithData and fills the whole texture.
 * Two process-wide settings, the default alpha format and the PVR premultiplied flag, are read
 * while a texture loads, so changing them leaves loaded textures as they are.
 */
#include "CCTexture2D.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CCTexturePVR.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGImageDecoding.h"
#include "Foundation/NSException.h"
#include "Foundation/NSStringFormat.h"
#include "Support/CGPointExtension.h"
#include "UIKit/UIImage.h"
#include "ccContentScale.h"
#include "ccTextureConfiguration.h"

NS_IMPLEMENT_CLASS(CCTexture2D, NSObject)

namespace {

CCTexturePixelFormat g_defaultAlphaPixelFormat = kCCTexturePixelFormat_Default;
bool g_PVRHaveAlphaPremultiplied = false;

bool isPowerOfTwoSide(unsigned v) { return nextPowerOfTwo(v) == v; }

}  // namespace

// Rows handed to GL here are tightly packed: with GL's default unpack
// alignment of 4, an A8 or 16-bit texture whose rows are not a multiple of 4
// bytes would be read past the end of its buffer.
CCUnpackAlignment::CCUnpackAlignment() {
    // The old value is kept so that the destructor can put it back; other uploads may rely on it.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &saved_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

CCUnpackAlignment::~CCUnpackAlignment() { glPixelStorei(GL_UNPACK_ALIGNMENT, saved_); }

// Keeps the top bits of each channel and drops the rest without rounding or dithering. `out` needs
// room for `count` values; for a format that is not 16-bit it stays untouched and the result is
// false.
bool ccPackPixelsTo16Bit(CCTexturePixelFormat format, const uint8_t* rgba, size_t count, uint16_t* out) {
    switch (format) {
        // Four bits each, red highest: (255, 128, 64, 32) becomes 0xF842.
        case kCCTexturePixelFormat_RGBA4444:
            for (size_t i = 0; i < count; ++i, rgba += 4)
                out[i] = static_cast<uint16_t>(((rgba[0] >> 4) << 12) | ((rgba[1] >> 4) << 8) |
                                               ((rgba[2] >> 4) << 4) | (rgba[3] >> 4));
            return true;
        // Green gets six bits and alpha is dropped: (255, 128, 64) becomes 0xFC08.
        case kCCTexturePixelFormat_RGB565:
            for (size_t i = 0; i < count; ++i, rgba += 4)
                out[i] = static_cast<uint16_t>(((rgba[0] >> 3) << 11) | ((rgba[1] >> 2) << 5) | (rgba[2] >> 3));
            return true;
        // Alpha shrinks to one bit, set from 128 upwards: (255, 128, 64, 32) becomes 0xFC10, with
        // alpha 0.
        case kCCTexturePixelFormat_RGB5A1:
            for (size_t i = 0; i < count; ++i, rgba += 4)
                out[i] = static_cast<uint16_t>(((rgba[0] >> 3) << 11) | ((rgba[1] >> 3) << 6) |
                                               ((rgba[2] >> 3) << 1) | (rgba[3] >> 7));
            return true;
        default:
            return false;
    }
}

CCTexture2D::~CCTexture2D() {
    // Name 0 means that no texture was made.
    if (name_) glDeleteTextures(1, &name_);
}

bool CCTexture2D::initWithData(const void* data, CCTexturePixelFormat format, unsigned width, unsigned height,
                               CGSize contentSize) {
    // Overwrites name_ without deleting an earlier texture, so an object is to be initialised only
    // once.
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    // width_ and height_ are not set yet, but the assertion in setTexParameters still holds
    // because this filter set clamps both axes.
    setAntiAliasTexParameters();

    GLenum glFormat, type;
    switch (format) {
        case kCCTexturePixelFormat_RGBA8888: glFormat = GL_RGBA, type = GL_UNSIGNED_BYTE; break;
        case kCCTexturePixelFormat_RGB565: glFormat = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5; break;
        case kCCTexturePixelFormat_A8: glFormat = GL_ALPHA, type = GL_UNSIGNED_BYTE; break;
        case kCCTexturePixelFormat_AI88: glFormat = GL_LUMINANCE_ALPHA, type = GL_UNSIGNED_BYTE; break;
        case kCCTexturePixelFormat_RGBA4444: glFormat = GL_RGBA, type = GL_UNSIGNED_SHORT_4_4_4_4; break;
        case kCCTexturePixelFormat_RGB5A1: glFormat = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1; break;
        default: NSException::raise(NSInternalInconsistencyException, "");
    }
    {
        // Lives only for this block, so the caller's alignment is back right after the upload.
        CCUnpackAlignment tight;
        // OpenGL ES wants the internal format to equal the pixel format, hence glFormat twice. The
        // pixels are copied before the call returns, so the caller may free `data` afterwards.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, glFormat, type, data);
    }

    size_ = contentSize;
    width_ = width;
    height_ = height;
    format_ = format;
    // The share of the texture that holds content: a 100x60 image in a 128x64 texture gives
    // 0.78125 and 0.9375.
    maxS_ = contentSize.width / static_cast<float>(width);
    maxT_ = contentSize.height / static_cast<float>(height);
    // Cleared here, so a caller with premultiplied pixels must set the flag after this method, not
    // before.
    hasPremultipliedAlpha_ = false;
    return true;
}

// The format follows the image: with a colour space and alpha (or 8 bits or
// more per component) the default alpha format; with a colour space, no
// alpha and fewer bits RGB565; a mask without colour space A8.
bool CCTexture2D::initWithImage(UIImage* uiImage) {
    CGImage* image = uiImage ? uiImage->CGImage() : nullptr;
    if (!image) return false;

    const unsigned imageWidth = static_cast<unsigned>(image->width());
    const unsigned imageHeight = static_cast<unsigned>(image->height());
    const unsigned POTWide = nextPowerOfTwo(imageWidth);
    const unsigned POTHigh = nextPowerOfTwo(imageHeight);
    const int maxTextureSize = ccTextureDeviceFacts().maxTextureSize;
    // Tested on the padded sides, since those are what GL receives, and before any buffer is
    // allocated.
    if (POTWide > static_cast<unsigned>(maxTextureSize) || POTHigh > static_cast<unsigned>(maxTextureSize))
        return false;

    const CGImageAlphaInfo info = image->alphaInfo();
    const bool hasAlpha = CGImageAlphaInfoHasAlpha(info);
    CGColorSpace* colorSpace = image->colorSpace();

    CCTexturePixelFormat pixelFormat;
    if (colorSpace) {
        pixelFormat = hasAlpha || image->bitsPerComponent() >= 8 ? g_defaultAlphaPixelFormat
                                                                 : kCCTexturePixelFormat_RGB565;
    } else {
        pixelFormat = kCCTexturePixelFormat_A8;
    }

    // The image goes to the top-left corner unscaled, so its pixels are copied
    // (multiplied by alpha where the texture is premultiplied) rather than drawn;
    // the padding stays clear, as a cleared bitmap context would leave it.
    const size_t pixels = size_t(POTWide) * POTHigh;
    void* data = nullptr;
    bool premultiplied = false;
    switch (pixelFormat) {
        case kCCTexturePixelFormat_RGBA8888:
        case kCCTexturePixelFormat_RGBA4444:
        case kCCTexturePixelFormat_RGB5A1:
        case kCCTexturePixelFormat_RGB565: {
            // RGB565 has no alpha to blend with, so the flag stays false there even though
            // straight alpha is still multiplied into the colours below.
            premultiplied = hasAlpha && pixelFormat != kCCTexturePixelFormat_RGB565;
            // Zeroed memory makes the padding transparent black without a separate pass.
            data = std::calloc(pixels, 4);
            if (!data) return false;
            // Only these two layouts hold colours not yet multiplied by alpha. Multiplying the
            // others again would darken translucent pixels.
            const bool straight = info == kCGImageAlphaLast || info == kCGImageAlphaFirst;
            for (unsigned y = 0; y < imageHeight; ++y) {
                // Source rows are as wide as the image, target rows as wide as the texture: for
                // 100 pixels the source steps 400 bytes and the target 512.
                const uint8_t* p = image->pixels() + size_t(y) * imageWidth * 4;
                uint8_t* d = static_cast<uint8_t*>(data) + size_t(y) * POTWide * 4;
                for (unsigned x = 0; x < imageWidth; ++x, p += 4, d += 4) {
                    const unsigned a = p[3];
                    if (straight && a != 255) {
                        // Adding 127 rounds to the nearest value instead of down: 200 at alpha 128
                        // gives (25600 + 127) / 255 = 100.
                        d[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
                        d[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
                        d[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
                    } else {
                        d[0] = p[0];
                        d[1] = p[1];
                        d[2] = p[2];
                    }
                    // Images without alpha get full opacity, whatever their fourth byte holds.
                    d[3] = premultiplied ? static_cast<uint8_t>(a) : 255;
                }
            }
            break;
        }
        case kCCTexturePixelFormat_A8: {
            data = std::calloc(pixels, 1);
            if (!data) return false;
            // A mask keeps its coverage in the fourth byte.
            for (unsigned y = 0; y < imageHeight; ++y) {
                const uint8_t* p = image->pixels() + size_t(y) * imageWidth * 4 + 3;
                uint8_t* d = static_cast<uint8_t*>(data) + size_t(y) * POTWide;
                for (unsigned x = 0; x < imageWidth; ++x, p += 4) d[x] = *p;
            }
            break;
        }
        // Reached when the default alpha format is one without a case above, such as AI88. Nothing
        // has been allocated yet, so there is nothing to free.
        default:
            NSAssert(false, "Invalid pixel format");
            return false;
    }

    // The 16-bit formats are built as RGBA8888 first and then halved to two bytes a pixel, padding
    // included. RGBA8888 and A8 buffers are uploaded as they are.
    if (pixelFormat == kCCTexturePixelFormat_RGBA4444 || pixelFormat == kCCTexturePixelFormat_RGB565 ||
        pixelFormat == kCCTexturePixelFormat_RGB5A1) {
        void* packed = std::malloc(pixels * 2);
        if (!packed) {
            std::free(data);
            return false;
        }
        ccPackPixelsTo16Bit(pixelFormat, static_cast<const uint8_t*>(data), pixels, static_cast<uint16_t*>(packed));
        std::free(data);
        data = packed;
    }

    const CGSize imageSize = CGSizeMake(static_cast<float>(imageWidth), static_cast<float>(imageHeight));
    initWithData(data, pixelFormat, POTWide, POTHigh, imageSize);
    // Has to follow initWithData, which resets the flag.
    hasPremultipliedAlpha_ = premultiplied;
    releaseData(data);
    return true;
}

// Decodes straight into the padded upload buffer, saving the intermediate image that initWithImage
// needs. It serves only RGBA8888: when the default settings pick another format the callback
// offers no buffer, so false does not always mean bad PNG data. No GL texture exists yet at that
// point.
bool CCTexture2D::initWithPNGData(const uint8_t* bytes, size_t length) {
    const unsigned maxTextureSize = static_cast<unsigned>(ccTextureDeviceFacts().maxTextureSize);
    uint8_t* buffer = nullptr;
    unsigned POTWide = 0, POTHigh = 0;
    CGImageDecodedFacts facts;
    const bool decoded = CGImageDecodePNGInto(bytes, length, [&](const CGImageDecodedFacts& f) {
        facts = f;
        POTWide = nextPowerOfTwo(static_cast<unsigned>(f.width));
        POTHigh = nextPowerOfTwo(static_cast<unsigned>(f.height));
        // An empty target offers the decoder no memory to write to; `buffer` is still null here.
        if (POTWide > maxTextureSize || POTHigh > maxTextureSize) return CGImageDecodeTarget{};
        // The format initWithImage would choose; only RGBA8888 takes the pixels as decoded.
        const CCTexturePixelFormat format = f.hasAlpha || f.bitsPerComponent >= 8 ? g_defaultAlphaPixelFormat
                                                                                   : kCCTexturePixelFormat_RGB565;
        if (format != kCCTexturePixelFormat_RGBA8888) return CGImageDecodeTarget{};
        // For a 100x60 image these are 512 and 400 bytes: 112 bytes are cleared at the end of each
        // of the 60 rows, then the 4 rows below the image.
        const size_t rowBytes = size_t(POTWide) * 4, imageRowBytes = f.width * 4;
        buffer = static_cast<uint8_t*>(std::malloc(rowBytes * POTHigh));
        if (!buffer) return CGImageDecodeTarget{};
        // Only the padding is cleared; the decoder writes the rest.
        if (rowBytes > imageRowBytes)
            for (size_t y = 0; y < f.height; ++y) std::memset(buffer + y * rowBytes + imageRowBytes, 0, rowBytes - imageRowBytes);
        std::memset(buffer + f.height * rowBytes, 0, (POTHigh - f.height) * rowBytes);
        return CGImageDecodeTarget{buffer, rowBytes, true};
    });
    if (!decoded) {
        // Decoding can fail after the callback has allocated the buffer; if it never did, freeing
        // null does nothing.
        std::free(buffer);
        return false;
    }
    initWithData(buffer, kCCTexturePixelFormat_RGBA8888, POTWide, POTHigh,
                 CGSizeMake(static_cast<float>(facts.width), static_cast<float>(facts.height)));
    // Alpha in the decoded pixels is treated as already multiplied in, so the flag follows the
    // presence of alpha.
    hasPremultipliedAlpha_ = facts.hasAlpha;
    releaseData(buffer);
    return true;
}

bool CCTexture2D::initWithPVRFile(const std::string& path) {
    CCTexturePVR* pvr = NSMake<CCTexturePVR>([&](CCTexturePVR* p) { return p->initWithContentsOfFile(path); });
    if (!pvr) return false;
    // This object goes on using the GL name and deletes it in its own destructor, so the loader is
    // told to leave the name alone before it is released.
    pvr->setRetainName(true);
    name_ = pvr->name();
    width_ = pvr->width();
    height_ = pvr->height();
    size_ = CGSizeMake(static_cast<float>(width_), static_cast<float>(height_));
    // There is no padding: the content is the whole texture.
    maxS_ = maxT_ = 1.0f;
    hasPremultipliedAlpha_ = g_PVRHaveAlphaPremultiplied;
    pvr->release();
    // Binds name_, so it must come after the name has been taken over.
    setAntiAliasTexParameters();
    return true;
}

bool CCTexture2D::initWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha, int length) {
    // Both checks come before glGenTextures, so refused input leaves no GL texture behind.
    // `length` is the side of a square texture in pixels, not a byte count.
    if (!ccTextureDeviceFacts().supportsPVRTC) return false;
    if (length <= 0 || length > 32768 || (bpp != 2 && bpp != 4)) return false;

    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    setAntiAliasTexParameters();

    GLenum format;
    if (hasAlpha)
        format = bpp == 4 ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
    else
        format = bpp == 4 ? GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
    GLsizei size = length * length * bpp / 8;
    // PVRTC stores at least 2x2 blocks of 8 bytes. A side of 8 at 2 bits works out to 16 bytes and
    // is raised to 32, while a side of 64 at 4 bits stays at 2048.
    if (size < 32) size = 32;
    glCompressedTexImage2D(GL_TEXTURE_2D, level, format, length, length, 0, size, data);

    size_ = CGSizeMake(static_cast<float>(length), static_cast<float>(length));
    width_ = height_ = static_cast<unsigned>(length);
    maxS_ = maxT_ = 1.0f;
    // Raw PVRTC data does not say whether its colours are premultiplied, so the process-wide
    // setting decides at load time.
    hasPremultipliedAlpha_ = g_PVRHaveAlphaPremultiplied;
    return true;
}

std::string CCTexture2D::description() const {
    return NSFormat("<%s = %08X | Name = %i | Dimensions = %ix%i | Coordinates = (%.2f, %.2f)>", className(),
                    reinterpret_cast<uintptr_t>(this), name_, width_, height_, maxS_, maxT_);
}

CGSize CCTexture2D::contentSize() const {
    // size_ is in pixels and the result in points: 100x60 pixels at a factor of 2 give 50x30. The
    // division is done on each call, so a changed factor takes effect without a reload.
    const float s = effectiveContentScaleFactor();
    return CGSizeMake(size_.width / s, size_.height / s);
}

// Makes no copy; the caller gets its own buffer back.
void* CCTexture2D::keepData(void* data, unsigned) { return data; }

// Matches the malloc and calloc of the init methods; a buffer from `new` must not come here.
void CCTexture2D::releaseData(void* data) { std::free(data); }

// --- drawing ----------------------------------------------------------------------

void CCTexture2D::drawAtPoint(CGPoint point) {
    // Corners run bottom left, bottom right, top left, top right. The image's first row lies at t
    // = 0, so the bottom corners take maxT_ to show it upright with y pointing up.
    const GLfloat coordinates[] = {0, maxT_, maxS_, maxT_, 0, 0, maxS_, 0};
    // Leaves the padding out: 128 * 0.78125 gives back the 100 pixels of content. This is the size
    // in pixels, not divided by the content scale factor.
    const GLfloat width = static_cast<GLfloat>(width_) * maxS_;
    const GLfloat height = static_cast<GLfloat>(height_) * maxT_;
    const GLfloat vertices[] = {point.x,         point.y,          0, width + point.x, point.y,          0,
                                point.x,         height + point.y, 0, width + point.x, height + point.y, 0};
    glBindTexture(GL_TEXTURE_2D, name_);
    // The caller must have the vertex and texture coordinate arrays enabled and no buffer object
    // bound, or GL would read these pointers as offsets. They point at locals, which is enough
    // because glDrawArrays reads them before returning; later draws must set their own.
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void CCTexture2D::drawInRect(CGRect rect) {
    const GLfloat coordinates[] = {0, maxT_, maxS_, maxT_, 0, 0, maxS_, 0};
    const GLfloat x = rect.origin.x, y = rect.origin.y;
    // Stretches the content to the rectangle, whatever its own size, with the same corner order as
    // drawAtPoint.
    const GLfloat vertices[] = {x, y, x + rect.size.width, y, x, y + rect.size.height,
                                x + rect.size.width, y + rect.size.height};
    glBindTexture(GL_TEXTURE_2D, name_);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// --- filters ----------------------------------------------------------------------

void CCTexture2D::setTexParameters(const ccTexParams* params) {
    // Repeat modes need both sides to be powers of two; otherwise both axes must clamp.
    NSAssert((isPowerOfTwoSide(width_) && isPowerOfTwoSide(height_)) ||
                 (params->wrapS == GL_CLAMP_TO_EDGE && params->wrapT == GL_CLAMP_TO_EDGE),
             "GL_CLAMP_TO_EDGE should be used in NPOT textures");
    // Filters and wrap modes belong to the bound texture, so it is bound first, and it stays bound
    // afterwards.
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params->minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params->magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params->wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params->wrapT));
}

void CCTexture2D::setAntiAliasTexParameters() {
    // Linear filtering blends neighbouring texels, which smooths scaled or rotated images.
    // Clamping both axes makes this valid for any texture size.
    const ccTexParams params{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    setTexParameters(&params);
}

void CCTexture2D::setAliasTexParameters() {
    // Takes the nearest texel without blending, which keeps hard pixel edges when scaled.
    const ccTexParams params{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    setTexParameters(&params);
}

void CCTexture2D::generateMipmap() {
    // Generating the levels does not switch them on: the minifying filter stays as it was, so a
    // mipmap filter has to be chosen through setTexParameters.
    NSAssert(isPowerOfTwoSide(width_) && isPowerOfTwoSide(height_), "Mimpap texture only works in POT textures");
    glBindTexture(GL_TEXTURE_2D, name_);
    // The entry point exists once the display has resolved the extensions.
    if (glGenerateMipmapOES) glGenerateMipmapOES(GL_TEXTURE_2D);
}

// --- process-wide settings -------------------------------------------------------

void CCTexture2D::setDefaultAlphaPixelFormat(CCTexturePixelFormat format) { g_defaultAlphaPixelFormat = format; }
CCTexturePixelFormat CCTexture2D::defaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat; }
// Read by initWithPVRFile and initWithPVRTCData only, so it must be set before they run; image and
// PNG loading work the flag out from the image itself.
void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    g_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}
bool CCTexture2D::PVRImagesHavePremultipliedAlpha() { return g_PVRHaveAlphaPremultiplied; }
