// Particle property lists: every key into its setting, the texture by file
// name or from the embedded Base64 of a gzip or zlib image, and the files
// that cannot make a system.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "CCParticleSystemPoint.h"
#include "CCParticleSystemQuad.h"
#include "Foundation/NSData.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"
#include "Support/CGPointExtension.h"
#include "TextureTestSupport.h"

namespace {

// Deflated with a gzip (windowBits 31) or zlib (15) wrapper.
std::vector<uint8_t> particleCompress(const std::vector<uint8_t>& in, int windowBits) {
    z_stream z{};
    // The wrapper is chosen here, before any input is given: windowBits 15 is a 32 KB window with
    // a zlib header, and adding 16, which makes 31, asks for a gzip header over the same window.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound is asked for after deflateInit2, so that it takes these settings into account. The
    // buffer must hold the whole result, because the single Z_FINISH call below returns
    // Z_STREAM_END only if everything fits.
    std::vector<uint8_t> out(deflateBound(&z, in.size()) + 32);
    z.next_in = const_cast<uint8_t*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer to the bytes written. Left at its full size, it would put trailing zeros
    // after the stream into the Base64 text.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

using Entries = std::vector<std::pair<std::string, NSObject*>>;

NSNumber* particleNum(double v) { return NSNumber::numberWithDouble(v); }
NSString* particleStr(const std::string& s) { return NSString::stringWithString(s); }

// A gravity-mode file of a 4 × 4 texture named "blob.png".
Entries gravityFile() {
    // Values differ between related keys, so a setting read from its neighbour's key shows up.
    // Some keys are left out on purpose: there is no variance for green and blue of the start
    // colour, for example, and the first test expects 0 for them.
    return {{"maxParticles", particleNum(40)},
            {"angle", particleNum(90)},
            {"angleVariance", particleNum(10)},
            {"duration", particleNum(-1)},
            {"blendFuncSource", particleNum(770)},
            {"blendFuncDestination", particleNum(1)},
            {"startColorRed", particleNum(1)},
            {"startColorGreen", particleNum(0.5)},
            {"startColorBlue", particleNum(0.25)},
            {"startColorAlpha", particleNum(1)},
            {"startColorVarianceRed", particleNum(0.1)},
            {"startColorVarianceAlpha", particleNum(0.2)},
            {"finishColorRed", particleNum(0)},
            {"finishColorGreen", particleNum(0.125)},
            {"finishColorBlue", particleNum(1)},
            {"finishColorAlpha", particleNum(0.5)},
            {"finishColorVarianceBlue", particleNum(0.3)},
            {"startParticleSize", particleNum(32)},
            {"startParticleSizeVariance", particleNum(4)},
            {"finishParticleSize", particleNum(-1)},
            {"finishParticleSizeVariance", particleNum(2)},
            {"sourcePositionx", particleNum(160)},
            {"sourcePositiony", particleStr("240")},  // numeric strings read as numbers
            {"sourcePositionVariancex", particleNum(5)},
            {"sourcePositionVariancey", particleNum(6)},
            {"rotationStart", particleNum(10)},
            {"rotationStartVariance", particleNum(1)},
            {"rotationEnd", particleNum(20)},
            {"rotationEndVariance", particleNum(2)},
            {"emitterType", particleNum(0)},
            {"gravityx", particleNum(3)},
            {"gravityy", particleNum(-9)},
            {"speed", particleNum(100)},
            {"speedVariance", particleNum(15)},
            {"radialAcceleration", particleNum(-7)},
            {"radialAccelVariance", particleNum(1.5)},
            {"tangentialAcceleration", particleNum(8)},
            {"tangentialAccelVariance", particleNum(2.5)},
            {"particleLifespan", particleNum(2)},
            {"particleLifespanVariance", particleNum(0.5)},
            {"textureFileName", particleStr("blob.png")}};
}

// Gives each test a fresh blob.png and the means to build a property list from gravityFile() with
// one entry changed. The tests then load it by the name that writeFile() returns.
class ParticleFileTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        pixels_ = makePixels(4, 4, [](int, int) { return Color4{255, 255, 255, 255}; });
        writePNG("blob.png", 4, 4, pixels_);
    }

