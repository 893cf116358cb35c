// Text textures and the TrueType label, drawn headless and compared with the
// coverage the text stack draws on the CPU.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "CCLabelTTF.h"
#include "CCTexture2D.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "GL/GLScreenshot.h"
#include "Support/CGPointExtension.h"
#include "Text/CGFontCatalog.h"
#include "TextureTestSupport.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIStringDrawing.h"
#include "ccContentScale.h"

namespace {

// The string drawn as the text texture draws it: a gray buffer of the power-
// of-two size, flipped, white fill, words wrapping in the box.
std::vector<uint8_t> coverage(const std::string& text, UIFont* font, CGSize box, unsigned pw, unsigned ph) {
    // One byte per pixel and rows of exactly pw bytes with no padding, so the pixel at column x of
    // row y is buffer[y * pw + x]. The label test indexes the result that way.
    std::vector<uint8_t> buffer(size_t(pw) * ph, 0);
    CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
    CGContextRef c = CGBitmapContextCreate(buffer.data(), pw, ph, 8, pw, gray, kCGImageAlphaNone);
    CGColorSpaceRelease(gray);
    CGContextSetGrayFillColor(c, 1, 1);
    // The translation and the negative scale together put the origin at the top with y growing
    // downwards: y = 0 maps to ph, the upper edge, which is the first row of the buffer. The text
    // box therefore fills the first box.height rows, and what the power-of-two size adds below it
    // stays 0.
    CGContextTranslateCTM(c, 0, static_cast<float>(ph));
    CGContextScaleCTM(c, 1, -1);
    // The string drawing takes no context argument and draws into the current one, so the context
    // is pushed first and has to be popped before it is released.
    UIGraphicsPushContext(c);
    drawInRect(text, CGRectMake(0, 0, box.width, box.height), font, UILineBreakModeWordWrap, UITextAlignmentCenter);
    UIGraphicsPopContext();
    CGContextRelease(c);
    return buffer;
}

}  // namespace

TEST_F(TextureTest, TextTexturesAreAlphaOnlyAndSizedToTheText) {
    Ref<CCTexture2D> sized = Ref<CCTexture2D>::adopt(
        NSMake<CCTexture2D>([](CCTexture2D* t) { return t->initWithString("Hi", "Helvetica", 16); }));
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->pixelFormat(), kCCTexturePixelFormat_A8);
    EXPECT_EQ(sized->contentSizeInPixels(), sizeWithFont("Hi", UIFont::fontWithName("Helvetica", 16)));
    EXPECT_EQ(sized->pixelsWide(), nextPowerOfTwo(static_cast<unsigned>(sized->contentSizeInPixels().width)));
    EXPECT_FALSE(sized->hasPremultipliedAlpha());

    Ref<CCTexture2D> boxed = Ref<CCTexture2D>::adopt(NSMake<CCTexture2D>(
        [](CCTexture2D* t) { return t->initWithString("Hi", CGSizeMake(50.5f, 20), 0, "Helvetica", 16); }));
    ASSERT_TRUE(boxed);
    // Each side of the texture goes up to a power of two on its own, 50.5 to 64 and 20 to 32,
    // while the content size below keeps the box as given, fraction included.
    EXPECT_EQ(boxed->pixelsWide(), 64u);
    EXPECT_EQ(boxed->pixelsHigh(), 32u);
    EXPECT_EQ(boxed->contentSizeInPixels(), CGSizeMake(50.5f, 20));

    // No font of that name anywhere: no texture.
    EXPECT_EQ(NSMake<CCTexture2D>([](CCTexture2D* t) { return t->initWithString("Hi", "No Such Font", 16); }),
              nullptr);
    // With a box but a null font object the initializer raises instead of returning no texture as
    // it does for an unknown name. The cast gives the null a pointer type, which selects the
    // overload that takes a font object.
    EXPECT_THROW(NSMake<CCTexture2D>([](CCTexture2D* t) {
                     return t->initWithString("Hi", CGSizeMake(8, 8), 0, static_cast<NSObject*>(nullptr));
                 }),
                 NSException);

    // A font file the system does not know by name (no ".ttf"): the custom-font renderer draws it.
    std::filesystem::copy_file(CGFontCatalog::systemFontDirectory() + "/DejaVuSans.ttf", bundle_.file("Custom"));
    // The system lookup has to fail here, otherwise the texture below would not show that the
    // custom-font path works.
    EXPECT_EQ(UIFont::fontWithName("Custom", 16), nullptr);
    Ref<CCTexture2D> custom = Ref<CCTexture2D>::adopt(
        NSMake<CCTexture2D>([](CCTexture2D* t) { return t->initWithString("Hi", "Custom", 16); }));
    ASSERT_TRUE(custom);
    // Sized as the system draws the same face (Helvetica itself is Liberation Sans).
    EXPECT_EQ(custom->contentSizeInPixels(), sizeWithFont("Hi", UIFont::fontWithName("DejaVuSans", 16)));
}

