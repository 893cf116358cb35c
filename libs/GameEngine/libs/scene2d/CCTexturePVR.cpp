/*
 * Loads a PVR file into memory, checks its header against a table of known pixel types, cuts the
 * data that follows into mipmap levels and uploads them to GL. The URL entry points reduce to
 * initWithContentsOfFile, which runs unpackPVRData and then createGLTexture on one malloc'd block
 * and frees it afterwards. The two steps share the table row, the top-level size and the list of
 * levels. The upload needs a current GL context.
 */
#include "CCTexturePVR.h"

#include <algorithm>
#include <cstdlib>

#include "CCTexture2D.h"
#include "Foundation/NSStringUtilities.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "Support/ZipUtils.h"
#include "ccTextureConfiguration.h"

NS_IMPLEMENT_CLASS(CCTexturePVR, NSObject)

namespace {

enum : uint32_t {
    kPVRTexturePixelTypeRGBA_4444 = 0x10,
    kPVRTexturePixelTypeRGBA_5551 = 0x11,
    kPVRTexturePixelTypeRGBA_8888 = 0x12,
    kPVRTexturePixelTypeRGB_565 = 0x13,
    kPVRTexturePixelTypeI_8 = 0x16,
    kPVRTexturePixelTypeAI_88 = 0x17,
    kPVRTexturePixelTypePVRTC_2 = 0x18,
    kPVRTexturePixelTypePVRTC_4 = 0x19,
    kPVRTexturePixelTypeBGRA_8888 = 0x1A,
    kPVRTexturePixelTypeA_8 = 0x1B,
};

struct PVRPixelType {
    uint32_t type;
    GLenum internalFormat;
    GLenum format;
    GLenum glType;
    uint32_t bpp;
    bool compressed;
};

// The row number found by unpackPVRData is kept in tableFormatIndex_ and read back by
// createGLTexture. PVRTC rows leave format and glType 0 because glCompressedTexImage2D takes
// neither, and their bpp is not read: the level sizes for them are worked out in unpackPVRData's
// switch.
const PVRPixelType kPixelTypes[] = {
    {kPVRTexturePixelTypeRGBA_4444, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false},
    {kPVRTexturePixelTypeRGBA_5551, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false},
    {kPVRTexturePixelTypeRGBA_8888, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false},
    {kPVRTexturePixelTypeRGB_565, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false},
    {kPVRTexturePixelTypeI_8, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false},
    {kPVRTexturePixelTypeAI_88, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false},
    {kPVRTexturePixelTypePVRTC_2, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 2, true},
    {kPVRTexturePixelTypePVRTC_4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 4, true},
    {kPVRTexturePixelTypeBGRA_8888, GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false},
    {kPVRTexturePixelTypeA_8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false},
};
constexpr int kPixelTypeCount = sizeof(kPixelTypes) / sizeof(kPixelTypes[0]);

// Header fields (little-endian 32-bit words) by byte offset.
enum HeaderField : size_t {
    kHeight = 4,
    kWidth = 8,
    kFlags = 16,
    kDataLength = 20,
    kAlphaBitMask = 40,
    kTag = 44,
};

// Built byte by byte, so neither the alignment of p nor the host's byte order matters: 50 56 52 21
// gives 0x21525650. The caller guarantees four readable bytes.
uint32_t readLE32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool isPvrPowerOfTwo(uint32_t v) { return nextPowerOfTwo(v) == v; }

}  // namespace

CCTexturePVR::~CCTexturePVR() {
    // A load clears retainName_, so an owner taking over the name has to set the flag after
    // loading. A name left by a failed upload is deleted here too.
    if (name_ != 0 && !retainName_) glDeleteTextures(1, &name_);
}

CCTexturePVR* CCTexturePVR::pvrTextureWithContentsOfFile(const std::string& path) {
    return NSMakeAutoreleased<CCTexturePVR>([&](CCTexturePVR* p) { return p->initWithContentsOfFile(path); });
}

CCTexturePVR* CCTexturePVR::pvrTextureWithContentsOfURL(const std::string& url) {
    if (!NSStr::hasPrefix(url, "file://")) return nullptr;
    return pvrTextureWithContentsOfFile(NSStr::percentDecode(url.substr(7)));
}

bool CCTexturePVR::initWithContentsOfURL(const std::string& url) {
    if (!NSStr::hasPrefix(url, "file://")) return false;
    return initWithContentsOfFile(NSStr::percentDecode(url.substr(7)));
}

bool CCTexturePVR::initWithContentsOfFile(const std::string& path) {
    unsigned char* data = nullptr;
    int length;
    const std::string lower = NSStr::lowercase(path);
    if (NSStr::hasSuffix(lower, ".ccz")) length = ccInflateCCZFile(path.c_str(), &data);
    else if (NSStr::hasSuffix(lower, ".gz")) length = ccInflateGZipFile(path.c_str(), &data);
    else length = ccLoadFileIntoMemory(path.c_str(), &data);
    if (length < 0) {
        // data starts as null, so this is harmless when the loader failed before allocating.
        std::free(data);
        return false;
    }

    numberOfMipmaps_ = 0;
    name_ = 0;
    width_ = height_ = 0;
    tableFormatIndex_ = -1;
    hasAlpha_ = false;
    retainName_ = false;

    // The recorded levels point into data, so the upload has to finish before the free; afterwards
    // their addresses must not be followed.
    const bool ok = unpackPVRData(data, static_cast<size_t>(length)) && createGLTexture();
    std::free(data);
    return ok;
}

