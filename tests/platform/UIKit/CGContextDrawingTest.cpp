// The bitmap context's paths, strokes, clips, gradients, scaled and tiled
// images, pattern colours and shadows, probed pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGGradient.h"
#include "CoreGraphics/CGPath.h"
#include "DrawingSupport.h"

namespace {

void addPolygon(CGContextRef c, std::initializer_list<CGPoint> points) {
    bool first = true;
    for (CGPoint p : points) {
        if (first)
            CGContextMoveToPoint(c, p.x, p.y);
        else
            CGContextAddLineToPoint(c, p.x, p.y);
        first = false;
    }
    CGContextClosePath(c);
}

double coveredArea(const drawing::Canvas& canvas) {
    double sum = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) sum += canvas.alphaAt(x, y) / 255.0;
    return sum;
}

}  // namespace

TEST(CGContextPaths, FillsByTheNonZeroWindingRule) {
    // A five-pointed star drawn in one stroke crosses itself: its middle has
    // winding 2 and is filled (the even-odd rule would leave it empty).
    drawing::Canvas star(100, 100);
    CGContextRef c = star.context();
    CGContextBeginPath(c);
    for (int i = 0; i < 5; ++i) {
        const double a = M_PI / 2 + i * 4 * M_PI / 5;
        const float x = static_cast<float>(50 + 45 * std::cos(a)), y = static_cast<float>(50 + 45 * std::sin(a));
        if (i == 0)
            CGContextMoveToPoint(c, x, y);
        else
            CGContextAddLineToPoint(c, x, y);
    }
    CGContextClosePath(c);
    CGContextFillPath(c);
    EXPECT_EQ(star.alphaAt(50, 50), 255);
    EXPECT_EQ(star.alphaAt(2, 2), 0);
    EXPECT_TRUE(CGContextIsPathEmpty(c)) << "filling empties the path";

    // A square with a smaller square inside: the same direction unites, the
    // opposite direction cuts a hole.
    struct Case {
        const char* name;
        bool reversed;
        int middleAlpha;
    };
    for (const Case& k : {Case{"same direction", false, 255}, Case{"opposite direction", true, 0}}) {
        SCOPED_TRACE(k.name);
        drawing::Canvas canvas(40, 40);
        addPolygon(canvas.context(), {{0, 0}, {40, 0}, {40, 40}, {0, 40}});
        if (k.reversed)
            addPolygon(canvas.context(), {{10, 10}, {10, 30}, {30, 30}, {30, 10}});
        else
            addPolygon(canvas.context(), {{10, 10}, {30, 10}, {30, 30}, {10, 30}});
        CGContextFillPath(canvas.context());
        EXPECT_EQ(canvas.alphaAt(20, 20), k.middleAlpha);
        EXPECT_EQ(canvas.alphaAt(5, 5), 255);
    }
}

TEST(CGContextPaths, EdgesAreAntiAliasedByTheAreaTheyCover) {
    drawing::Canvas canvas(40, 20);
    CGContextRef c = canvas.context();
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextAddRect(c, CGRectMake(10.5f, 0, 9.25f, 20));
    CGContextFillPath(c);
    EXPECT_EQ(canvas.at(9, 5), (drawing::RGBA{0, 0, 0, 0}));
    EXPECT_NEAR(canvas.alphaAt(10, 5), 128, 1);  // half covered
    EXPECT_EQ(canvas.at(15, 5), (drawing::RGBA{255, 0, 0, 255}));
    EXPECT_NEAR(canvas.alphaAt(19, 5), 191, 1);  // three quarters covered
    EXPECT_EQ(canvas.alphaAt(20, 5), 0);

    // A circle of radius 30 made of arcs covers its area to within a pixel's worth per edge pixel.
    drawing::Canvas disc(80, 80);
    CGContextAddArc(disc.context(), 40, 40, 30, 0, static_cast<float>(2 * M_PI), 0);
    CGContextFillPath(disc.context());
    EXPECT_NEAR(coveredArea(disc), M_PI * 900, 4);
    EXPECT_EQ(disc.alphaAt(40, 40), 255);
    EXPECT_EQ(disc.alphaAt(14, 14), 0);
    // A sliver: a tenth of a pixel wide gives a tenth of coverage.
    drawing::Canvas thin(10, 10);
    CGContextAddRect(thin.context(), CGRectMake(3.2f, 0, 0.1f, 10));
    CGContextFillPath(thin.context());
    EXPECT_NEAR(thin.alphaAt(3, 5), 26, 1);
}