    // Writes the entries as an XML property list into the bundle; answers its name.
    std::string writeFile(const std::string& name, const Entries& entries) {
        // The entries go through a real file, so the numbers and strings are read back as the
        // loader would meet them. Calling this again with the same name replaces the file, which
        // the loops below rely on when they reuse one name for several cases.
        NSMutableDictionary* dict = NSMutableDictionary::dictionary();
        for (const auto& [key, value] : entries) dict->setObject(value, key);
        EXPECT_TRUE(NSPropertyListSerialization::writePropertyListToFile(dict, bundle_.file(name), true));
        return name;
    }
    // Takes the entries by value, so the caller's list stays as it was and one base list can serve
    // several cases. A key that is present is replaced in place: "emitterType" goes from 0 to 1
    // without a second entry. A key that is absent, such as "textureImageData", is appended.
    static Entries with(Entries entries, const std::string& key, NSObject* value) {
        for (auto& [k, v] : entries)
            if (k == key) {
                v = value;
                return entries;
            }
        entries.emplace_back(key, value);
        return entries;
    }
    // Also works on a copy. A key that is not there leaves the list unchanged and reports nothing,
    // so a misspelt key would silently test the complete file.
    static Entries without(Entries entries, const std::string& key) {
        std::erase_if(entries, [&](const auto& e) { return e.first == key; });
        return entries;
    }
    // Builds the text in the order the loader must undo: pixels to PNG, PNG to a compressed
    // stream, stream to Base64.
    std::string embedded(int windowBits) const {
        const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(4, 4, pixels_);
        const std::vector<uint8_t> packed = particleCompress(png, windowBits);
        return NSBase64Encode(packed.data(), packed.size());
    }

    // Opaque white RGBA, 4 × 4 × 4 = 64 bytes. It is the source of both blob.png and the embedded
    // images.
    std::vector<uint8_t> pixels_;
};

TEST_F(ParticleFileTest, GravityFileSetsEverything) {
    CCParticleSystemQuad* s = CCParticleSystemQuad::particleWithFile(writeFile("g.plist", gravityFile()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->totalParticles(), 40u);
    EXPECT_EQ(s->angle(), 90);
    EXPECT_EQ(s->angleVar(), 10);
    EXPECT_EQ(s->duration(), -1);
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE}));
    EXPECT_TRUE(s->blendAdditive());
    EXPECT_EQ(s->startColor(), (ccColor4F{1, 0.5f, 0.25f, 1}));
    // Only red and alpha have a variance in the file; green and blue have no key and come out as
    // 0.
    EXPECT_EQ(s->startColorVar(), (ccColor4F{0.1f, 0, 0, 0.2f}));
    EXPECT_EQ(s->endColor(), (ccColor4F{0, 0.125f, 1, 0.5f}));
    EXPECT_EQ(s->endColorVar(), (ccColor4F{0, 0, 0.3f, 0}));
    EXPECT_EQ(s->startSize(), 32);
    EXPECT_EQ(s->startSizeVar(), 4);
    EXPECT_EQ(s->endSize(), -1);
    EXPECT_EQ(s->endSizeVar(), 2);
    // The source position moves the node; the birth area stays centred on it.
    EXPECT_EQ(s->position(), ccp(160, 240));
    EXPECT_EQ(s->sourcePosition(), CGPointZero);
    EXPECT_EQ(s->posVar(), ccp(5, 6));
    EXPECT_EQ(s->startSpin(), 10);
    EXPECT_EQ(s->startSpinVar(), 1);
    EXPECT_EQ(s->endSpin(), 20);
    EXPECT_EQ(s->endSpinVar(), 2);
    EXPECT_EQ(s->emitterMode(), kCCParticleModeGravity);
    EXPECT_EQ(s->gravity(), ccp(3, -9));
    EXPECT_EQ(s->speed(), 100);
    EXPECT_EQ(s->speedVar(), 15);
    EXPECT_EQ(s->radialAccel(), -7);
    EXPECT_EQ(s->radialAccelVar(), 1.5f);
    EXPECT_EQ(s->tangentialAccel(), 8);
    EXPECT_EQ(s->tangentialAccelVar(), 2.5f);
    EXPECT_EQ(s->life(), 2);
    EXPECT_EQ(s->lifeVar(), 0.5f);
    EXPECT_EQ(s->emissionRate(), 20);  // 40 / 2
    // The cache is asked for the bare name written in the file, so this also fixes the key under
    // which the loader stores the texture.
    EXPECT_EQ(s->texture(), CCTextureCache::sharedTextureCache()->textureForKey("blob.png"));
    // The whole texture: 4 × 4 pixels of a 4 × 4 texture.
    EXPECT_EQ(s->quads()[39].tr.texCoords, (ccTex2F{1, 0}));

    // Sent to the point class, the same file makes a point system.
    CCParticleSystemPoint* p = CCParticleSystemPoint::particleWithFile("g.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->startSize(), 32);
    // Without "emitterType" the file is read in gravity mode.
    CCParticleSystemQuad* plain = CCParticleSystemQuad::particleWithFile(writeFile("n.plist", without(gravityFile(), "emitterType")));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->emitterMode(), kCCParticleModeGravity);
    EXPECT_EQ(plain->gravity(), ccp(3, -9));
}