bool CCTexturePVR::unpackPVRData(const unsigned char* data, size_t length) {
    // The furthest field read ends at byte 48, so this one check covers every header read below.
    if (!data || length < kCCPVRHeaderSize) return false;
    if (readLE32(data + kTag) != kCCPVRTag) return false;

    const uint32_t width = readLE32(data + kWidth);
    const uint32_t height = readLE32(data + kHeight);
    if (!isPvrPowerOfTwo(width) || !isPvrPowerOfTwo(height)) return false;

    // Only the low byte of the flags word selects the type; the higher bits are ignored, so 0x8019
    // reads as 0x19.
    const uint32_t pixelType = readLE32(data + kFlags) & 0xFF;
    int row = -1;
    for (int i = 0; i < kPixelTypeCount; ++i) {
        if (kPixelTypes[i].type == pixelType) {
            row = i;
            break;
        }
    }
    if (row < 0) return false;

    // The levels must lie inside what was read.
    const uint64_t dataLength = readLE32(data + kDataLength);
    // The subtraction cannot wrap, as length was checked above. A 60-byte file may declare at most
    // 8 data bytes; extra bytes at the end are tolerated.
    if (dataLength > length - kCCPVRHeaderSize) return false;

    tableFormatIndex_ = row;
    numberOfMipmaps_ = 0;
    width_ = width;
    height_ = height;
    hasAlpha_ = readLE32(data + kAlphaBitMask) != 0;

    const unsigned char* bytes = data + kCCPVRHeaderSize;
    uint64_t w = width, h = height;
    uint64_t offset = 0;
    while (offset < dataLength) {
        uint64_t blockSize, widthBlocks, heightBlocks, bpp;
        switch (pixelType) {
            case kPVRTexturePixelTypePVRTC_2:
                blockSize = 8 * 4;
                widthBlocks = w / 8;
                heightBlocks = h / 4;
                bpp = 2;
                break;
            case kPVRTexturePixelTypePVRTC_4:
                blockSize = 4 * 4;
                widthBlocks = w / 4;
                heightBlocks = h / 4;
                bpp = 4;
                break;
            case kPVRTexturePixelTypeBGRA_8888:
                if (!ccTextureDeviceFacts().supportsBGRA8888) return false;
                [[fallthrough]];
            default:
                blockSize = 1;
                widthBlocks = w;
                heightBlocks = h;
                bpp = kPixelTypes[row].bpp;
                break;
        }
        // A PVRTC level occupies at least 2 by 2 blocks of 8 bytes. A 4 by 4 image at 4 bpp gives
        // 1 by 1 block, raised to 2 by 2, hence 32 bytes.
        widthBlocks = std::max<uint64_t>(widthBlocks, 2);
        heightBlocks = std::max<uint64_t>(heightBlocks, 2);

        const uint64_t dataSize = widthBlocks * heightBlocks * ((blockSize * bpp) / 8);
        // The last level may be cut short by the end of the data; createGLTexture then decides
        // whether its length suffices.
        const uint64_t packetLength = std::min(dataLength - offset, dataSize);

        // A file needing more levels than the table holds is bad input, not
        // a programming error.
        if (numberOfMipmaps_ + 1 >= CC_PVRMIPMAP_MAX) return false;
        mipmaps_[numberOfMipmaps_].address = bytes + offset;
        mipmaps_[numberOfMipmaps_].len = static_cast<unsigned>(packetLength);
        ++numberOfMipmaps_;

        offset += packetLength;
        w = std::max<uint64_t>(w / 2, 1);
        h = std::max<uint64_t>(h / 2, 1);
    }
    return true;
}

bool CCTexturePVR::createGLTexture() {
    // Without a table row nothing was unpacked, which counts as success only while no levels are
    // recorded.
    if (tableFormatIndex_ < 0) return numberOfMipmaps_ == 0;
    const PVRPixelType& type = kPixelTypes[tableFormatIndex_];

    if (numberOfMipmaps_ > 0) {
        if (name_ != 0) glDeleteTextures(1, &name_);
        glGenTextures(1, &name_);
        // The uploads below go to whichever texture is bound, and this one stays bound on return.
        glBindTexture(GL_TEXTURE_2D, name_);
    }

    // Errors left by earlier calls are not this upload's.
    while (glGetError() != GL_NO_ERROR) {
    }

    // GL by default expects rows padded to 4 bytes, but the levels hold them back to back, so this
    // has to stay in scope for the whole loop.
    CCUnpackAlignment tight;
    // Levels store no dimensions, so the halving here must match unpackPVRData's: 8 by 2, then 4
    // by 1, 2 by 1, 1 by 1.
    uint64_t w = width_, h = height_;
    for (int i = 0; i < numberOfMipmaps_; ++i) {
        const ccPVRMipmap& level = mipmaps_[i];
        if (type.compressed) {
            if (!ccTextureDeviceFacts().supportsPVRTC) return false;
            glCompressedTexImage2D(GL_TEXTURE_2D, i, type.internalFormat, static_cast<GLsizei>(w),
                                   static_cast<GLsizei>(h), 0, static_cast<GLsizei>(level.len), level.address);
        } else {
            // GL reads w × h pixels whatever the level's length says.
            if (w * h > level.len / (type.bpp / 8)) return false;
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(type.internalFormat), static_cast<GLsizei>(w),
                         static_cast<GLsizei>(h), 0, type.format, type.glType, level.address);
        }
        // Checked after each level; a compressed level whose length does not fit its dimensions
        // shows up here as a GL error.
        if (glGetError() != GL_NO_ERROR) return false;
        w = std::max<uint64_t>(w / 2, 1);
        h = std::max<uint64_t>(h / 2, 1);
    }
    return true;
}
