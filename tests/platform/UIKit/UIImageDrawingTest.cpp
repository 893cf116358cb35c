// UIImage drawing: nine-piece stretching, scales, patterns, image contexts
// and the @2x files of a scale-2 screen; UIColor patterns and equality.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "DrawingSupport.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "ImageFixtures.h"
#include "TestPaths.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"

namespace {

// Draws into a new image context of the size and answers its bitmap.
template <class F>
Ref<CGImage> drawn(CGSize size, F&& draw, float scale = 1) {
    // The false makes the context non-opaque, so pixels the drawing does not touch stay at alpha
    // 0; the tests below rely on this to find edges. At the default scale of 1 a point is a pixel,
    // and bitmap coordinates equal drawing coordinates.
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    draw();
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // The image is taken while the context is still current and read after it has ended, so the
    // result does not depend on the context. If no image could be taken the answer is an empty
    // Ref, which callers can compare with nullptr.
    return image ? Ref<CGImage>(image->CGImage()) : Ref<CGImage>();
}

}  // namespace

// Draws a 40 x 30 image with caps of 15 and 10 once wider and once taller than itself, and
// compares single pixels with the source. Pixel equality is exact, so caps that are scaled,
// shifted or blended by even one pixel fail.
TEST(UIImageStretching, NinePiecesKeepTheCapsAsTheyAre) {
    Ref<CGImage> source = drawing::patternedImage(40, 30);
    UIImage* image = UIImage::imageWithCGImage(source.get())->stretchableImageWithLeftCapWidth(15, 10);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->leftCapWidth(), 15);
    EXPECT_EQ(image->topCapHeight(), 10);
    // The height stays at 30 = 10 + 1 + 19, so here rows map one to one and the width alone is
    // stretched.
    Ref<CGImage> out = drawn(CGSizeMake(200, 30), [&] { image->drawInRect(CGRectMake(0, 0, 200, 30)); });
    ASSERT_NE(out, nullptr);
    // The first 15 columns and the last 24 (40 - 15 - 1) as in the source;
    // the one column between stretched over the rest.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 15; ++x)
            ASSERT_EQ(drawing::imagePixel(out.get(), x, y), drawing::imagePixel(source.get(), x, y)) << x << "," << y;
        // The right cap starts at 200 - 24 = 176 in the result and at 15 + 1 = 16 in the source.
        // So x = 0 compares column 176 with column 16, and x = 23 compares column 199 with column
        // 39.
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(drawing::imagePixel(out.get(), 176 + x, y), drawing::imagePixel(source.get(), 16 + x, y)) << x << "," << y;
        // Samples columns 15, 35 and so on up to 175, the first and last of the 161 stretched ones
        // included; they must equal source column 15 without any mixing with the caps beside it.
        for (int x = 15; x < 176; x += 20)
            ASSERT_EQ(drawing::imagePixel(out.get(), x, y), drawing::imagePixel(source.get(), 15, y)) << x << "," << y;
    }

    // Taller: the top 10 rows and the bottom 19 kept, row 10 stretched between.
    Ref<CGImage> tall = drawn(CGSizeMake(40, 100), [&] { image->drawInRect(CGRectMake(0, 0, 40, 100)); });
    // The bottom cap starts at 100 - 19 = 81, so row 81 shows source row 11 and row 99 shows row
    // 29. Row 50 lies in the stretched part, rows 10 to 80.
    EXPECT_EQ(drawing::imagePixel(tall.get(), 3, 9), drawing::imagePixel(source.get(), 3, 9));
    EXPECT_EQ(drawing::imagePixel(tall.get(), 3, 50), drawing::imagePixel(source.get(), 3, 10));
    EXPECT_EQ(drawing::imagePixel(tall.get(), 3, 81), drawing::imagePixel(source.get(), 3, 11));
    EXPECT_EQ(drawing::imagePixel(tall.get(), 39, 99), drawing::imagePixel(source.get(), 39, 29));
}