TEST_F(ParticleFileTest, RadiusFileAndSpecialValues) {
    // Only the mode changes. The gravity keys stay in the file, so a radius system must load
    // although settings of the other mode are present.
    Entries radius = with(gravityFile(), "emitterType", particleNum(1));
    radius.emplace_back("maxRadius", particleNum(100));
    radius.emplace_back("maxRadiusVariance", particleNum(10));
    radius.emplace_back("minRadius", particleNum(-1));
    radius.emplace_back("rotatePerSecond", particleNum(45));
    radius.emplace_back("rotatePerSecondVariance", particleNum(5));
    CCParticleSystemQuad* s = CCParticleSystemQuad::particleWithFile(writeFile("r.plist", radius));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->startRadius(), 100);
    EXPECT_EQ(s->startRadiusVar(), 10);
    EXPECT_EQ(s->endRadius(), -1);
    // The file has no "minRadiusVariance", so this checks the value used for a missing key.
    EXPECT_EQ(s->endRadiusVar(), 0);
    EXPECT_EQ(s->rotatePerSecond(), 45);
    EXPECT_EQ(s->rotatePerSecondVar(), 5);
    // The record must be born before it can be examined, since the change of radius is worked out
    // per particle at birth.
    ASSERT_TRUE(s->addParticle());
    EXPECT_EQ(s->particles()[0].mode.B.deltaRadius, 0);  // keeps its start radius

    // "duration" 0 emits in the first update only; "particleLifespan" 0 fills the pool each update.
    CCParticleSystemQuad* once = CCParticleSystemQuad::particleWithFile(writeFile("d.plist", with(gravityFile(), "duration", particleNum(0))));
    ASSERT_NE(once, nullptr);
    // A delta of 0 is enough: an active emitter advances by its fixed step whatever it is passed,
    // so the elapsed time exceeds the duration of 0 at once.
    once->update(0);
    EXPECT_FALSE(once->active());
    CCParticleSystemQuad* flood =
        CCParticleSystemQuad::particleWithFile(writeFile("l.plist", with(gravityFile(), "particleLifespan", particleNum(0))));
    ASSERT_NE(flood, nullptr);
    // The rate is the particle count over the life, here 40 / 0, which is infinity in floating
    // point.
    EXPECT_EQ(flood->emissionRate(), INFINITY);
    flood->setLife(10);  // so that they outlive the update that makes them
    flood->update(0);
    EXPECT_EQ(flood->particleCount(), 40u);
}

