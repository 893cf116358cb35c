#pragma once
// A PVR version 2 texture file (plain, ".gz" or ".ccz"): its 52-byte header,
// the data split into mipmap levels, and the upload of those levels as one GL
// texture, compressed (PVRTC) or not. CCTexture2D's initWithPVRFile wraps it.
//
// Every file is untrusted: one shorter than its header, whose data length
// runs past the end of the file, whose level would make GL read more bytes
// than the file holds, or that needs more mipmap levels than the table has
// room for, is refused like any other bad file (nil, nothing logged).
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSObject.h"
#include "GL/GLES.h"

// Room for mipmap levels; a file needing this many or more is refused.
constexpr int CC_PVRMIPMAP_MAX = 16;
constexpr size_t kCCPVRHeaderSize = 52;
constexpr uint32_t kCCPVRTag = 0x21525650;  // "PVR!"

// One level: where its bytes start in the file data, and how many there are.
struct ccPVRMipmap {
    const unsigned char* address = nullptr;
    unsigned len = 0;
};

class CCTexturePVR : public NSObject {
    NS_CLASS(CCTexturePVR, NSObject)

    ~CCTexturePVR() override;

    // Autoreleased, or nullptr.
    static CCTexturePVR* pvrTextureWithContentsOfFile(const std::string& path);
    // Only "file://" URLs (percent-encoded paths); anything else is nil.
    static CCTexturePVR* pvrTextureWithContentsOfURL(const std::string& url);

    // Reads (a path ending ".ccz" or ".gz" in any case is unpacked first),
    // splits and uploads; false on any failure.
    bool initWithContentsOfFile(const std::string& path);
    bool initWithContentsOfURL(const std::string& url);

    // Checks the header and records the levels (pointers into `data`, which
    // must live until createGLTexture has run).
    bool unpackPVRData(const unsigned char* data, size_t length);
    // Uploads the recorded levels into a new GL texture; with no levels it
    // makes none and succeeds.
    bool createGLTexture();

    GLuint name() const { return name_; }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    bool hasAlpha() const { return hasAlpha_; }
    // When YES, the GL texture outlives this object (a CCTexture2D owns it).
    bool retainName() const { return retainName_; }
    void setRetainName(bool retainName) { retainName_ = retainName; }

    int numberOfMipmaps() const { return numberOfMipmaps_; }
    ccPVRMipmap mipmap(int level) const { return mipmaps_[level]; }
    // Row of the pixel-type table, -1 before unpacking.
    int tableFormatIndex() const { return tableFormatIndex_; }

private:
    ccPVRMipmap mipmaps_[CC_PVRMIPMAP_MAX];
    int numberOfMipmaps_ = 0;
    int tableFormatIndex_ = -1;
    unsigned width_ = 0;
    unsigned height_ = 0;
    GLuint name_ = 0;
    bool hasAlpha_ = false;
    bool retainName_ = false;
};