// An image view showing a stretchable image draws the same nine pieces.
TEST(UIImageStretching, ImageViewKeepsTheCaps) {
    NSAutoreleasePool pool;
    Ref<CGImage> source = drawing::patternedImage(40, 30);
    UIImage* image = UIImage::imageWithCGImage(source.get())->stretchableImageWithLeftCapWidth(15, 10);
    auto* view = NSMakeAutoreleased<UIImageView>([image](UIImageView* v) { return v->initWithImage(image); });
    view->setFrame(CGRectMake(0, 0, 200, 30));
    // Calls drawRect directly inside the image context, so the view needs no window or display
    // pass to be tested.
    Ref<CGImage> out = drawn(CGSizeMake(200, 30), [&] { view->drawRect(view->bounds()); });
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < 30; y += 3) {
        // Column 3 lies in the left cap, 199 is the last column of the right cap (source column
        // 39), and 100 lies in the stretched part (source column 15).
        EXPECT_EQ(drawing::imagePixel(out.get(), 3, y), drawing::imagePixel(source.get(), 3, y)) << y;
        EXPECT_EQ(drawing::imagePixel(out.get(), 199, y), drawing::imagePixel(source.get(), 39, y)) << y;
        EXPECT_EQ(drawing::imagePixel(out.get(), 100, y), drawing::imagePixel(source.get(), 15, y)) << y;
    }
}

// A cap is usable if at least one column or row is left to stretch. A left cap of 40 on a 40-wide
// image leaves none, nor does a top cap of 30 on 30 rows. Such caps, negative ones and 0,0 must
// all give the same picture as the image without caps.
TEST(UIImageStretching, CapsOutsideTheImageStretchItPlainly) {
    Ref<CGImage> source = drawing::patternedImage(40, 30);
    UIImage* plain = UIImage::imageWithCGImage(source.get());
    const Ref<CGImage> reference = drawn(CGSizeMake(120, 60), [&] { plain->drawInRect(CGRectMake(0, 0, 120, 60)); });
    struct Case {
        int left, top;
    };
    for (Case k : {Case{40, 0}, Case{500, 500}, Case{-10, 0}, Case{0, 30}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << k.left << "," << k.top);
        UIImage* image = plain->stretchableImageWithLeftCapWidth(k.left, k.top);
        Ref<CGImage> out = drawn(CGSizeMake(120, 60), [&] { image->drawInRect(CGRectMake(0, 0, 120, 60)); });
        ASSERT_NE(out, nullptr);
        // Compares whole buffers, at four bytes a pixel with no padding between rows. Equality to
        // the byte means that both images must go through the same scaling, not merely look alike.
        EXPECT_EQ(std::vector<uint8_t>(out->pixels(), out->pixels() + 120 * 60 * 4),
                  std::vector<uint8_t>(reference->pixels(), reference->pixels() + 120 * 60 * 4));
    }
    // Narrower than both caps: the caps share the width, nothing crashes.
    UIImage* capped = plain->stretchableImageWithLeftCapWidth(15, 10);
    // The caps need 15 + 24 = 39 columns and 10 + 19 = 29 rows, but get 10 of each. Opaque pixels
    // in two opposite corners show that the shared caps still reach the edges.
    Ref<CGImage> narrow = drawn(CGSizeMake(10, 10), [&] { capped->drawInRect(CGRectMake(0, 0, 10, 10)); });
    EXPECT_EQ(drawing::imagePixel(narrow.get(), 0, 0).a, 255);
    EXPECT_EQ(drawing::imagePixel(narrow.get(), 9, 9).a, 255);
}

