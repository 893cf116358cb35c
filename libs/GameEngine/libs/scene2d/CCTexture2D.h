#pragma once
// One OpenGL ES texture object with what is needed to draw part of it: its GL
// name, its size in pixels (what was uploaded: a power of two for images),
// the size of the useful content inside it, the fraction of the texture the
// content covers (maxS, maxT), its pixel format and whether its colours are
// premultiplied by alpha.
//
// Made from raw pixels, from a platform image (UIImage), from a PVR file and
// from raw PVRTC data. The texture cache owns the shared ones. The GL texture
// is deleted with the object, so the context that made it (or one sharing
// with it) must be current then.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "GL/GLES.h"
#include "ccTypes.h"

class UIImage;

// Pixel formats of uploads (GL internal format = format, type; bytes per pixel).
enum CCTexturePixelFormat : int {
    kCCTexturePixelFormat_RGBA8888 = 1,  // GL_RGBA, GL_UNSIGNED_BYTE; 4
    kCCTexturePixelFormat_RGB565 = 2,    // GL_RGB, GL_UNSIGNED_SHORT_5_6_5; 2
    kCCTexturePixelFormat_A8 = 3,        // GL_ALPHA, GL_UNSIGNED_BYTE; 1
    kCCTexturePixelFormat_AI88 = 4,      // GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE; 2
    kCCTexturePixelFormat_RGBA4444 = 5,  // GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4; 2
    kCCTexturePixelFormat_RGB5A1 = 6,    // GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1; 2
    kCCTexturePixelFormat_Default = kCCTexturePixelFormat_RGBA8888,
};

// Packs `count` RGBA8888 pixels (bytes R, G, B, A) into 16-bit pixels of
// RGBA4444, RGB565 or RGB5A1, keeping the top bits of each channel (no
// rounding, no dithering). Other formats write nothing and answer false.
bool ccPackPixelsTo16Bit(CCTexturePixelFormat format, const uint8_t* rgba, size_t count, uint16_t* out);

// While it lives, GL reads uploaded pixel rows tightly packed (unpack
// alignment 1); the previous alignment comes back after.
class CCUnpackAlignment {
public:
    CCUnpackAlignment();
    ~CCUnpackAlignment();
    CCUnpackAlignment(const CCUnpackAlignment&) = delete;
    CCUnpackAlignment& operator=(const CCUnpackAlignment&) = delete;

private:
    GLint saved_ = 4;
};

class CCTexture2D : public NSObject {
    NS_CLASS(CCTexture2D, NSObject)

    ~CCTexture2D() override;

    // The designated initialiser: a new GL texture (bound, anti-alias
    // parameters) holding `width` × `height` pixels of `format` from `data`
    // (tightly packed rows; nullptr leaves the texture's contents undefined).
    // `contentSize` is in pixels. A format outside 1 to 6 raises
    // NSInternalInconsistencyException with an empty reason. Not premultiplied.
    bool initWithData(const void* data, CCTexturePixelFormat format, unsigned width, unsigned height,
                      CGSize contentSize);
    // Power-of-two padding of the image, the pixel format chosen from its
    // alpha, bits per component and colour space (see the source), 16-bit
    // packing, premultiplied when drawn with alpha. False for nullptr, an image
    // without a bitmap, or one larger than the maximum texture size once
    // rounded up. A default alpha format of AI88 raises "Invalid pixel format".
    bool initWithImage(UIImage* image);
    // PNG file bytes decoded straight into the buffer that is uploaded, where
    // initWithImage would take the decoded pixels as they are (RGBA8888, no
    // conversion): the same texture it makes from that file. False where it
    // would convert, and for what it would refuse; the caller then takes the
    // image route.
    bool initWithPNGData(const uint8_t* bytes, size_t length);
    // A PVR file (plain, ".gz" or ".ccz") through CCTexturePVR; false when it
    // cannot be read. maxS = maxT = 1; premultiplied as PVRImagesHavePremultipliedAlpha says.
    bool initWithPVRFile(const std::string& path);
    // Raw PVRTC bytes of a square image `length` pixels wide at mip `level`,
    // 2 or 4 bits per pixel; false when the device has no PVRTC. The data
    // must hold max(32, length × length × bpp / 8) bytes.
    bool initWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha, int length);

    // --- text (an A8 texture whose coverage is the glyphs'; colour comes
    // from the node drawing it) ---
    // The system font of that name (UIFont), else the custom font the font
    // manager loads under it; false when neither exists. Dimensions in
    // pixels; alignment 0 left, 1 centre, 2 right; words wrap.
    bool initWithString(const std::string& text, CGSize dimensions, int alignment, const std::string& fontName,
                        float fontSize);
    // Sized to the text measured in that font, centred.
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize);
    // `font` is a UIFont or a ZFont; anything else asserts "Invalid font".
    // False when the power-of-two size exceeds the maximum texture size. An
    // empty box still gives a (blank) texture.
    bool initWithString(const std::string& text, CGSize dimensions, int alignment, NSObject* font);

    // "<CCTexture2D = ADDRESS | Name = n | Dimensions = WxH | Coordinates = (maxS, maxT)>".
    std::string description() const override;

    GLuint name() const { return name_; }
    unsigned pixelsWide() const { return width_; }
    unsigned pixelsHigh() const { return height_; }
    // 0 for textures made from PVR data.
    CCTexturePixelFormat pixelFormat() const { return format_; }
    float maxS() const { return maxS_; }
    void setMaxS(float maxS) { maxS_ = maxS; }
    float maxT() const { return maxT_; }
    void setMaxT(float maxT) { maxT_ = maxT; }
    bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
    CGSize contentSizeInPixels() const { return size_; }
    // In points: the pixel content size divided by the effective content scale.
    CGSize contentSize() const;

    // Memory hooks: the data is used in place (no copy is kept); releaseData frees it.
    void* keepData(void* data, unsigned length);
    void releaseData(void* data);

    // --- drawing (client arrays for vertices and texture coordinates and
    // texturing must be enabled by the caller) ---
    // The whole content with its lower-left corner at the point (3D vertices).
    void drawAtPoint(CGPoint point);
    // The whole content stretched over the rect (2D vertices).
    void drawInRect(CGRect rect);

    // --- filters ---
    // Asserts "GL_CLAMP_TO_EDGE should be used in NPOT textures" when a side is
    // not a power of two and a wrap mode is not GL_CLAMP_TO_EDGE.
    void setTexParameters(const ccTexParams* params);
    void setAntiAliasTexParameters();  // linear, clamp
    void setAliasTexParameters();      // nearest, clamp
    // Asserts "Mimpap texture only works in POT textures" unless both sides
    // are powers of two.
    void generateMipmap();

    // --- process-wide settings ---
    // The format images with alpha (or 8 bits or more per component) are
    // uploaded in; RGBA8888 at start.
    static void setDefaultAlphaPixelFormat(CCTexturePixelFormat format);
    static CCTexturePixelFormat defaultAlphaPixelFormat();
    // Whether textures made from PVR data are premultiplied; NO at start.
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool PVRImagesHavePremultipliedAlpha();

private:
    GLuint name_ = 0;
    CGSize size_;
    unsigned width_ = 0;
    unsigned height_ = 0;
    CCTexturePixelFormat format_ = CCTexturePixelFormat(0);
    float maxS_ = 0;
    float maxT_ = 0;
    bool hasPremultipliedAlpha_ = false;
};
