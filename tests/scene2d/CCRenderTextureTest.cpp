// The render texture on the headless window: its sizes per content scale,
// what is drawn into it read back top row first, saved images read back, and
// the framebuffer and clear colour it leaves behind.
#include <filesystem>

#include "CCRenderTexture.h"
#include "CCSprite.h"
#include "EffectsTestSupport.h"
#include "Foundation/NSData.h"
#include "GL/GLES.h"
#include "UIKit/UIImage.h"
#include "ccContentScale.h"
#include "TestPaths.h"

namespace {

// Rows are packed with no padding, so width is also the stride and a wrong one reads a
// neighbouring row. With width 100, pixel (99, 24) starts at byte (24 * 100 + 99) * 4 = 9996.
// Nothing checks the bounds; callers check the buffer first.
RGBA pixelOf(const uint8_t* rgba, int width, int x, int y) {
    const uint8_t* p = rgba + (size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A render texture of 100 x 50 points whose top half was drawn red.
CCRenderTexture* topHalfRed() {
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(100, 50);
    // The layer is 25 points high and sits at y = 25. With y pointing up it covers 25 to 50, the
    // upper half, and the lower half keeps no colour and no alpha.
    CCLayerColor* red = CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255), 100, 25);
    red->setPosition(CGPointMake(0, 25));
    rt->begin();
    // Visited by hand, since the layer is in no scene; only drawing between begin and end lands in
    // the texture.
    red->visit();
    rt->end();
    return rt;
}

}  // namespace

TEST_F(EffectsGLTest, RenderTextureSizesFollowTheContentScale) {
    CCRenderTexture* one = CCRenderTexture::renderTextureWithWidth(100, 50);
    // Each side grows to the next power of two, 100 to 128 and 50 to 64, while the content size
    // keeps the requested 100 x 50.
    EXPECT_EQ(one->texture()->pixelsWide(), 128u);
    EXPECT_EQ(one->texture()->pixelsHigh(), 64u);
    EXPECT_EQ(one->texture()->contentSizeInPixels(), CGSizeMake(100, 50));
    EXPECT_EQ(one->sprite()->scaleY(), -1.0f);
    EXPECT_EQ(one->sprite()->parent(), one);
    // A global that later tests would inherit, so it goes back to 1 below. At 2 the content is 200
    // x 100 pixels, in a texture of 256 x 128.
    ccContentScaleFactor = 2.0f;
    CCRenderTexture* two = CCRenderTexture::renderTextureWithWidth(100, 50);
    EXPECT_EQ(two->texture()->pixelsWide(), 256u);
    EXPECT_EQ(two->texture()->pixelsHigh(), 128u);
    EXPECT_EQ(two->texture()->contentSizeInPixels(), CGSizeMake(200, 100));
    ccContentScaleFactor = 1.0f;
    EXPECT_EQ(assertionReason([] { CCRenderTexture::renderTextureWithWidth(8, 8, kCCTexturePixelFormat_A8); }),
              "only RGB and RGBA formats are valid for a render texture");
    // RGB565 is accepted for drawing; only saving it as an image asserts.
    CCRenderTexture* rgb = CCRenderTexture::renderTextureWithWidth(8, 8, kCCTexturePixelFormat_RGB565);
    EXPECT_EQ(assertionReason([rgb] { rgb->getUIImageAsDataFromBuffer(kCCImageFormatPNG); }),
              "only RGBA8888 can be saved as image");
}