TEST(UIImageDrawing, ScaleAtPointAlphaAndBadRects) {
    Ref<CGImage> source = drawing::patternedImage(8, 6);
    UIImage* retina = UIImage::imageWithCGImage(source.get(), 2);
    // Size is in points: 8 x 6 pixels at scale 2 are 4 x 3 points.
    EXPECT_EQ(retina->size(), CGSizeMake(4, 3));
    // Its own size in points at a scale-2 context: pixel for pixel, from the point.
    Ref<CGImage> out = drawn(
        CGSizeMake(10, 10), [&] { retina->drawAtPoint(CGPointMake(1, 2)); }, 2);
    ASSERT_EQ(out->width(), 20u);
    // Point (1, 2) is pixel (2, 4) at scale 2. The last source pixel (7, 5) therefore lands on (9,
    // 9), and column 10 is the first one right of the image, still clear.
    EXPECT_EQ(drawing::imagePixel(out.get(), 2, 4), drawing::imagePixel(source.get(), 0, 0));
    EXPECT_EQ(drawing::imagePixel(out.get(), 9, 9), drawing::imagePixel(source.get(), 7, 5));
    EXPECT_EQ(drawing::imagePixel(out.get(), 10, 9).a, 0);

    // drawInRect:blendMode:alpha: at half alpha; copy replaces what was there.
    Ref<CGImage> faded = drawn(CGSizeMake(8, 6), [&] {
        UIImage::imageWithCGImage(source.get())->drawInRect(CGRectMake(0, 0, 8, 6), kCGBlendModeNormal, 0.5f);
    });
    // An opaque pixel at alpha 0.5 gives 127.5, which rounds up to 128.
    EXPECT_EQ(drawing::imagePixel(faded.get(), 3, 3).a, 128);
    Ref<CGImage> copied = drawn(CGSizeMake(8, 6), [&] {
        UIColor::redColor()->setFill();
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 8, 6));
        UIImage::imageWithCGImage(source.get())->drawAtPoint(CGPointMake(0, 0), kCGBlendModeCopy, 1);
    });
    EXPECT_EQ(drawing::imagePixel(copied.get(), 3, 3), drawing::imagePixel(source.get(), 3, 3));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rectangles with a zero, negative, NaN or infinite part draw nothing in any of the three
    // ways. A negative width is not turned round into a positive one, and a NaN origin counts as
    // much as a NaN size.
    for (CGRect r : {CGRectMake(0, 0, 0, 5), CGRectMake(0, 0, -5, 5), CGRectMake(nan, 0, 5, 5),
                     CGRectMake(0, 0, 5, nan), CGRectMake(0, 0, std::numeric_limits<float>::infinity(), 5)}) {
        Ref<CGImage> none = drawn(CGSizeMake(8, 6), [&] {
            retina->drawInRect(r);
            retina->stretchableImageWithLeftCapWidth(1, 1)->drawInRect(r);
            retina->drawAsPatternInRect(r);
        });
        // A non-opaque context starts as zero bytes, so one nonzero byte among the 192 means
        // something was drawn.
        for (size_t i = 0; i < 8 * 6 * 4; ++i) ASSERT_EQ(none->pixels()[i], 0);
    }
    // Without a current context nothing happens.
    retina->drawInRect(CGRectMake(0, 0, 4, 4));
}

TEST(UIImageDrawing, PatternsTileFromTheOriginOverTheRect) {
    Ref<CGImage> tile = drawing::patternedImage(64, 64);
    UIImage* image = UIImage::imageWithCGImage(tile.get());
    Ref<CGImage> out = drawn(CGSizeMake(300, 200), [&] { image->drawAsPatternInRect(CGRectMake(10, 20, 250, 170)); });
    // Tiles are laid from the context's origin, not from the rectangle's corner: pixel (10, 20)
    // shows tile pixel (10, 20), not (0, 0). Pixel (130, 100) shows (2, 36), and (259, 189), the
    // last one inside the rectangle, shows (3, 61).
    for (auto [x, y] : {std::pair{10, 20}, {63, 63}, {64, 64}, {130, 100}, {259, 189}})
        EXPECT_EQ(drawing::imagePixel(out.get(), x, y), drawing::imagePixel(tile.get(), x % 64, y % 64)) << x << "," << y;
    EXPECT_EQ(drawing::imagePixel(out.get(), 9, 50).a, 0);
    EXPECT_EQ(drawing::imagePixel(out.get(), 260, 50).a, 0);

    // A pattern colour fills the same way.
    UIColor* patterned = UIColor::colorWithPatternImage(image);
    ASSERT_NE(patterned, nullptr);
    Ref<CGImage> filled = drawn(CGSizeMake(150, 100), [&] {
        patterned->setFill();
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 150, 100));
    });
    // 70 - 64 = 6 and 80 - 64 = 16: the pixel lies in the second tile both across and down.
    EXPECT_EQ(drawing::imagePixel(filled.get(), 70, 80), drawing::imagePixel(tile.get(), 6, 16));
    EXPECT_EQ(UIColor::colorWithPatternImage(nullptr), nullptr);
}

