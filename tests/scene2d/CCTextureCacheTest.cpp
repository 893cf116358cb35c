/*
 * Checks how loaded textures are kept and found again by name, on the calling thread and through a
 * worker. A synchronous addImage returns the texture itself; addImageAsync hands it to a
 * LoadRecorder, at once for a cached key and otherwise through the main run loop, which the test
 * has to turn. Purging drops the cache but not textures that others hold, so tests keep a Ref to
 * what they use afterwards. The last test loads PNG files of many layouts by two routes and
 * compares their texels, and the RGBA8888 ones also with a bitmap drawing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CCSprite.h"
#include "CCTextureCache.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSThread.h"
#include "GL/EAGLContext.h"
#include "HeadlessGL.h"
#include "TextureTestSupport.h"

namespace {

// Records the texture a load hands back, and on which thread.
class LoadRecorder : public NSObject {
    NS_CLASS(LoadRecorder, NSObject)
public:
    // A load that fails also calls this, with nullptr, so calls is what tells an empty answer from
    // none at all.
    void textureLoaded(CCTexture2D* texture) {
        ++calls;
        this->texture = texture;
        onMainThread = NSThread::isMainThread();
    }
    int calls = 0;
    // Holds its own reference, so the texture outlives a purge of the cache until a test sets this
    // to nullptr.
    Ref<CCTexture2D> texture;
    bool onMainThread = false;
};

std::vector<uint8_t> textureCacheSolid(int width, int height, Color4 c) {
    return makePixels(width, height, [&](int, int) { return c; });
}

}  // namespace

// Puts the method under the name that sel("textureLoaded:") looks up; the two spellings must agree
// for the callback to be found.
NS_IMPLEMENT_CLASS(LoadRecorder, NSObject, cls.method("textureLoaded:", &LoadRecorder::textureLoaded);)

TEST_F(TextureTest, CacheKeysDropTheHDSuffixAtScaleTwo) {
    writePNG("a.png", 1, 1, textureCacheSolid(1, 1, {255, 0, 0, 255}));
    writePNG("a-hd.png", 2, 2, textureCacheSolid(2, 2, {0, 255, 0, 255}));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();

    ccContentScaleFactor = 2;
    CCTexture2D* hd = cache->addImage("a-hd.png");
    ASSERT_NE(hd, nullptr);
    // Both names lead to one entry: the "-hd" name is cut to "a.png" before it becomes the key.
    EXPECT_EQ(cache->addImage("a.png"), hd);
    EXPECT_EQ(hd->pixelsWide(), 2u);  // the "-hd" file is what was loaded
    EXPECT_EQ(cache->textureForKey("a.png"), hd);
    // textureForKey looks the name up as given, without cutting the suffix, so only the short key
    // finds the texture.
    EXPECT_EQ(cache->textureForKey("a-hd.png"), nullptr);

    CCTextureCache::purgeSharedTextureCache();
    ccContentScaleFactor = 1;
    // Fetched anew, since the pointer from before belongs to the purged cache.
    cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* plain = cache->addImage("a.png");
    CCTexture2D* other = cache->addImage("a-hd.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(plain, other);
    EXPECT_EQ(plain->pixelsWide(), 1u);
}

TEST_F(TextureTest, RemovalKeepsWhatOthersStillUse) {
    writePNG("a.png", 1, 1, textureCacheSolid(1, 1, {255, 0, 0, 255}));
    writePNG("b.png", 1, 1, textureCacheSolid(1, 1, {0, 0, 255, 255}));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* a = cache->addImage("a.png");
    CCTexture2D* b = cache->addImage("b.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(cache->description().find("num of textures =  2 | keys: "), std::string::npos) << cache->description();

    Ref<CCSprite> sprite = CCSprite::spriteWithTexture(a);
    // Drops the textures that only the cache holds. The sprite refers to a, so it stays; b goes,
    // and its pointer must not be used after this.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey("a.png"), a);
    EXPECT_EQ(cache->textureForKey("b.png"), nullptr);

    cache->removeTexture(a);
    EXPECT_EQ(cache->textureForKey("a.png"), nullptr);
    EXPECT_EQ(sprite->texture(), a);  // the sprite's own reference keeps it
    cache->removeTexture(nullptr);
    cache->removeTextureForKey("");

    // A file that cannot be made into a texture is not cached.
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("bad.png"), {1, 2, 3}));
    EXPECT_EQ(cache->addImage("bad.png"), nullptr);
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->textureForKey("bad.png"), nullptr);
    EXPECT_EQ(assertionReason([&] { cache->addImage(""); }), "TextureCache: fileimage MUST not be nill");
    EXPECT_EQ(assertionReason([&] { cache->addPVRTCImage("x.pvrtc", 3, true, 32); }),
              "TextureCache: bpp must be either 2 or 4");
    EXPECT_EQ(assertionReason([] { new CCTextureCache(); }), "Attempted to allocate a second instance of a singleton.");
}

TEST_F(TextureTest, JPEGsLoadThroughThePNGRoundTripOrDirectly) {
    std::vector<uint8_t> rgb(8 * 8 * 3);
    // Sets only the green byte of each pixel; a flat colour survives JPEG's lossy coding within
    // the tolerance of 3 used below.
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i + 1] = 255;
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("photo.JPG"), fixtures::encodeJPEG(8, 8, 3, rgb)));
    // The Ref keeps this texture through the purge, so that the results of both routes can be
    // drawn below.
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage("photo.JPG");
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->pixelsWide(), 8u);

    // Without the purge the second addImage would return the cached texture and not take the other
    // route.
    CCTextureCache::purgeSharedTextureCache();
    ccSetTextureDeviceFactsQuery([] {
        CCTextureDeviceFacts facts;
        facts.OSVersion = 0x03010000;
        return facts;
    });
    CCTexture2D* direct = CCTextureCache::sharedTextureCache()->addImage("photo.JPG");
    ASSERT_NE(direct, nullptr);
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);
    for (CCTexture2D* t : {texture.get(), direct}) {
        clear();
        t->drawAtPoint(CGPointMake(0, 0));
        expectColorNear(probe(4, 4), {0, 255, 0, 255}, 3);
    }
    glEnableClientState(GL_COLOR_ARRAY);
}

TEST_F(TextureTest, BitmapsAreCachedUnderTheirWholeAddress) {
    const std::vector<uint8_t> rgba = textureCacheSolid(2, 2, {9, 9, 9, 255});
    Ref<CGImage> image =
        Ref<CGImage>::adopt(CGImageCreateWithRGBA(2, 2, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();

    CCTexture2D* keyed = cache->addCGImage(image, "bitmap");
    EXPECT_EQ(cache->addCGImage(image, "bitmap"), keyed);
    EXPECT_NE(cache->addCGImage(image, ""), keyed);  // no key: made anew, not cached

    CCSprite* sprite = NSMakeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithCGImage(image); });
    ASSERT_NE(sprite, nullptr);
    // Builds the key the sprite uses: the image's address in upper-case hex.
    const std::string key = NSFormat("%lX", reinterpret_cast<uintptr_t>(image.get()));
    EXPECT_GT(key.size(), 8u) << "addresses here are wider than 32 bits";
    EXPECT_EQ(cache->textureForKey(key), sprite->texture());
    // The last eight digits are the low 32 bits: 7F12345678A0 would shrink to 345678A0. Two images
    // could share those, so the cut key must find nothing.
    EXPECT_EQ(cache->textureForKey(key.substr(key.size() - 8)), nullptr);
}

TEST_F(TextureTest, AsynchronousLoadOfACachedKeyAnswersAtOnce) {
    writePNG("a.png", 1, 1, textureCacheSolid(1, 1, {255, 0, 0, 255}));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* texture = cache->addImage("a.png");
    Ref<LoadRecorder> recorder = Ref<LoadRecorder>::adopt(new LoadRecorder());
    // No run loop is turned between this call and the checks, so a cached texture has to be handed
    // over inside the call itself.
    cache->addImageAsync("a.png", recorder, sel("textureLoaded:"));
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_EQ(recorder->texture, texture);
}

// The view's context is a real EAGLContext here; the loader makes its own in
// the same sharegroup on its thread.
class AsyncTextureLoadTest : public HeadlessGLTest {
protected:
    void SetUp() override {
        HeadlessGLTest::SetUp();
        savedBundle_ = NSBundle::mainBundle()->resourcePath();
        NSBundle::setMainBundlePath(bundle_.path());
    }
    void TearDown() override {
        // Comes first, since deleting textures needs a GL context and the base class tears down
        // last.
        CCTextureCache::purgeSharedTextureCache();
        NSBundle::setMainBundlePath(savedBundle_);
        HeadlessGLTest::TearDown();
    }
    ScratchDir bundle_;
    std::string savedBundle_;
};

TEST_F(AsyncTextureLoadTest, NewKeysLoadOnAWorkerAndAnswerOnTheMainThread) {
    auto* view = NSMakeAutoreleased<EAGLContext>([](EAGLContext* c) { return c->initWithAPI(kEAGLRenderingAPIOpenGLES1); });
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(view));
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("async.png"),
                                    fixtures::encodeRGBAPNG(4, 4, textureCacheSolid(4, 4, {0, 255, 0, 255}))));

    Ref<LoadRecorder> recorder = Ref<LoadRecorder>::adopt(new LoadRecorder());
    Ref<LoadRecorder> missing = Ref<LoadRecorder>::adopt(new LoadRecorder());
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    cache->addImageAsync("async.png", recorder, sel("textureLoaded:"));
    cache->addImageAsync("missing.png", missing, sel("textureLoaded:"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Answers arrive through the main run loop, so this thread has to keep turning it. The
    // deadline makes a lost answer fail the checks below instead of hanging the test.
    while ((recorder->calls == 0 || missing->calls == 0) && std::chrono::steady_clock::now() < deadline)
        NSRunLoop::mainRunLoop()->runOnce(0.05);

    ASSERT_EQ(recorder->calls, 1);
    EXPECT_TRUE(recorder->onMainThread);
    ASSERT_NE(recorder->texture, nullptr);
    EXPECT_EQ(cache->textureForKey("async.png"), recorder->texture);
    EXPECT_EQ(missing->calls, 1);
    EXPECT_EQ(missing->texture, nullptr);

    // Drawn in the view's context, into a framebuffer object of its own.
    GLuint framebuffer = 0, colour = 0;
    glGenFramebuffersOES(1, &framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    glGenRenderbuffersOES(1, &colour);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colour);
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 16, 16);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, colour);
    ASSERT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
    glViewport(0, 0, 16, 16);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, so the 4 × 4 texture drawn at (4, 4) covers 4 to 7 and the pixel read
    // at (6, 6) is inside.
    glOrthof(0, 16, 0, 16, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1, 1, 1, 1);
    // The texture was made on the worker in another context; it can be drawn here only because
    // both contexts share their textures.
    recorder->texture->drawAtPoint(CGPointMake(4, 4));
    uint8_t pixel[4] = {};
    glReadPixels(6, 6, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glDeleteRenderbuffersOES(1, &colour);
    glDeleteFramebuffersOES(1, &framebuffer);
    // The textures go while the view's context is current.
    CCTextureCache::purgeSharedTextureCache();
    // After the purge the recorder's reference still keeps the texture, so it too is dropped
    // before the test ends.
    recorder->texture = nullptr;
}

// A purge while a load is under way: the cache still goes on this thread, so
// its textures are deleted in the view's context, not on the loader.
TEST_F(AsyncTextureLoadTest, PurgeDuringALoadDeletesTexturesInTheViewsContext) {
    auto* view = NSMakeAutoreleased<EAGLContext>([](EAGLContext* c) { return c->initWithAPI(kEAGLRenderingAPIOpenGLES1); });
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(view));
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("held.png"),
                                    fixtures::encodeRGBAPNG(4, 4, textureCacheSolid(4, 4, {255, 0, 0, 255}))));
    // Large enough that the load is still running when the purge comes.
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("slow.png"),
                                    fixtures::encodeRGBAPNG(1024, 1024, textureCacheSolid(1024, 1024, {0, 0, 255, 255}))));

    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* held = cache->addImage("held.png");
    ASSERT_NE(held, nullptr);
    // The GL name is copied now, because held may be gone once the cache is purged.
    const GLuint name = held->name();
    Ref<LoadRecorder> recorder = Ref<LoadRecorder>::adopt(new LoadRecorder());
    cache->addImageAsync("slow.png", recorder, sel("textureLoaded:"));
    CCTextureCache::purgeSharedTextureCache();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (recorder->calls == 0 && std::chrono::steady_clock::now() < deadline)
        NSRunLoop::mainRunLoop()->runOnce(0.05);
    ASSERT_EQ(recorder->calls, 1);
    recorder->texture = nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // time for a loader's last release
    EXPECT_EQ(EAGLContext::currentContext(), view);
    // glIsTexture asks the current context, hence the check above that it is still the view's. A
    // delete made where no context is current would leave the name alive.
    EXPECT_FALSE(glIsTexture(name));
}

namespace {

// The texels of a texture as the pbuffer shows them: drawn 1:1 at the origin,
// nearest sampling, texture colour replacing the fragment's, no blending.
std::vector<uint8_t> texels(CCTexture2D* texture) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    texture->setAliasTexParameters();
    // With blending off and the texture replacing the fragment colour, translucent texels arrive
    // as stored, not mixed with the black background.
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisableClientState(GL_COLOR_ARRAY);
    texture->drawAtPoint(CGPointZero);
    // This and the next two calls set fixed values rather than saved ones, so the helper expects
    // the colour array, modulation and blending to be on at entry.
    glEnableClientState(GL_COLOR_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    // Covers 64 × 64 pixels, bottom row first; larger content would be cut off.
    std::vector<uint8_t> rgba(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the pbuffer may keep no alpha
    return rgba;
}

// Rows of `bytes` bytes each, from a function of (x, y, sample).
std::vector<uint8_t> packedRows(int width, int height, int samplesPerPixel, int bitDepth,
                                const std::function<unsigned(int, int, int)>& f) {
    // Rounded up to whole bytes, as PNG rows are: 10 samples of 2 bits are 20 bits and take 3
    // bytes.
    const size_t rowBytes = (size_t(width) * samplesPerPixel * bitDepth + 7) / 8;
    std::vector<uint8_t> rows(rowBytes * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int s = 0; s < samplesPerPixel; ++s) {
                const unsigned v = f(x, y, s);
                const size_t bit = (size_t(x) * samplesPerPixel + s) * bitDepth;
                uint8_t* row = rows.data() + size_t(y) * rowBytes;
                if (bitDepth == 16) {
                    row[bit / 8] = uint8_t(v >> 8);
                    row[bit / 8 + 1] = uint8_t(v);
                } else if (bitDepth == 8) {
                    row[bit / 8] = uint8_t(v);
                } else {
                    // Samples fill a byte from its high bits. With one 2-bit sample per pixel, x =
                    // 5 starts at bit 10, in byte 1, and is shifted left by 8 - 2 - 2 = 4. The OR
                    // needs rows that start at zero, and v must fit in bitDepth bits or it would
                    // spill into its neighbours.
                    row[bit / 8] |= uint8_t(v << (8 - bitDepth - bit % 8));
                }
            }
    return rows;
}

}  // namespace

// A PNG file the texture takes as decoded goes straight into the upload
// buffer; every kind must give the texels, format and premultiplication the
// image route gives, and those must be what drawing the image into a cleared
// bitmap context (the route's former way) gives.
TEST_F(TextureTest, PNGFilesGiveTheTexturesOfTheirImagesDrawnIntoAClearedBitmap) {
    // The steps differ for x, y and sample, so swapped axes or channels change the result: (1, 0,
    // 0) gives 41, (0, 1, 0) gives 23 and (0, 0, 1) gives 67.
    auto graded = [](int x, int y, int s) { return unsigned((x * 41 + y * 23 + s * 67) % 256); };
    struct Case {
        const char* name;
        fixtures::PNGLayout layout;
        CCTexturePixelFormat defaultFormat = kCCTexturePixelFormat_RGBA8888;
    };
    auto layout = [](int w, int h, int type, int depth, bool interlaced, std::vector<uint8_t> rows) {
        fixtures::PNGLayout l;
        l.width = w;
        l.height = h;
        l.colorType = type;
        l.bitDepth = depth;
        l.interlaced = interlaced;
        l.rows = std::move(rows);
        return l;
    };
    std::vector<Case> cases = {
        {"RGBA, every alpha", layout(37, 21, PNG_COLOR_TYPE_RGBA, 8, false, packedRows(37, 21, 4, 8, graded))},
        {"RGBA, interlaced", layout(30, 30, PNG_COLOR_TYPE_RGBA, 8, true, packedRows(30, 30, 4, 8, graded))},
        {"gray + alpha, 16 bits", layout(20, 10, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false,
                                         packedRows(20, 10, 2, 16, [&](int x, int y, int s) {
                                             // Multiplying by 257 repeats the byte in both halves,
                                             // and adding x makes them differ: 41 at x = 1 becomes
                                             // 0x292A. The two routes must then agree on how 16
                                             // bits come down to 8.
                                             return graded(x, y, s) * 257 + unsigned(x);
                                         }))},
        {"RGB, opaque", layout(33, 17, PNG_COLOR_TYPE_RGB, 8, false, packedRows(33, 17, 3, 8, graded))},
        {"gray, 2 bits (RGB565)", layout(10, 3, PNG_COLOR_TYPE_GRAY, 2, false,
                                         packedRows(10, 3, 1, 2, [](int x, int y, int) { return unsigned(x + y) & 3; }))},
        {"RGBA with an RGBA4444 default", layout(9, 9, PNG_COLOR_TYPE_RGBA, 8, false, packedRows(9, 9, 4, 8, graded)),
         kCCTexturePixelFormat_RGBA4444},
    };
    Case palette{"palette with transparency",
                 layout(16, 16, PNG_COLOR_TYPE_PALETTE, 8, false,
                        packedRows(16, 16, 1, 8, [](int x, int y, int) { return unsigned(x + y) % 4; }))};
    palette.layout.palette = {{255, 0, 0}, {0, 255, 0}, {10, 20, 200}, {90, 90, 90}};
    // One alpha per palette entry: opaque, fully transparent, about half and nearly transparent.
    // Premultiplying then has to round, as in 200 × 128 / 255.
    palette.layout.paletteAlpha = {255, 0, 128, 7};
    cases.push_back(palette);

    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCTexture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
        // A new name for each case, as the cache would hand back the earlier texture for a
        // repeated one.
        const std::string name = "kind" + std::to_string(index++) + ".png";
        const std::vector<uint8_t> png = fixtures::encodePNG(c.layout);
        ASSERT_FALSE(png.empty());
        ASSERT_TRUE(fixtures::writeFile(bundle_.file(name), png));

        // Two routes start from one file: the cache loads the PNG itself, and below an image
        // decoded from the same file goes through initWithImage.
        CCTexture2D* loaded = CCTextureCache::sharedTextureCache()->addImage(name);
        ASSERT_NE(loaded, nullptr);
        UIImage* image = UIImage::imageWithContentsOfFile(bundle_.file(name));
        ASSERT_NE(image, nullptr);
        CCTexture2D* viaImage = NSMakeAutoreleased<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImage(image); });
        ASSERT_NE(viaImage, nullptr);
        EXPECT_EQ(loaded->pixelFormat(), viaImage->pixelFormat());
        EXPECT_EQ(loaded->pixelsWide(), viaImage->pixelsWide());
        EXPECT_EQ(loaded->pixelsHigh(), viaImage->pixelsHigh());
        EXPECT_EQ(loaded->hasPremultipliedAlpha(), viaImage->hasPremultipliedAlpha());
        EXPECT_EQ(loaded->contentSizeInPixels(), viaImage->contentSizeInPixels());
        const std::vector<uint8_t> seen = texels(loaded);
        EXPECT_EQ(seen, texels(viaImage));
        // The 16-bit formats drop bits, so only RGBA8888 can be compared exactly with the 8-bit
        // bitmap.
        if (loaded->pixelFormat() != kCCTexturePixelFormat_RGBA8888) continue;

        // The image drawn into a cleared premultiplied (or opaque) bitmap, top-left.
        CGImage* cg = image->CGImage();
        const unsigned w = loaded->pixelsWide(), h = loaded->pixelsHigh();
        // Starts as 0xAB rather than zero, so the clear below matters: translucent pixels would
        // otherwise blend with this filler.
        std::vector<uint8_t> bitmap(size_t(w) * h * 4, 0xAB);
        const bool premultiplied = CGImageAlphaInfoHasAlpha(cg->alphaInfo());
        EXPECT_EQ(loaded->hasPremultipliedAlpha(), premultiplied);
        CGContextRef context = CGBitmapContextCreate(
            bitmap.data(), w, h, 8, size_t(w) * 4, CGColorSpace::deviceRGB(),
            (premultiplied ? kCGImageAlphaPremultipliedLast : kCGImageAlphaNoneSkipLast) | kCGBitmapByteOrder32Big);
        ASSERT_NE(context, nullptr);
        CGContextClearRect(context, CGRectMake(0, 0, float(w), float(h)));
        // A bitmap context has its origin at the bottom left, while the first row in memory is the
        // top one. An image 21 high in a bitmap 32 high is raised by 11 so that it fills the first
        // 21 rows.
        CGContextTranslateCTM(context, 0, float(h - cg->height()));
        CGContextDrawImage(context, CGRectMake(0, 0, float(cg->width()), float(cg->height())), cg);
        CGContextRelease(context);
        // Pbuffer row y (from the bottom) shows the image's row height - 1 - y.
        for (size_t y = 0; y < cg->height(); ++y)
            for (size_t x = 0; x < cg->width(); ++x) {
                // bitmap runs from the top with rows of w pixels, seen from the bottom with rows
                // of 64. At height 21, y = 0 is compared with bitmap row 20.
                const uint8_t* want = &bitmap[((cg->height() - 1 - y) * w + x) * 4];
                const uint8_t* got = &seen[(y * 64 + x) * 4];
                ASSERT_EQ(Color4({got[0], got[1], got[2], 255}), Color4({want[0], want[1], want[2], 255}))
                    << "at " << x << ", " << y;
            }
    }
}