TEST_F(EffectsGLTest, RenderTextureReadsBackTopRowFirstAndRestoresTheFramebuffer) {
    // Another framebuffer bound before: it is bound again after each bracket.
    GLuint other = 0, otherTex = 0;
    glGenTextures(1, &otherTex);
    glBindTexture(GL_TEXTURE_2D, otherTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffersOES(1, &other);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, other);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, otherTex, 0);
    // Green is 0.5 here and 0 in both clears below, so a leaked clear colour shows in that
    // component. The value is exact in binary, which allows an exact comparison.
    glClearColor(0.25f, 0.5f, 0.75f, 1);

    CCRenderTexture* rt = topHalfRed();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    rt->clear(0, 0, 1, 1);
    rt->clear(0, 0, 0, 0);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[1], 0.5f);  // the clear colour is kept
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);

    // The clears wiped the first texture, so the readback needs a newly drawn one.
    rt = topHalfRed();
    NSData* raw = rt->getUIImageAsDataFromBuffer(kCCImageFormatRawData);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    ASSERT_NE(raw, nullptr);
    // Stops the test before the pixel reads below could run past a shorter buffer.
    ASSERT_EQ(raw->length(), 100u * 50 * 4);
    const auto* px = static_cast<const uint8_t*>(raw->bytes());
    // Row 0 is the top of the picture: rows 0 to 24 are red, 25 to 49 transparent.
    EXPECT_EQ(pixelOf(px, 100, 0, 0), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelOf(px, 100, 99, 24), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelOf(px, 100, 50, 25), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(pixelOf(px, 100, 0, 49), (RGBA{0, 0, 0, 0}));

    UIImage* image = rt->getUIImageFromBuffer();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), CGSizeMake(100, 50));
    EXPECT_EQ(pixelOf(image->CGImage()->pixels(), 100, 10, 2), (RGBA{255, 0, 0, 255}));

    // Saved images read back the same way up.
    ScratchDir scratch;
    const std::filesystem::path dir = scratch.path();
    // 7 stands for a value that is none of the named formats; it is written as JPEG.
    for (CCRenderTextureImageFormat format : {kCCImageFormatPNG, kCCImageFormatJPG, 7}) {
        SCOPED_TRACE(format);
        const std::string path = (dir / ("shot" + std::to_string(format))).string();
        ASSERT_TRUE(rt->saveBuffer(path, format));
        UIImage* back = UIImage::imageWithContentsOfFile(path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->size(), CGSizeMake(100, 50));
        const RGBA top = pixelOf(back->CGImage()->pixels(), 100, 50, 5);
        const RGBA bottom = pixelOf(back->CGImage()->pixels(), 100, 50, 45);
        // Limits instead of exact values, because JPEG is lossy; rows 5 and 45 also keep clear of
        // the colour edge at row 25.
        EXPECT_GT(top.r, 240);
        EXPECT_LT(top.g, 16);
        EXPECT_LT(bottom.r, 16);
        NSData* bytes = NSData::dataWithContentsOfFile(path);
        ASSERT_NE(bytes, nullptr);
        const auto* b = static_cast<const uint8_t*>(bytes->bytes());
        // The files have no extension, so the leading bytes tell the formats apart: a PNG
        // signature has P as its second byte, a JPEG starts with 0xFF.
        if (format == kCCImageFormatPNG) {
            EXPECT_EQ(b[1], 'P');
        }
        else EXPECT_EQ(b[0], 0xFF);  // JPEG for anything but PNG and raw
    }
    // A missing folder makes the save return false.
    EXPECT_FALSE(rt->saveBuffer((dir / "no-such-folder" / "x.jpg").string()));

    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glDeleteFramebuffersOES(1, &other);
    glDeleteTextures(1, &otherTex);
}

TEST_F(EffectsGLTest, RenderTextureShowsWhatWasDrawnInTheScene) {
    director_->setProjection(kCCProjection2D);
    CCScene* scene = CCScene::node();
    CCRenderTexture* rt = topHalfRed();
    rt->setPosition(CGPointMake(240, 160));
    scene->addChild(rt);
    director_->runWithScene(scene);
    frame(1.0 / 60);
    // The sprite is centred on the node and shows the picture upright.
    EXPECT_EQ(at(240, 160 + 12), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(at(240, 160 - 12), (RGBA{0, 0, 0, 255}));
}
