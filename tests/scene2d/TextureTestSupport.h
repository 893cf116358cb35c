#pragma once
// Shared pieces of the texture, sprite and sheet tests: a headless GL context
// with the engine's drawing state and a 2D projection of its 64 × 64 pbuffer
// (one unit per pixel, origin bottom left), a bundle in a scratch folder,
// images made in memory or written as PNG files, and pixel probes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CCAnimationCache.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSBundle.h"
#include "ImageFixtures.h"
#include "SceneTestSupport.h"
#include "TestPaths.h"
#include "UIKit/UIImage.h"
#include "ccTextureConfiguration.h"

struct Color4 {
    int r, g, b, a;
    bool operator==(const Color4&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Color4& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// RGBA pixels, top row first, from a function of (x, y).
inline std::vector<uint8_t> makePixels(int width, int height, const std::function<Color4(int, int)>& f) {
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color4 c = f(x, y);
            rgba.insert(rgba.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
        }
    }
    return rgba;
}

// An autoreleased image over the pixels with the given alpha info.
inline UIImage* makeImage(int width, int height, const std::vector<uint8_t>& rgba,
                          CGImageAlphaInfo info = kCGImageAlphaLast, size_t bitsPerComponent = 8,
                          CGColorSpace* space = CGColorSpace::deviceRGB()) {
    Ref<CGImage> image = Ref<CGImage>::adopt(CGImageCreateWithRGBA(size_t(width), size_t(height), rgba.data(), info,
                                                                   space, bitsPerComponent));
    return UIImage::imageWithCGImage(image);
}

class TextureTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_TRUE(gl_.ok()) << "no headless GL ES 1.1 context";
        savedBundle_ = NSBundle::mainBundle()->resourcePath();
        NSBundle::setMainBundlePath(bundle_.path());
        resetTextureState();
        setUp2D();
    }
    void TearDown() override {
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCAnimationCache::purgeSharedAnimationCache();
        CCTextureCache::purgeSharedTextureCache();
        SceneTest::TearDown();  // drains the test's objects while GL is still current
        resetTextureState();
        NSBundle::setMainBundlePath(savedBundle_);
    }
    static void resetTextureState() {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexturePixelFormat_RGBA8888);
        CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
        ccSetTextureDeviceFactsQuery(nullptr);
    }

    // The engine's frame state: client arrays, texturing, premultiplied
    // blending; a projection of one unit per pixel; cleared to black.
    static void setUp2D() {
        glSetUpFrame2D(64, 64);
        clear();
    }
    static void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The colour at (x, y) of the pbuffer, origin bottom left (alpha forced to 255).
    static Color4 probe(int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], 255};
    }
    static std::vector<uint8_t> frame() {
        std::vector<uint8_t> rgba(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // Writes an RGBA PNG into the scratch bundle.
    void writePNG(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) {
        ASSERT_TRUE(fixtures::writeFile(bundle_.file(name), fixtures::encodeRGBAPNG(width, height, rgba)));
    }

    ScratchDir bundle_;

private:
    GLTestContext gl_;
    std::string savedBundle_;
};

// Expects the pixel to be within `tolerance` of the colour in each channel.
inline void expectColorNear(Color4 actual, Color4 expected, int tolerance = 1) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << actual << " vs " << expected;
}
