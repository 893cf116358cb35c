#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CCSprite.h"
#include "CCTextureCache.h"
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
    void textureLoaded(CCTexture2D* texture) {
        ++calls;
        this->texture = texture;
        onMainThread = NSThread::isMainThread();
    }
    int calls = 0;
    Ref<CCTexture2D> texture;
    bool onMainThread = false;
};

std::vector<uint8_t> solid(int width, int height, Color4 c) {
    return makePixels(width, height, [&](int, int) { return c; });
}

}  // namespace

NS_IMPLEMENT_CLASS(LoadRecorder, NSObject, cls.method("textureLoaded:", &LoadRecorder::textureLoaded);)

TEST_F(TextureTest, CacheKeysDropTheHDSuffixAtScaleTwo) {
    writePNG("a.png", 1, 1, solid(1, 1, {255, 0, 0, 255}));
    writePNG("a-hd.png", 2, 2, solid(2, 2, {0, 255, 0, 255}));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();

    ccContentScaleFactor = 2;
    CCTexture2D* hd = cache->addImage("a-hd.png");
    ASSERT_NE(hd, nullptr);
    EXPECT_EQ(cache->addImage("a.png"), hd);
    EXPECT_EQ(hd->pixelsWide(), 2u);  // the "-hd" file is what was loaded
    EXPECT_EQ(cache->textureForKey("a.png"), hd);
    EXPECT_EQ(cache->textureForKey("a-hd.png"), nullptr);

    CCTextureCache::purgeSharedTextureCache();
    ccContentScaleFactor = 1;
    cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* plain = cache->addImage("a.png");
    CCTexture2D* other = cache->addImage("a-hd.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(plain, other);
    EXPECT_EQ(plain->pixelsWide(), 1u);
}

TEST_F(TextureTest, RemovalKeepsWhatOthersStillUse) {
    writePNG("a.png", 1, 1, solid(1, 1, {255, 0, 0, 255}));
    writePNG("b.png", 1, 1, solid(1, 1, {0, 0, 255, 255}));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* a = cache->addImage("a.png");
    CCTexture2D* b = cache->addImage("b.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(cache->description().find("num of textures =  2 | keys: "), std::string::npos) << cache->description();

    Ref<CCSprite> sprite = CCSprite::spriteWithTexture(a);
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
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i + 1] = 255;
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("photo.JPG"), fixtures::encodeJPEG(8, 8, 3, rgb)));
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage("photo.JPG");
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->pixelsWide(), 8u);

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
    const std::vector<uint8_t> rgba = solid(2, 2, {9, 9, 9, 255});
    Ref<CGImage> image =
        Ref<CGImage>::adopt(CGImageCreateWithRGBA(2, 2, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();

    CCTexture2D* keyed = cache->addCGImage(image, "bitmap");
    EXPECT_EQ(cache->addCGImage(image, "bitmap"), keyed);
    EXPECT_NE(cache->addCGImage(image, ""), keyed);  // no key: made anew, not cached

    CCSprite* sprite = NSMakeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithCGImage(image); });
    ASSERT_NE(sprite, nullptr);
    const std::string key = NSFormat("%lX", reinterpret_cast<uintptr_t>(image.get()));
    EXPECT_GT(key.size(), 8u) << "addresses here are wider than 32 bits";
    EXPECT_EQ(cache->textureForKey(key), sprite->texture());
    EXPECT_EQ(cache->textureForKey(key.substr(key.size() - 8)), nullptr);
}

TEST_F(TextureTest, AsynchronousLoadOfACachedKeyAnswersAtOnce) {
    writePNG("a.png", 1, 1, solid(1, 1, {255, 0, 0, 255}));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* texture = cache->addImage("a.png");
    Ref<LoadRecorder> recorder = Ref<LoadRecorder>::adopt(new LoadRecorder());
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
                                    fixtures::encodeRGBAPNG(4, 4, solid(4, 4, {0, 255, 0, 255}))));

    Ref<LoadRecorder> recorder = Ref<LoadRecorder>::adopt(new LoadRecorder());
    Ref<LoadRecorder> missing = Ref<LoadRecorder>::adopt(new LoadRecorder());
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    cache->addImageAsync("async.png", recorder, sel("textureLoaded:"));
    cache->addImageAsync("missing.png", missing, sel("textureLoaded:"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
    glOrthof(0, 16, 0, 16, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1, 1, 1, 1);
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
    recorder->texture = nullptr;
}

// A purge while a load is under way: the cache still goes on this thread, so
// its textures are deleted in the view's context, not on the loader.
TEST_F(AsyncTextureLoadTest, PurgeDuringALoadDeletesTexturesInTheViewsContext) {
    auto* view = NSMakeAutoreleased<EAGLContext>([](EAGLContext* c) { return c->initWithAPI(kEAGLRenderingAPIOpenGLES1); });
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(view));
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("held.png"),
                                    fixtures::encodeRGBAPNG(4, 4, solid(4, 4, {255, 0, 0, 255}))));
    // Large enough that the load is still running when the purge comes.
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("slow.png"),
                                    fixtures::encodeRGBAPNG(1024, 1024, solid(1024, 1024, {0, 0, 255, 255}))));

    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* held = cache->addImage("held.png");
    ASSERT_NE(held, nullptr);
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
    EXPECT_FALSE(glIsTexture(name));
}