TEST_F(ParticleFileTest, EmbeddedImageDataGzipOrZlib) {
    for (int windowBits : {31, 15}) {
        SCOPED_TRACE(windowBits);
        // Each pass needs its own key. With a shared one, the zlib pass would find the texture
        // cached by the gzip pass and its data would never be unpacked. No file of either name is
        // written, so the embedded data has to be used.
        const std::string key = "embedded" + std::to_string(windowBits) + ".png";
        Entries file = with(gravityFile(), "textureFileName", particleStr(key));
        file.emplace_back("textureImageData", particleStr(embedded(windowBits)));
        CCParticleSystemQuad* s = CCParticleSystemQuad::particleWithFile(writeFile("e.plist", file));
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->texture(), nullptr);
        EXPECT_EQ(s->texture()->pixelsWide(), 4u);
        // Cached under the file name: the next system finds it without the data.
        EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(key), s->texture());
        // This list carries the name but no "textureImageData", and the bundle has no such file,
        // so the cache is the one place the texture can come from.
        CCParticleSystemQuad* again = CCParticleSystemQuad::particleWithFile(writeFile("f.plist", with(gravityFile(), "textureFileName", particleStr(key))));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->texture(), s->texture());
    }
    // A texture file of that name wins over the data.
    Entries both = gravityFile();
    // The text cannot yield an image, so a system with the blob.png texture shows that the data
    // was not needed.
    both.emplace_back("textureImageData", particleStr("not even Base64 !"));
    CCParticleSystemQuad* s = CCParticleSystemQuad::particleWithFile(writeFile("b.plist", both));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture(), CCTextureCache::sharedTextureCache()->textureForKey("blob.png"));
}

TEST_F(ParticleFileTest, EmbeddedImagesAreBoundedByWhatATextureCanBe) {
    // 4 × 4 pixels followed by a private chunk of 32 MB of zeros: a few
    // kilobytes packed, far more than such an image's file can be.
    std::vector<uint8_t> padded = fixtures::encodeRGBAPNG(4, 4, pixels_);
    {
        // 32 × 1048576 = 33554432, or 0x02000000, so the four length bytes written below are 2, 0,
        // 0, 0.
        const uint32_t length = 32u << 20;
        // A PNG chunk is a big-endian length, a four-letter type, the data and a checksum. The
        // length counts the data alone. The small first letter of the type marks the chunk as one
        // a decoder may skip, so the image remains a valid one.
        std::vector<uint8_t> chunk = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                      uint8_t(length), 'p', 'a', 'd', 'z'};
        chunk.resize(8 + length, 0);
        // The checksum covers the type and the data but not the length field, hence the start at
        // byte 4 and the 4 extra bytes. It has to be computed before its own bytes are appended.
        const uLong crc = crc32(0, chunk.data() + 4, 4 + length);
        for (int shift : {24, 16, 8, 0}) chunk.push_back(uint8_t(crc >> shift));
        // The header chunk ends at byte 33: 8 bytes of signature, then 4 of length, 4 of type, 13
        // of data and 4 of checksum. PNG requires that chunk to come first, so the padding cannot
        // go before it.
        padded.insert(padded.begin() + 33, chunk.begin(), chunk.end());  // after the header chunk
    }
    // Its header says more than the largest texture (64 here) holds.
    ccSetTextureDeviceFactsQuery([] {
        CCTextureDeviceFacts facts;
        facts.maxTextureSize = 64;
        return facts;
    });
    // One pixel over the limit of 64 in width and as small as possible otherwise, so its size in
    // bytes gives no reason to refuse it.
    const std::vector<uint8_t> wide = fixtures::encodeRGBAPNG(65, 1, std::vector<uint8_t>(65 * 4, 255));

    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        const char* line;  // nullptr: it loads
    };
    // The first two cases fail at different stages: the padded one while unpacking, the wide one
    // only once its image is read. The plain one shows that the same limits let an ordinary image
    // through.
    const Case cases[] = {
        {"padded", padded, "scene2d: CCParticleSystem: error ungzipping textureImageData"},
        {"too wide", wide, "scene2d: CCParticleSystem: error loading the texture"},
        {"plain", fixtures::encodeRGBAPNG(4, 4, pixels_), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> packed = particleCompress(c.png, 31);
        // A name of its own for each case, with no file behind it, sends the loader to the
        // embedded data and keeps the cases apart in the texture cache.
        Entries file = with(gravityFile(), "textureFileName", particleStr(std::string(c.name) + ".png"));
        file.emplace_back("textureImageData", particleStr(NSBase64Encode(packed.data(), packed.size())));
        // Made anew in each pass, so a line logged by an earlier case cannot satisfy the check of
        // this one.
        NSLogCapture log;
        CCParticleSystemQuad* s = CCParticleSystemQuad::particleWithFile(writeFile("x.plist", file));
        if (c.line) {
            EXPECT_EQ(s, nullptr);
            EXPECT_TRUE(log.contains(c.line)) << packed.size();
        } else {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->texture()->pixelsWide(), 4u);
        }
    }
}

