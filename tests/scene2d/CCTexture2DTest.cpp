/*
 * Makes textures from images, raw data and PVR bytes and compares what they report, or what they
 * draw, with expected results. The helpers build pixel arrays and PVR files, plain or packed as
 * CCZ or gzip; the tests feed these to CCTexture2D, CCTexturePVR or the shared cache and read
 * drawn pixels back through probe. The default alpha format, the content scale and the device
 * facts are global, so a change acts on whatever is made or asked for after it. Refused input
 * gives nullptr or false, while misuse raises an assertion whose text is compared.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "CCTexturePVR.h"
#include "TextureTestSupport.h"

namespace {

// The result is autoreleased, so callers hold a plain pointer and release nothing. An image that
// initWithImage refuses gives nullptr.
CCTexture2D* textureFromImage(UIImage* image) {
    return NSMakeAutoreleased<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImage(image); });
}

std::vector<uint8_t> texture2DSolid(int width, int height, Color4 c) {
    return makePixels(width, height, [&](int, int) { return c; });
}

// Draws the texture with its lower-left corner at (x, y), white, without the colour array.
void drawTexture(CCTexture2D* texture, float x, float y) {
    // While the colour array is enabled GL takes each vertex's colour from it and ignores
    // glColor4f, so the array has to be off for the white to count.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);
    texture->drawAtPoint(CGPointMake(x, y));
    glEnableClientState(GL_COLOR_ARRAY);
}

// --- PVR files, written field by field ---------------------------------------------

struct PVRHeader {
    // The brace lists in the tests depend on this order: {256, 256, 0x19, 43776} sets width,
    // height, pixelType and dataLength and leaves the mask 0 and the tag valid. The file order
    // differs, as pvrFile stores the height first.
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t pixelType = 0x12;
    // The length the header claims; how many bytes really follow is pvrFile's second argument, so
    // a test can make the two disagree.
    uint32_t dataLength = 0;
    uint32_t alphaMask = 0;
    uint32_t tag = kCCPVRTag;
};

// The header followed by `bytes` bytes of data (each pixel of RGBA8888 data red and opaque).
std::vector<uint8_t> pvrFile(const PVRHeader& h, size_t bytes) {
    std::vector<uint8_t> out(kCCPVRHeaderSize, 0);
    // Writes the low byte first whatever the host's byte order: 0x21525651 becomes 51 56 52 21.
    // The index is unchecked, so offset + 3 must lie inside the header.
    auto put = [&](size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 52);
    put(4, h.height);
    put(8, h.width);
    put(16, h.pixelType);
    put(20, h.dataLength);
    put(24, 32);
    put(40, h.alphaMask);
    put(44, h.tag);
    put(48, 1);
    for (size_t i = 0; i < bytes; ++i) out.push_back((i % 4 == 0 || i % 4 == 3) ? 0xFF : 0x00);
    return out;
}

std::vector<uint8_t> pvrFile(const PVRHeader& h) { return pvrFile(h, h.dataLength); }

std::vector<uint8_t> texture2DCcz(const std::vector<uint8_t>& plain) {
    // compressBound gives the largest size the packed data can need; compress then overwrites size
    // with what it used, and only that many bytes are copied out.
    uLongf size = compressBound(plain.size());
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, plain.data(), plain.size());
    std::vector<uint8_t> out = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    const uint32_t n = static_cast<uint32_t>(plain.size());
    // The unpacked length goes high byte first, unlike the PVR fields: 116 bytes are stored as 00
    // 00 00 74.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(n >> s));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(size));
    return out;
}

bool writeGzip(const std::string& path, const std::vector<uint8_t>& plain) {
    gzFile f = gzopen(path.c_str(), "wb");
    if (!f) return false;
    // The result is kept rather than returned so that gzclose still runs after a failed write.
    // gzclose flushes what is buffered, so its own failure counts as well.
    const bool ok = gzwrite(f, plain.data(), static_cast<unsigned>(plain.size())) == static_cast<int>(plain.size());
    return gzclose(f) == Z_OK && ok;
}

}  // namespace

TEST_F(TextureTest, ImagesBecomePowerOfTwoTexturesInTheFormatTheirFactsChoose) {
    struct Case {
        const char* name;
        int width, height;
        CGImageAlphaInfo info;
        size_t bits;
        CGColorSpace* space;
        CCTexturePixelFormat defaultFormat;
        unsigned pixelsWide, pixelsHigh;
        CCTexturePixelFormat format;
        // True in the rows where the source has alpha and the chosen format stores colour and
        // alpha together; with an RGB565 or A8 default the same kind of image reports false.
        bool premultiplied;
    };
    CGColorSpace* rgb = CGColorSpace::deviceRGB();
    CGColorSpace* gray = CGColorSpace::deviceGray();
    // The default format decides for the 8-bit colour images, with or without alpha. The mask
    // becomes A8 and the 4-bit gray image RGB565 although the default is RGBA8888 in both rows.
    const Case cases[] = {
        {"alpha, 100x60", 100, 60, kCGImageAlphaLast, 8, rgb, kCCTexturePixelFormat_RGBA8888, 128, 64,
         kCCTexturePixelFormat_RGBA8888, true},
        {"opaque 8-bit", 64, 64, kCGImageAlphaNone, 8, rgb, kCCTexturePixelFormat_RGBA8888, 64, 64,
         kCCTexturePixelFormat_RGBA8888, false},
        {"opaque 4-bit gray", 10, 3, kCGImageAlphaNone, 4, gray, kCCTexturePixelFormat_RGBA8888, 16, 4,
         kCCTexturePixelFormat_RGB565, false},
        {"mask", 16, 8, kCGImageAlphaOnly, 8, nullptr, kCCTexturePixelFormat_RGBA8888, 16, 8,
         kCCTexturePixelFormat_A8, false},
        {"alpha as RGBA4444", 5, 5, kCGImageAlphaLast, 8, rgb, kCCTexturePixelFormat_RGBA4444, 8, 8,
         kCCTexturePixelFormat_RGBA4444, true},
        {"opaque as RGB5A1", 1, 1, kCGImageAlphaNone, 8, rgb, kCCTexturePixelFormat_RGB5A1, 1, 1,
         kCCTexturePixelFormat_RGB5A1, false},
        {"alpha with an RGB565 default", 3, 3, kCGImageAlphaLast, 8, rgb, kCCTexturePixelFormat_RGB565, 4, 4,
         kCCTexturePixelFormat_RGB565, false},
        {"alpha with an A8 default", 2, 2, kCGImageAlphaLast, 8, rgb, kCCTexturePixelFormat_A8, 2, 2,
         kCCTexturePixelFormat_A8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCTexture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
        UIImage* image = makeImage(c.width, c.height, texture2DSolid(c.width, c.height, {200, 100, 50, 255}), c.info, c.bits,
                                   c.space);
        CCTexture2D* texture = textureFromImage(image);
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->name(), 0u);
        EXPECT_EQ(texture->pixelsWide(), c.pixelsWide);
        EXPECT_EQ(texture->pixelsHigh(), c.pixelsHigh);
        EXPECT_EQ(texture->pixelFormat(), c.format);
        EXPECT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(float(c.width), float(c.height)));
        EXPECT_FLOAT_EQ(texture->maxS(), float(c.width) / float(c.pixelsWide));
        EXPECT_FLOAT_EQ(texture->maxT(), float(c.height) / float(c.pixelsHigh));
    }
    // The case the texture table names.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexturePixelFormat_RGBA8888);
    CCTexture2D* t = textureFromImage(makeImage(100, 60, texture2DSolid(100, 60, {1, 2, 3, 4})));
    EXPECT_EQ(t->maxS(), 0.78125f);
    EXPECT_EQ(t->maxT(), 0.9375f);
}

TEST_F(TextureTest, SixteenBitPackingKeepsTheTopBitsOfEachChannel) {
    struct Case {
        CCTexturePixelFormat format;
        std::vector<uint8_t> rgba;
        uint16_t packed;
    };
    // Each channel is cut, not rounded. For FF 80 10 in RGB565 the red is 31, the green 0x80 >> 2
    // = 32 and the blue 0x10 >> 3 = 2, which gives F800 + 0400 + 0002 = FC02. RGB5A1 keeps only
    // the top bit of alpha, so 7F gives 0 and 80 gives 1.
    const Case cases[] = {
        {kCCTexturePixelFormat_RGBA4444, {0xFF, 0x80, 0x10, 0xFF}, 0xF81F},
        {kCCTexturePixelFormat_RGB565, {0xFF, 0x80, 0x10, 0x00}, 0xFC02},
        {kCCTexturePixelFormat_RGB5A1, {0xFF, 0x80, 0x10, 0x7F}, 0xFC04},
        {kCCTexturePixelFormat_RGB5A1, {0xFF, 0x80, 0x10, 0x80}, 0xFC05},
        {kCCTexturePixelFormat_RGB5A1, {0x07, 0x07, 0x07, 0xFF}, 0x0001},
    };
    for (const Case& c : cases) {
        uint16_t out = 0;
        ASSERT_TRUE(ccPackPixelsTo16Bit(c.format, c.rgba.data(), 1, &out));
        EXPECT_EQ(out, c.packed) << "format " << int(c.format);
    }
    uint16_t untouched = 0x1234;
    EXPECT_FALSE(ccPackPixelsTo16Bit(kCCTexturePixelFormat_RGBA8888, cases[0].rgba.data(), 1, &untouched));
    EXPECT_EQ(untouched, 0x1234);
}

TEST_F(TextureTest, ImagesDrawUprightWithThePaddingOutOfView) {
    // 100 × 60: the top-left 20 × 20 red, the rest blue, drawn at the origin.
    const auto pixels = makePixels(100, 60, [](int x, int y) {
        // y counts rows from the top here, while probe counts from the bottom: image row 4 of 60
        // is seen at y = 55.
        return x < 20 && y < 20 ? Color4{255, 0, 0, 255} : Color4{0, 0, 255, 255};
    });
    CCTexture2D* texture = textureFromImage(makeImage(100, 60, pixels));
    ASSERT_NE(texture, nullptr);
    drawTexture(texture, 0, 0);
    expectColorNear(probe(5, 55), {255, 0, 0, 255});  // the image's top-left corner is at the top
    expectColorNear(probe(5, 5), {0, 0, 255, 255});
    expectColorNear(probe(50, 30), {0, 0, 255, 255});
    // y = 62 lies in the four rows that pad 60 up to 64, so padding drawn by mistake would show
    // here.
    expectColorNear(probe(50, 62), {0, 0, 0, 255});  // above the content: nothing drawn

    // An RGBA4444 upload keeps four bits per channel: FF 80 10 reads back as FF 88 11.
    clear();
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexturePixelFormat_RGBA4444);
    CCTexture2D* packed = textureFromImage(makeImage(4, 4, texture2DSolid(4, 4, {0xFF, 0x80, 0x10, 0xFF})));
    drawTexture(packed, 10, 10);
    expectColorNear(probe(12, 12), {0xFF, 0x88, 0x11, 255});
}

TEST_F(TextureTest, ImagesBeyondTheMaximumTextureSizeGiveNil) {
    EXPECT_EQ(textureFromImage(makeImage(2049, 1, texture2DSolid(2049, 1, {1, 1, 1, 255}))), nullptr);
    EXPECT_NE(textureFromImage(makeImage(2048, 1, texture2DSolid(2048, 1, {1, 1, 1, 255}))), nullptr);
    ccSetTextureDeviceFactsQuery([] {
        CCTextureDeviceFacts facts;
        facts.maxTextureSize = 1024;
        return facts;
    });
    EXPECT_EQ(textureFromImage(makeImage(1, 2048, texture2DSolid(1, 2048, {1, 1, 1, 255}))), nullptr);
    EXPECT_EQ(textureFromImage(nullptr), nullptr);
}

TEST_F(TextureTest, ContentSizeInPointsFollowsTheScaleAtEachCall) {
    CCTexture2D* texture = NSMakeAutoreleased<CCTexture2D>([](CCTexture2D* t) {
        return t->initWithData(nullptr, kCCTexturePixelFormat_RGBA8888, 128, 128, CGSizeMake(128, 128));
    });
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->contentSize(), CGSizeMake(128, 128));
    // Changed after the texture exists: contentSize divides at each call, 128 / 2 = 64, and keeps
    // no earlier result, while the pixel size does not depend on the scale.
    ccContentScaleFactor = 2;
    EXPECT_EQ(texture->contentSize(), CGSizeMake(64, 64));
    EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(128, 128));
}

// assertionReason gives the text of the assertion raised, or an empty string when nothing is
// raised, as the power-of-two checks show. Texts are compared letter for letter, so the spelling
// in the asserts and here must change together.
TEST_F(TextureTest, MisuseAsserts) {
    auto make = [](unsigned w, unsigned h, CCTexturePixelFormat f) {
        return NSMakeAutoreleased<CCTexture2D>(
            [&](CCTexture2D* t) { return t->initWithData(nullptr, f, w, h, CGSizeMake(float(w), float(h))); });
    };
    CCTexture2D* npot = make(100, 100, kCCTexturePixelFormat_RGBA8888);
    EXPECT_EQ(assertionReason([&] { npot->generateMipmap(); }), "Mimpap texture only works in POT textures");
    const ccTexParams repeat{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE};
    EXPECT_EQ(assertionReason([&] { npot->setTexParameters(&repeat); }),
              "GL_CLAMP_TO_EDGE should be used in NPOT textures");
    CCTexture2D* pot = make(64, 32, kCCTexturePixelFormat_A8);
    EXPECT_EQ(assertionReason([&] { pot->generateMipmap(); }), "");
    EXPECT_EQ(assertionReason([&] { pot->setTexParameters(&repeat); }), "");

    // Caught by hand because the reason is empty here, and assertionReason would give the same
    // empty text had nothing been raised.
    try {
        make(4, 4, CCTexturePixelFormat(9));
        ADD_FAILURE() << "an unknown format must raise";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInternalInconsistencyException);
        EXPECT_EQ(e.reason(), "");
    }
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexturePixelFormat_AI88);
    EXPECT_EQ(assertionReason([] { textureFromImage(makeImage(2, 2, texture2DSolid(2, 2, {1, 2, 3, 4}))); }),
              "Invalid pixel format");
}

TEST_F(TextureTest, DescriptionNamesTheTextureAndItsCoordinates) {
    CCTexture2D* texture = textureFromImage(makeImage(100, 60, texture2DSolid(100, 60, {1, 2, 3, 4})));
    const std::string d = texture->description();
    EXPECT_EQ(d.rfind("<CCTexture2D = ", 0), 0u) << d;
    EXPECT_NE(d.find(" | Name = " + std::to_string(texture->name()) + " | Dimensions = 128x64 | Coordinates = (0.78, 0.94)>"),
              std::string::npos)
        << d;
}

// --- PVR ------------------------------------------------------------------------------------

TEST_F(TextureTest, PVRDataSplitsIntoLevelsOrIsRefused) {
    struct Case {
        const char* name;
        PVRHeader header;
        long fileBytes;  // after the header; -1: as the data length says
        bool ok;
        std::vector<unsigned> levels;
    };
    // A level takes width × height × bits / 8 bytes, and the sides halve from level to level.
    // PVRTC4 at 256 × 256 starts at 32768 and falls by four until the floor of 32 bytes: nine
    // levels, 43776 bytes in all. A data length of 33000 leaves 232 bytes for the second level,
    // which is kept cut short. At 4 bytes per level 60 bytes give fifteen levels, and a sixteenth
    // makes the whole file refused.
    const Case cases[] = {
        {"PVRTC4 256, full chain", {256, 256, 0x19, 43776}, -1, true,
         {32768, 8192, 2048, 512, 128, 32, 32, 32, 32}},
        {"PVRTC4 256, chain cut by the data length", {256, 256, 0x19, 33000}, -1, true, {32768, 232}},
        {"PVRTC2 16x8", {16, 8, 0x18, 32}, -1, true, {32}},
        {"RGBA8888 128x64", {128, 64, 0x12, 32768}, -1, true, {32768}},
        {"data shorter than the first level", {128, 64, 0x12, 1000}, -1, true, {1000}},
        {"data length 0", {128, 64, 0x12, 0}, -1, true, {}},
        {"fifteen levels", {1, 1, 0x1B, 60}, -1, true, std::vector<unsigned>(15, 4)},
        {"sixteen levels", {1, 1, 0x1B, 64}, -1, false, {}},
        {"wrong tag", {4, 4, 0x12, 64, 0, 0x21525651}, -1, false, {}},
        {"width 100", {100, 64, 0x12, 64}, -1, false, {}},
        {"height 48", {64, 48, 0x12, 64}, -1, false, {}},
        {"unknown pixel type", {4, 4, 0x14, 64}, -1, false, {}},
        {"data length beyond the file", {128, 64, 0x12, 32768}, 100, false, {}},
        {"BGRA8888 without device support", {4, 4, 0x1A, 64}, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file =
            pvrFile(c.header, c.fileBytes < 0 ? c.header.dataLength : size_t(c.fileBytes));
        Ref<CCTexturePVR> pvr = Ref<CCTexturePVR>::adopt(new CCTexturePVR());
        ASSERT_EQ(pvr->unpackPVRData(file.data(), file.size()), c.ok);
        if (!c.ok) continue;
        std::vector<unsigned> levels;
        // Levels lie back to back after the header, and their addresses point into file itself,
        // not into a copy. The buffer must therefore outlive any use of them.
        size_t offset = kCCPVRHeaderSize;
        for (int i = 0; i < pvr->numberOfMipmaps(); ++i) {
            levels.push_back(pvr->mipmap(i).len);
            EXPECT_EQ(pvr->mipmap(i).address, file.data() + offset);
            offset += pvr->mipmap(i).len;
        }
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(pvr->width(), c.header.width);
        EXPECT_EQ(pvr->height(), c.header.height);
    }
    // Shorter than its header.
    const std::vector<uint8_t> header = pvrFile(PVRHeader{}, 0);
    Ref<CCTexturePVR> pvr = Ref<CCTexturePVR>::adopt(new CCTexturePVR());
    EXPECT_FALSE(pvr->unpackPVRData(header.data(), kCCPVRHeaderSize - 1));
    EXPECT_FALSE(pvr->unpackPVRData(nullptr, 0));
    EXPECT_TRUE(pvr->unpackPVRData(header.data(), header.size()));
    EXPECT_FALSE(pvr->hasAlpha());
    PVRHeader alpha;
    // Both headers have pixel type 0x12, so hasAlpha follows the mask and not the type. The same
    // object is unpacked again, and its answer must come from the newest header.
    alpha.alphaMask = 0xFF;
    const std::vector<uint8_t> withAlpha = pvrFile(alpha, 0);
    EXPECT_TRUE(pvr->unpackPVRData(withAlpha.data(), withAlpha.size()));
    EXPECT_TRUE(pvr->hasAlpha());
}

TEST_F(TextureTest, PVRFilesLoadPlainOrCompressedInAnyCase) {
    PVRHeader red;  // 4 × 4 RGBA8888, one level of opaque red
    red.dataLength = 64;
    const std::vector<uint8_t> plain = pvrFile(red);
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("red.pvr"), plain));
    // The file is written under the upper-case name, so it is the check of the extension, not the
    // file lookup, that has to ignore case.
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("MAP.PVR.CCZ"), texture2DCcz(plain)));
    ASSERT_TRUE(writeGzip(bundle_.file("red.pvr.gz"), plain));

    CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
    for (const char* name : {"red.pvr", "MAP.PVR.CCZ", "red.pvr.gz"}) {
        SCOPED_TRACE(name);
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->name(), 0u);
        EXPECT_EQ(texture->pixelsWide(), 4u);
        EXPECT_EQ(texture->pixelFormat(), CCTexturePixelFormat(0));
        EXPECT_EQ(texture->maxS(), 1.0f);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        // Without the clear, red left by the previous file would pass for this one.
        clear();
        drawTexture(texture, 20, 20);
        expectColorNear(probe(22, 22), {255, 0, 0, 255});
    }
}

TEST_F(TextureTest, PVRFilesThatCannotBeUploadedGiveNil) {
    PVRHeader empty;
    empty.width = 128;
    empty.height = 64;
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("empty.pvr"), pvrFile(empty)));
    PVRHeader shortLevel = empty;  // one level that GL would read past the end of
    // A 128 × 64 level of RGBA8888 needs 32768 bytes. CCTexturePVR accepts a first level of 1000,
    // as the table test shows, so the refusal comes later, when the texture is made.
    shortLevel.dataLength = 1000;
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("short.pvr"), pvrFile(shortLevel)));
    PVRHeader compressed{256, 256, 0x19, 43776};
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("tc.pvr"), pvrFile(compressed)));
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("garbage.pvr.ccz"), {'C', 'C', 'Z', '!', 1, 2, 3}));

    auto load = [&](const std::string& name) {
        return NSMakeAutoreleased<CCTexture2D>(
            [&](CCTexture2D* t) { return t->initWithPVRFile(bundle_.file(name)); });
    };
    // Data length 0: no levels, no GL texture, still a texture.
    CCTexture2D* none = load("empty.pvr");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->name(), 0u);
    EXPECT_EQ(none->pixelsWide(), 128u);
    EXPECT_EQ(load("short.pvr"), nullptr);
    EXPECT_EQ(load("tc.pvr"), nullptr);  // the driver has no PVRTC
    EXPECT_EQ(load("garbage.pvr.ccz"), nullptr);
    EXPECT_EQ(load("missing.pvr"), nullptr);
    EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfURL("http://example.com/a.pvr"), nullptr);
    EXPECT_NE(CCTexturePVR::pvrTextureWithContentsOfURL("file://" + bundle_.file("empty.pvr")), nullptr);

    // Raw PVRTC data is refused where the device has none.
    const std::vector<uint8_t> raw(512, 0);
    // 512 bytes are what a 32 × 32 image at 4 bits per pixel takes, so the size is right and the
    // format alone causes the refusal.
    EXPECT_EQ(NSMakeAutoreleased<CCTexture2D>(
                  [&](CCTexture2D* t) { return t->initWithPVRTCData(raw.data(), 0, 4, true, 32); }),
              nullptr);
}