// Draws a label with its lower-left corner at (10, 12) and compares every pixel of the 64 × 64
// frame with coverage() for the same text, font and box. Pixels outside the box must stay black,
// so stray drawing fails the test as well.
TEST_F(TextureTest, LabelDrawsItsGlyphsInItsBoxOnly) {
    CCLabelTTF* label = CCLabelTTF::labelWithString("Hg!", "Helvetica", 18);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(10, 12));
    label->visit();

    CCTexture2D* texture = label->texture();
    ASSERT_NE(texture, nullptr);
    const CGSize size = texture->contentSizeInPixels();
    EXPECT_EQ(label->contentSize(), size);
    const std::vector<uint8_t> expected =
        coverage("Hg!", UIFont::fontWithName("Helvetica", 18), size, texture->pixelsWide(), texture->pixelsHigh());
    const std::vector<uint8_t> pixels = frame();
    if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT")) {
        // Upright, for looking at.
        std::vector<uint8_t> upright(pixels.size());
        // The frame's rows run from the bottom up and an image file's from the top down, so row 0
        // of the copy comes from row 63. A row is 64 pixels of 4 bytes, 256 in all.
        for (int y = 0; y < 64; ++y)
            std::copy_n(&pixels[size_t(63 - y) * 256], 256, &upright[size_t(y) * 256]);
        fixtures::writeFile(std::string(keep) + ".labelttf.png", fixtures::encodeRGBAPNG(64, 64, upright));
    }
    int lit = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Frame rows count upwards and coverage rows downwards, hence the reversed ty. For a
            // box 21 high, y = 12 gives row 20, the last one, and y = 32 gives row 0.
            const int tx = x - 10, ty = static_cast<int>(size.height) - 1 - (y - 12);
            // Checked before the lookup below, because tx and ty are negative for pixels left of
            // or above the box and would index outside the coverage.
            const bool inside = tx >= 0 && ty >= 0 && tx < size.width && ty < size.height;
            const int want = inside ? expected[size_t(ty) * texture->pixelsWide() + size_t(tx)] : 0;
            // Only the first of the four bytes, red, is compared. A mismatch ends the test at
            // once, which avoids up to 4096 failures for a single misplaced glyph.
            ASSERT_NEAR(pixels[(size_t(y) * 64 + x) * 4], want, 3) << x << "," << y;
            lit += want > 128;
        }
    }
    // Two blank images would agree everywhere, so some clearly covered pixels are required too.
    EXPECT_GT(lit, 30);
}

TEST_F(TextureTest, SetStringRendersANewTextureAndFreesTheOld) {
    CCLabelTTF* label = CCLabelTTF::labelWithString("one", "Helvetica", 12);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->dimensions(), CGSizeMake(0, 0));
    // Holding the first texture keeps its address from being reused, so the pointer comparison
    // after setString really tells two textures apart.
    Ref<CCTexture2D> first = label->texture();
    EXPECT_EQ(first->retainCount(), 2u);  // the label's sprite and this test
    label->setString("one");
    EXPECT_NE(label->texture(), first.get());  // the same text renders anew
    EXPECT_EQ(first->retainCount(), 1u);        // only this test holds the old one now
    EXPECT_EQ(label->texture()->retainCount(), 1u);
    EXPECT_EQ(label->string(), "one");

    // An empty string still leaves the label with a texture, only one whose content size is zero.
    label->setString("");
    ASSERT_NE(label->texture(), nullptr);
    EXPECT_EQ(label->contentSize(), CGSizeMake(0, 0));

    EXPECT_EQ(NSMake<CCLabelTTF>([](CCLabelTTF* l) { return l->init(); }), nullptr);
    EXPECT_NE(label->description().find("| FontName = Helvetica, FontSize = 12.0>"), std::string::npos);
}

TEST_F(TextureTest, LabelSizesAreStoredInPixels) {
    // The factor is global. It is put back right after the label is made and before the first
    // assertion, so a failing one cannot return early and leave 2 behind for later tests.
    const float saved = ccContentScaleFactor;
    ccContentScaleFactor = 2;
    CCLabelTTF* label = CCLabelTTF::labelWithString("Hi", CGSizeMake(100, 20), 1, "Helvetica", 12);
    ccContentScaleFactor = saved;
    ASSERT_NE(label, nullptr);
    // Points are multiplied by the factor at creation: 12 becomes 24 and 100 × 20 becomes 200 ×
    // 40. The texture's width then goes up from 200 to 256.
    EXPECT_EQ(label->fontSize(), 24);
    EXPECT_EQ(label->dimensions(), CGSizeMake(200, 40));
    EXPECT_EQ(label->texture()->contentSizeInPixels(), CGSizeMake(200, 40));
    EXPECT_EQ(label->texture()->pixelsWide(), 256u);
}