TEST_F(ParticleFileTest, FilesThatCannotMakeASystemGiveNil) {
    // Valid Base64 around a valid gzip stream whose five bytes are no image, so decoding and
    // unpacking succeed and only the last stage fails. The pointer and the size come from two
    // separate calls, which agree because the same input packs to the same bytes; both temporaries
    // live until the encoding is done.
    const std::string notImage = NSBase64Encode(particleCompress({1, 2, 3, 4, 5}, 31).data(), particleCompress({1, 2, 3, 4, 5}, 31).size());
    // A good PNG that was never compressed with a wrapper. It decodes from Base64 but has neither
    // a gzip nor a zlib header, so it stops at the unpacking stage.
    const std::string plainPNG = [&] {
        const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(4, 4, pixels_);
        return NSBase64Encode(png.data(), png.size());
    }();
    // No file of this name exists, so loading by name fails and the outcome depends on the
    // embedded data, if there is any.
    const Entries noName = with(gravityFile(), "textureFileName", particleStr("none.png"));
    struct Case {
        Entries entries;
        std::string line;
    };
    // The texture cases go one stage deeper each time: no data at all, data that does not decode,
    // data that does not unpack, and unpacked bytes that are no image. Each expects the message of
    // its own stage, so a failure reported too early or too late is noticed. The last two cases
    // are a count below zero and one just past the quad limit.
    const Case cases[] = {
        {with(gravityFile(), "emitterType", particleNum(2)), "scene2d: Invalid emitterType in config file"},
        {noName, "scene2d: CCParticleSystem: Couldn't load texture"},
        {without(gravityFile(), "textureFileName"), "scene2d: CCParticleSystem: Couldn't load texture"},
        {with(noName, "textureImageData", particleStr("=")), "scene2d: CCParticleSystem: error decoding textureImageData"},
        {with(noName, "textureImageData", particleStr(plainPNG)), "scene2d: CCParticleSystem: error ungzipping textureImageData"},
        {with(noName, "textureImageData", particleStr(notImage)), "scene2d: CCParticleSystem: error loading the texture"},
        {with(gravityFile(), "maxParticles", particleNum(-1)), "Particle system: not enough memory"},
        {with(gravityFile(), "maxParticles", particleNum(kCCParticleSystemQuadMaxParticles + 1)),
         "scene2d: Particle system: not enough memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        NSLogCapture log;
        EXPECT_EQ(CCParticleSystemQuad::particleWithFile(writeFile("bad.plist", c.entries)), nullptr);
        EXPECT_TRUE(log.contains(c.line));
    }
    // Refused systems are not left on the scheduler: ticking it touches none.
    CCScheduler::sharedScheduler()->tick(1);

    // A new capture, opened after the loop and the tick, because its lines are compared as a
    // complete list below.
    NSLogCapture log;
    EXPECT_EQ(CCParticleSystemQuad::particleWithFile("missing.plist"), nullptr);
    // The file exists but holds the bytes of a PNG, so it is found and then fails to parse, unlike
    // the missing one before it.
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("array.plist"), fixtures::encodeRGBAPNG(1, 1, {0, 0, 0, 0})));
    EXPECT_EQ(CCParticleSystemQuad::particleWithFile("array.plist"), nullptr);
    // Compares the whole log rather than searching it: one line per file, in the order of loading,
    // and any further message fails the test.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"scene2d: Particles: missing.plist is missing",
                                        "scene2d: Particles: array.plist is damaged (not a property list of a particle "
                                        "system)"}));
}

}  // namespace