TEST(UIColorEquality, ByComponentsAndPatternsByImage) {
    EXPECT_TRUE(UIColor::colorWithWhite(0, 1)->isEqual(UIColor::blackColor()));
    EXPECT_TRUE(UIColor::colorWithRed(50 / 255.0f, 79 / 255.0f, 133 / 255.0f, 1)
                    ->isEqual(UIColor::colorWithRed(50 / 255.0f, 79 / 255.0f, 133 / 255.0f, 1.0f)));
    EXPECT_FALSE(UIColor::colorWithRed(50 / 255.0f, 79 / 255.0f, 133 / 255.0f, 1)->isEqual(UIColor::blackColor()));
    EXPECT_FALSE(UIColor::colorWithWhite(0, 0.5f)->isEqual(UIColor::blackColor()));
    Ref<CGImage> tile = drawing::patternedImage(4, 4);
    UIImage* image = UIImage::imageWithCGImage(tile.get());
    UIColor* a = UIColor::colorWithPatternImage(image);
    // Two UIImage objects around one CGImage make equal patterns, so the UIImage itself does not
    // count. The last pattern below has its own CGImage of the same kind and size and is unequal:
    // the bitmap's identity decides, not its contents.
    EXPECT_TRUE(a->isEqual(UIColor::colorWithPatternImage(UIImage::imageWithCGImage(tile.get()))));
    EXPECT_FALSE(a->isEqual(UIColor::blackColor()));
    // Asked from both sides, because each colour's own isEqual has to cope with the other kind.
    EXPECT_FALSE(UIColor::blackColor()->isEqual(a));
    EXPECT_FALSE(
        a->isEqual(UIColor::colorWithPatternImage(UIImage::imageWithCGImage(drawing::patternedImage(4, 4).get()))));
    EXPECT_TRUE(CGColorEqualToColor(UIColor::blackColor()->CGColor(), UIColor::colorWithWhite(0, 1)->CGColor()));
}