TEST(CGContextPaths, ArcsToAPointRoundCornersTangentially) {
    // A 40 x 30 rectangle with corners of radius 10 built as the table cells
    // build theirs: from the left middle, arcs to each corner point.
    drawing::Canvas canvas(40, 30, true);
    CGContextRef c = canvas.context();
    CGContextMoveToPoint(c, 0, 15);
    CGContextAddArcToPoint(c, 0, 0, 20, 0, 10);
    CGContextAddArcToPoint(c, 40, 0, 40, 15, 10);
    CGContextAddArcToPoint(c, 40, 30, 20, 30, 10);
    CGContextAddArcToPoint(c, 0, 30, 0, 15, 10);
    CGContextClosePath(c);
    CGContextFillPath(c);
    // The rectangle less four corners of (1 - pi / 4) x 100 each.
    EXPECT_NEAR(coveredArea(canvas), 1200 - (4 - M_PI) * 100, 1.5);
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}})
        EXPECT_EQ(canvas.alphaAt(x, y), 0) << x << "," << y;
    for (auto [x, y] : {std::pair{20, 0}, {0, 15}, {39, 15}, {20, 29}})
        EXPECT_EQ(canvas.alphaAt(x, y), 255) << x << "," << y;
    // The arc meets the straight side where it touches it: 10 points from the corner.
    EXPECT_EQ(canvas.alphaAt(0, 10), 255);
    EXPECT_LT(canvas.alphaAt(0, 8), 255);

    // Collinear points and a zero radius draw straight lines; without a
    // current point the arc only moves.
    drawing::Canvas square(20, 20);
    CGContextRef s = square.context();
    CGContextAddArcToPoint(s, 0, 0, 5, 5, 3);     // moves to (0, 0)
    CGContextAddArcToPoint(s, 20, 0, 40, 0, 5);   // collinear: line to (20, 0)
    CGContextAddArcToPoint(s, 20, 20, 0, 20, 0);  // zero radius: line to (20, 20)
    CGContextAddLineToPoint(s, 0, 20);
    CGContextFillPath(s);
    EXPECT_NEAR(coveredArea(square), 400, 0.5);
}

TEST(CGContextPaths, OnePointStrokesCoverTheirWidth) {
    drawing::Canvas canvas(30, 30);
    CGContextRef c = canvas.context();
    CGContextSetRGBStrokeColor(c, 0, 0, 1, 1);
    // Centred on a pixel row: that row alone, fully.
    CGContextMoveToPoint(c, 2, 20.5f);
    CGContextAddLineToPoint(c, 28, 20.5f);
    CGContextStrokePath(c);
    const int row = 30 - 1 - 20;  // user y 20..21 is buffer row 9
    EXPECT_EQ(canvas.at(15, row), (drawing::RGBA{0, 0, 255, 255}));
    EXPECT_EQ(canvas.alphaAt(15, row - 1), 0);
    EXPECT_EQ(canvas.alphaAt(15, row + 1), 0);
    // On a pixel boundary: half of each neighbouring row.
    CGContextMoveToPoint(c, 2, 5);
    CGContextAddLineToPoint(c, 28, 5);
    CGContextStrokePath(c);
    EXPECT_NEAR(canvas.alphaAt(15, 24), 128, 1);
    EXPECT_NEAR(canvas.alphaAt(15, 25), 128, 1);
    // A stroked square's corners are mitred and its inside is empty.
    drawing::Canvas box(20, 20);
    CGContextSetLineWidth(box.context(), 2);
    CGContextStrokeRect(box.context(), CGRectMake(5, 5, 10, 10));
    EXPECT_EQ(box.alphaAt(4, 4), 255);
    EXPECT_EQ(box.alphaAt(5, 10), 255);
    EXPECT_EQ(box.alphaAt(10, 10), 0);
    EXPECT_NEAR(coveredArea(box), 12 * 12 - 8 * 8, 0.5);
    // A sharp turn is bevelled rather than mitred far beyond the line.
    drawing::Canvas spike(60, 20);
    CGContextSetLineWidth(spike.context(), 2);
    CGContextMoveToPoint(spike.context(), 2, 10);
    CGContextAddLineToPoint(spike.context(), 40, 11);
    CGContextAddLineToPoint(spike.context(), 2, 12);
    CGContextStrokePath(spike.context());
    EXPECT_EQ(spike.alphaAt(45, 8), 0);
}

TEST(CGContextClipping, ClipsIntersectAntiAliasAndRestoreWithTheState) {
    drawing::Canvas canvas(40, 40);
    CGContextRef c = canvas.context();
    CGContextSaveGState(c);
    CGContextClipToRect(c, CGRectMake(0, 0, 25, 40));
    CGContextClipToRect(c, CGRectMake(10.5f, 0, 30, 40));  // intersected with the first
    EXPECT_EQ(CGContextGetClipBoundingBox(c), CGRectMake(10, 0, 15, 40));
    CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
    EXPECT_EQ(canvas.alphaAt(5, 20), 0);
    EXPECT_NEAR(canvas.alphaAt(10, 20), 128, 1);
    EXPECT_EQ(canvas.alphaAt(15, 20), 255);
    EXPECT_EQ(canvas.alphaAt(30, 20), 0);
    CGContextRestoreGState(c);
    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    CGContextFillRect(c, CGRectMake(30, 0, 10, 40));
    EXPECT_EQ(canvas.at(35, 20), (drawing::RGBA{0, 255, 0, 255})) << "the clip went with the state";

    // A clip to an empty path leaves nothing drawable; clear obeys the clip.
    drawing::Canvas empty(10, 10);
    CGContextFillRect(empty.context(), CGRectMake(0, 0, 10, 10));
    CGContextBeginPath(empty.context());
    CGContextClip(empty.context());
    EXPECT_EQ(CGContextGetClipBoundingBox(empty.context()), CGRectZero);
    CGContextClearRect(empty.context(), CGRectMake(0, 0, 10, 10));
    CGContextSetRGBFillColor(empty.context(), 1, 1, 1, 1);
    CGContextFillRect(empty.context(), CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(empty.at(5, 5), (drawing::RGBA{0, 0, 0, 255}));
}

TEST(CGContextGradients, EndColoursAtTheEndsAtAnyAngle) {
    // The light grey ramp of the dashboard's backgrounds, 230 to 155, downwards in a flipped 100 x 60 view.
    const float light[] = {230 / 255.0f, 1, 155 / 255.0f, 1};
    const float locations[] = {0, 1};
    CGGradientRef grey = CGGradientCreateWithColorComponents(CGColorSpace::deviceGray(), light, locations, 2);
    ASSERT_NE(grey, nullptr);
    drawing::Canvas canvas(100, 60, true);
    CGContextDrawLinearGradient(canvas.context(), grey, CGPointMake(0, 0), CGPointMake(0, 60), 0);
    EXPECT_NEAR(canvas.at(50, 0).r, 230, 1);
    EXPECT_NEAR(canvas.at(50, 59).r, 155, 1);
    EXPECT_NEAR(canvas.at(50, 30).r, (230 + 155) / 2, 2);
    EXPECT_EQ(canvas.at(0, 30), canvas.at(99, 30)) << "level across the direction";
    EXPECT_EQ(canvas.at(50, 30).a, 255);

    // At an angle: equal along lines across the direction, the ends at the ends.
    for (float angle : {1.2740904f, 0.3f, 0.8f, static_cast<float>(M_PI / 2)}) {
        SCOPED_TRACE(angle);
        drawing::Canvas turned(100, 60, true);
        const float dx = std::cos(angle), dy = std::sin(angle);
        const float t = dx * 100 + dy * 60;
        const CGPoint start = CGPointMake(50 - dx * t / 2, 30 - dy * t / 2);
        const CGPoint end = CGPointMake(50 + dx * t / 2, 30 + dy * t / 2);
        CGContextDrawLinearGradient(turned.context(), grey, start, end,
                                    kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
        // Two pixels on the same line across the direction share a colour.
        const float px = -dy, py = dx;
        EXPECT_NEAR(
            turned.at(static_cast<int>(std::lround(50 + 10 * px)), static_cast<int>(std::lround(30 + 10 * py))).r,
            turned.at(static_cast<int>(std::lround(50 - 10 * px)), static_cast<int>(std::lround(30 - 10 * py))).r, 3);
        EXPECT_NEAR(turned.at(50, 30).r, (230 + 155) / 2, 3);
    }
    CGGradientRelease(grey);

    // RGB, three stops, not extended: nothing beyond the ends.
    const float rgb[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    CGGradientRef three = CGGradientCreateWithColorComponents(CGColorSpace::deviceRGB(), rgb, nullptr, 3);
    drawing::Canvas bar(120, 4, true);
    CGContextDrawLinearGradient(bar.context(), three, CGPointMake(10, 0), CGPointMake(110, 0), 0);
    EXPECT_EQ(bar.alphaAt(5, 1), 0);
    EXPECT_GE(bar.at(10, 1).r, 252);  // the pixel's centre is half a pixel along
    EXPECT_EQ(bar.at(10, 1).a, 255);
    EXPECT_GE(bar.at(60, 1).g, 252);
    EXPECT_GE(bar.at(109, 1).b, 252);
    EXPECT_EQ(bar.alphaAt(112, 1), 0);
    CGGradientRelease(three);
}

TEST(CGContextImages, ScaledBilinearlyWithTheCurrentAlpha) {
    const uint8_t px[] = {0, 0, 0, 255, 255, 255, 255, 255};
    CGImageRef image = CGImageCreateWithRGBA(2, 1, px, kCGImageAlphaLast, CGColorSpace::deviceRGB());
    drawing::Canvas canvas(4, 3);
    CGContextDrawImage(canvas.context(), CGRectMake(0, 2, 4, 1), image);
    const int expected[] = {0, 64, 191, 255};
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(canvas.at(x, 0).r, expected[x], 1) << x;
    // Nearest without interpolation; half alpha halves the ink.
    CGContextSetInterpolationQuality(canvas.context(), kCGInterpolationNone);
    CGContextSetAlpha(canvas.context(), 0.5f);
    CGContextDrawImage(canvas.context(), CGRectMake(0, 0, 4, 1), image);
    EXPECT_EQ(canvas.at(1, 2), (drawing::RGBA{0, 0, 0, 128}));
    EXPECT_EQ(canvas.at(2, 2), (drawing::RGBA{128, 128, 128, 128}));
    CGImageRelease(image);

    // A part of an image never takes colour from beyond it, however stretched.
    Ref<CGImage> grid = drawing::patternedImage(8, 8);
    drawing::Canvas part(50, 50);
    part.context()->drawImagePart(CGRectMake(0, 0, 50, 50), grid.get(), CGRectMake(3, 4, 1, 1));
    EXPECT_EQ(part.at(0, 0), drawing::imagePixel(grid.get(), 3, 4));
    EXPECT_EQ(part.at(49, 49), drawing::imagePixel(grid.get(), 3, 4));
}

TEST(CGContextImages, TilesFollowTheFlippedTransformOverTheClip) {
    // A 64-pixel tile laid as the dashboard's pattern drawing does: clipped to
    // a rect, flipped back by the image's height, tiled over the clip.
    Ref<CGImage> tile = drawing::patternedImage(64, 64);
    drawing::Canvas canvas(300, 200, true);
    CGContextRef c = canvas.context();
    CGContextClipToRect(c, CGRectMake(8, 8, 284, 184));
    CGContextSaveGState(c);
    CGContextTranslateCTM(c, 0, 64);
    CGContextScaleCTM(c, 1, -1);
    CGContextDrawTiledImage(c, CGRectMake(0, 0, 64, 64), tile.get());
    CGContextRestoreGState(c);
    // Upright tiles from the view's top-left corner, every 64 pixels both ways.
    for (auto [x, y] : {std::pair{8, 8}, {20, 30}, {63, 63}, {64, 64}, {100, 150}, {291, 191}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(canvas.at(x, y), drawing::imagePixel(tile.get(), x % 64, y % 64));
    }
    EXPECT_EQ(canvas.alphaAt(7, 100), 0) << "outside the clip";
    EXPECT_EQ(canvas.alphaAt(100, 192), 0);
}

// A panel's background (a pattern tiled over it, a stretched frame image)
// drawn upright, as the views draw, and through a quarter turn, which takes
// the general way: the same pixels, turned, and upright clearly less CPU
// (a half to three quarters here), as a column's and a row's sample places
// are found once there.
TEST(CGContextImages, UprightDrawingIsTheTurnedDrawingsPixelsForLessCPU) {
    constexpr int kW = 640, kH = 420;
    Ref<CGImage> tile = drawing::patternedImage(24, 24);
    Ref<CGImage> frame = drawing::patternedImage(40, 40);
    struct Case {
        const char* name;
        std::function<void(CGContextRef)> draw;  // in a kW x kH user space, y up
    };
    const Case cases[] = {
        {"tiled pattern", [&](CGContextRef c) { CGContextDrawTiledImage(c, CGRectMake(0, 0, 24, 24), tile.get()); }},
        {"stretched part", [&](CGContextRef c) {
             c->drawImagePart(CGRectMake(3, 5, kW - 7, kH - 9), frame.get(), CGRectMake(10, 10, 20, 20));
         }},
    };
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        drawing::Canvas upright(kW, kH), turned(kH, kW);
        // A quarter turn: user (x, y) lands on device (kH - y, x), exactly.
        CGContextConcatCTM(turned.context(), CGAffineTransformMake(0, 1, -1, 0, kH, 0));
        double uprightMs = 1e9, turnedMs = 1e9;
        for (int round = 0; round < 15; ++round) {
            double t0 = cpuMs();
            k.draw(upright.context());
            uprightMs = std::min(uprightMs, cpuMs() - t0);
            t0 = cpuMs();
            k.draw(turned.context());
            turnedMs = std::min(turnedMs, cpuMs() - t0);
        }
        int differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (!(upright.at(x, y) == turned.at(y, kW - 1 - x))) ++differ;
        EXPECT_EQ(differ, 0);
        EXPECT_FALSE(upright.blank());
        // Both ways cost the same without the shared sample places; the bound
        // leaves room for a loaded machine's noise in the best of fifteen.
        EXPECT_LE(uprightMs, turnedMs * 0.9) << "upright " << uprightMs << " ms, turned " << turnedMs << " ms";
    }
}

TEST(CGContextColors, PatternColoursAndShadows) {
    Ref<CGImage> tile = drawing::patternedImage(16, 16);
    CGColor* pattern = NSMakeAutoreleased<CGColor>([&](CGColor* col) { return col->initWithPattern(tile.get(), 1); });
    drawing::Canvas canvas(40, 40, true);
    CGContextSetFillColorWithColor(canvas.context(), pattern);
    CGContextAddRect(canvas.context(), CGRectMake(4, 4, 30, 30));
    CGContextFillPath(canvas.context());
    EXPECT_EQ(canvas.at(5, 6), drawing::imagePixel(tile.get(), 5, 6));
    EXPECT_EQ(canvas.at(21, 33), drawing::imagePixel(tile.get(), 5, 1));
    EXPECT_EQ(canvas.alphaAt(2, 2), 0);

    // A hard shadow one point right and one down in a flipped space; the
    // shape over it; nothing once turned off with a clear colour.
    drawing::Canvas shadowed(20, 20, true);
    CGContextRef c = shadowed.context();
    CGColorRef red = CGColorCreateGenericRGB(1, 0, 0, 1);
    CGContextSetShadowWithColor(c, CGSizeMake(1, 1), 0, red);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(5, 5, 5, 5));
    EXPECT_EQ(shadowed.at(7, 7), (drawing::RGBA{0, 0, 255, 255}));
    EXPECT_EQ(shadowed.at(10, 10), (drawing::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(shadowed.at(10, 5), (drawing::RGBA{0, 0, 0, 0}));
    EXPECT_EQ(shadowed.at(6, 10), (drawing::RGBA{255, 0, 0, 255}));
    CGColorRef clear = CGColorCreateGenericRGB(0, 0, 0, 0);
    CGContextSetShadowWithColor(c, CGSizeMake(1, 1), 0, clear);
    CGContextFillRect(c, CGRectMake(12, 12, 2, 2));
    EXPECT_EQ(shadowed.alphaAt(14, 14), 0);
    CGColorRelease(red);
    CGColorRelease(clear);
}

TEST(CGContextBadInput, DegenerateSizesTransformsAndNumbersDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Ref<CGImage> image = drawing::patternedImage(4, 4);
    const float ramp[] = {0, 1, 1, 1};
    CGGradientRef gradient = CGGradientCreateWithColorComponents(CGColorSpace::deviceGray(), ramp, nullptr, 2);
    struct Case {
        const char* name;
        std::function<void(CGContextRef)> draw;
    };
    const Case cases[] = {
        {"zero scale",
         [&](CGContextRef c) {
             CGContextScaleCTM(c, 0, 0);
             CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
         }},
        {"NaN scale",
         [&](CGContextRef c) {
             CGContextScaleCTM(c, nan, 1);
             CGContextDrawImage(c, CGRectMake(0, 0, 10, 10), image.get());
         }},
        {"NaN rect", [&](CGContextRef c) { CGContextFillRect(c, CGRectMake(nan, 0, 10, 10)); }},
        {"NaN path point",
         [&](CGContextRef c) {
             CGContextMoveToPoint(c, 0, 0);
             CGContextAddLineToPoint(c, nan, 10);
             CGContextAddLineToPoint(c, 10, 10);
             CGContextAddLineToPoint(c, 10, 0);
             CGContextFillPath(c);
         }},
        {"NaN arcs",
         [&](CGContextRef c) {
             for (int i = 0; i < 3; ++i) {
                 CGContextAddRect(c, CGRectMake(0, 0, 20, 20));
                 if (i == 0) CGContextAddArc(c, 10, 10, inf, 0, 1, 0);
                 if (i == 1) CGContextAddArc(c, 10, 10, 5, nan, 1, 0);
                 if (i == 2) CGContextAddArcToPoint(c, nan, 0, 5, 5, 3);
                 CGContextFillPath(c);
             }
         }},
        {"zero size image", [&](CGContextRef c) { CGContextDrawImage(c, CGRectMake(0, 0, 0, 10), image.get()); }},
        {"zero tile", [&](CGContextRef c) { CGContextDrawTiledImage(c, CGRectMake(0, 0, 0, 0), image.get()); }},
        {"NaN tile", [&](CGContextRef c) { CGContextDrawTiledImage(c, CGRectMake(0, 0, nan, 4), image.get()); }},
        {"zero-length gradient",
         [&](CGContextRef c) { CGContextDrawLinearGradient(c, gradient, CGPointMake(3, 3), CGPointMake(3, 3), 3); }},
        {"NaN gradient",
         [&](CGContextRef c) { CGContextDrawLinearGradient(c, gradient, CGPointMake(nan, 3), CGPointMake(3, 9), 3); }},
        {"zero-width stroke",
         [&](CGContextRef c) {
             CGContextSetLineWidth(c, 0);
             CGContextStrokeRect(c, CGRectMake(2, 2, 5, 5));
         }},
        {"NaN line width",
         [&](CGContextRef c) {
             CGContextSetLineWidth(c, nan);
             CGContextSetLineWidth(c, -3);
             CGContextSetRGBStrokeColor(c, 0, 0, 0, 0);
             CGContextStrokeRect(c, CGRectMake(2, 2, 5, 5));
         }},
        {"NaN clip",
         [&](CGContextRef c) {
             CGContextClipToRect(c, CGRectMake(nan, 0, 5, 5));
             CGContextFillRect(c, CGRectMake(0, 0, 20, 20));
         }},
        {"far away",
         [&](CGContextRef c) {
             CGContextAddRect(c, CGRectMake(1e30f, 1e30f, 1e30f, 5));
             CGContextAddRect(c, CGRectMake(-1e30f, 30, 5, 1e30f));
             CGContextFillPath(c);
         }},
        {"no context",
         [&](CGContextRef) {
             CGContextFillRect(nullptr, CGRectMake(0, 0, 1, 1));
             CGContextAddArc(nullptr, 0, 0, 1, 0, 1, 0);
             CGContextClip(nullptr);
             CGContextDrawTiledImage(nullptr, CGRectMake(0, 0, 1, 1), image.get());
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        drawing::Canvas canvas(20, 20);
        k.draw(canvas.context());
        EXPECT_TRUE(canvas.blank());
    }
    CGGradientRelease(gradient);
}