TEST(UIGraphicsImageContext, BeginDrawTakeEndAndRefusedSizes) {
    // A 50 x 50 picture drawn into an image context comes back as drawn.
    UIGraphicsBeginImageContext(CGSizeMake(50, 50));
    CGContextRef c = UIGraphicsGetCurrentContext();
    ASSERT_NE(c, nullptr);
    UIColor::blueColor()->setFill();
    CGContextFillRect(c, CGRectMake(0, 0, 25, 10));  // top left, y down
    // Nested contexts come and go without disturbing the outer one.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(5, 5), true, 2);
    // The inner context becomes current on top of the outer one; ending it must bring back the
    // very same outer context.
    EXPECT_NE(UIGraphicsGetCurrentContext(), c);
    UIImage* inner = UIGraphicsGetImageFromCurrentImageContext();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->size(), CGSizeMake(5, 5));
    EXPECT_EQ(inner->scale(), 2);
    // The opaque flag shows in the alpha info, where the fourth byte is present but carries no
    // alpha. The size stays 5 x 5 points although the scale is 2.
    EXPECT_EQ(CGImageGetAlphaInfo(inner->CGImage()), kCGImageAlphaNoneSkipLast);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), c);
    // The picture has to be taken before the context ends; afterwards there is no current context
    // to take it from.
    UIImage* picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), CGSizeMake(50, 50));
    // With y down the fill covers rows 0 to 9, so row 2 is blue and row 12 clear. With y up it
    // would cover rows 40 to 49 and row 2 would be clear.
    EXPECT_EQ(drawing::imagePixel(picture->CGImage(), 2, 2), (drawing::RGBA{0, 0, 255, 255}));
    EXPECT_EQ(drawing::imagePixel(picture->CGImage(), 2, 12).a, 0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // After a refused size there is no current context, and drawing and taking the image must cope
    // with that. The last size would need 10^18 pixels. Begin and End stay paired even when Begin
    // is refused.
    for (CGSize size : {CGSizeMake(0, 10), CGSizeMake(-4, 10), CGSizeMake(nan, 10), CGSizeMake(1e9f, 1e9f)}) {
        UIGraphicsBeginImageContext(size);
        EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
        UIImage::imageWithCGImage(drawing::patternedImage(3, 3).get())->drawInRect(CGRectMake(0, 0, 3, 3));
        EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
        UIGraphicsEndImageContext();
    }
    UIGraphicsEndImageContext();  // one too many: nothing
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

namespace {

// Named images on either profile from a bundle of our own; answers the failures.
int namedImageFailures() {
    // Failures are counted and printed instead of being raised as test assertions, because this
    // runs in a child process whose exit status is what the parent checks.
    int failures = 0;
    NSAutoreleasePool pool;
    ScratchDir dir;
    // The large picture has twice the pixels in each direction, so both files measure 4 x 3 points
    // at their own scale, and the pixel width tells which one was loaded.
    std::vector<uint8_t> small(4 * 3 * 4, 200), large(8 * 6 * 4, 100);
    fixtures::writeFile(dir.file("Button.png"), fixtures::encodeRGBAPNG(4, 3, small));
    fixtures::writeFile(dir.file("Button@2x.png"), fixtures::encodeRGBAPNG(8, 6, large));
    fixtures::writeFile(dir.file("Plain.png"), fixtures::encodeRGBAPNG(4, 3, small));
    NSBundle::setMainBundlePath(dir.path());
    struct Case {
        const char* profile;
        const char* name;
        float scale;
        size_t pixelWidth;
    };
    // A scale-2 screen prefers the @2x file and falls back to the plain one at scale 1. A name
    // that spells out @2x gives scale 2 even on the scale-1 profile. Button.png is asked for under
    // both profiles and must change from 8 to 4 pixels, so an image kept from the first profile
    // must not answer for the second.
    const Case cases[] = {{"iphone-retina", "Button.png", 2, 8},
                          {"iphone-retina", "Button", 2, 8},
                          {"iphone-retina", "Plain.png", 1, 4},
                          {"iphone", "Button.png", 1, 4},
                          {"iphone", "Button@2x.png", 2, 8}};
    for (const Case& k : cases) {
        UIImage* image = UIDevice::selectProfile(k.profile) ? UIImage::imageNamed(k.name) : nullptr;
        if (!image || image->scale() != k.scale || image->CGImage()->width() != k.pixelWidth ||
            image->size() != CGSizeMake(4, 3)) {
            fprintf(stderr, "%s %s\n", k.profile, k.name);
            ++failures;
        }
    }
    if (UIImage::imageNamed("Missing.png") || UIImage::imageNamed("")) ++failures;
    // Another bundle, named.
    if (!UIDevice::selectProfile("iphone-retina")) ++failures;
    // The loop ended on the scale-1 profile, hence the new selection above. With the main bundle
    // pointing nowhere, the image can come from the named bundle alone, and the same name without
    // a bundle must fail although it was loaded earlier.
    NSBundle::setMainBundlePath(dir.path() + "/nowhere");
    UIImage* fromBundle = UIImage::imageNamed("Button", NSBundle::bundleWithPath(dir.path()));
    if (!fromBundle || fromBundle->scale() != 2 || UIImage::imageNamed("Button")) ++failures;
    return failures;
}

}  // namespace

TEST(UIImageNamed, TakesThe2xFileOnAScale2Screen) {
    // In this style the child runs the test binary anew instead of going on from a fork, so
    // nothing that earlier tests set up in this process carries over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process: the profile is chosen before any display opens.
    EXPECT_EXIT(std::exit(namedImageFailures()), testing::ExitedWithCode(0), "");
}
