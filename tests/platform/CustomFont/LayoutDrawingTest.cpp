// Text drawn with real fonts into bitmap contexts: measured sizes against
// the ink, attributed runs with colours and underline, bad text, and the
// label's font-size adjustment.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CustomFontStringDrawing.h"
#include "Foundation/NSNumber.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "ZLabel.h"
#include "ZMutableAttributedString.h"

namespace {

// An RGBA canvas made current, flipped so that y grows down, cleared to opaque white.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), pixels_(size_t(w) * h * 4, 255) {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        context_ = CGBitmapContextCreate(pixels_.data(), w, h, 8, size_t(w) * 4, rgb,
                                         kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
        CGColorSpaceRelease(rgb);
        CGContextTranslateCTM(context_, 0, static_cast<float>(h));
        CGContextScaleCTM(context_, 1, -1);
        UIGraphicsPushContext(context_);
    }
    ~Canvas() {
        UIGraphicsPopContext();
        CGContextRelease(context_);
    }
    // (x, y) from the top left.
    const uint8_t* at(int x, int y) const { return &pixels_[(size_t(y) * w_ + x) * 4]; }
    bool inked(int x, int y) const { return at(x, y)[0] < 200 || at(x, y)[1] < 200 || at(x, y)[2] < 200; }
    // The box of pixels that are not white: {minX, minY, maxX + 1, maxY + 1}, or empty.
    std::vector<int> inkBox() const {
        int x0 = w_, y0 = h_, x1 = 0, y1 = 0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (inked(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        if (x1 == 0) return {};
        return {x0, y0, x1, y1};
    }

private:
    int w_, h_;
    std::vector<uint8_t> pixels_;
    CGContextRef context_;
};

ZFont* sans(float size) {
    static Ref<CGFont> font = Ref<CGFont>::adopt(CGFontCreateWithFontName("DejaVuSans"));
    return ZFont::fontWithCGFont(font, size);
}

}  // namespace

TEST(CustomFontDrawing, MeasuredSizesMatchTheInk) {
    ZFont* font = sans(20);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(sizeWithZFont("", font), CGSizeMake(0, 0));
    const CGSize one = sizeWithZFont("Hello, World", font);
    EXPECT_EQ(one.height, font->leading());
    {
        Canvas canvas(256, 64);
        const CGSize drawn = drawAtPoint("Hello, World", CGPointMake(4, 4), font);
        EXPECT_EQ(std::ceil(drawn.width), one.width);
        const std::vector<int> ink = canvas.inkBox();
        ASSERT_EQ(ink.size(), 4u);
        EXPECT_GE(ink[0], 4);
        EXPECT_LE(ink[2], 4 + static_cast<int>(one.width) + 1);
        EXPECT_GE(ink[2], 4 + static_cast<int>(one.width) - 3);  // 'd' ends close to the advance
        EXPECT_GE(ink[1], 4);
        EXPECT_LE(ink[3], 4 + static_cast<int>(one.height));
        // Cap height: 'H' rises from the baseline by the font's cap height.
        EXPECT_NEAR(4 + font->ascender() - ink[1], font->capHeight(), 1.5);
    }
    // Wrapped: each line within the box, heights in whole lines.
    const CGSize wrapped = sizeWithZFont("one two three four five", font, CGSizeMake(90, 1000));
    EXPECT_LE(wrapped.width, 90);
    EXPECT_EQ(wrapped.height, font->leading() * 3);
    {
        Canvas canvas(128, 128);
        drawInRect("one two three four five", CGRectMake(0, 0, 90, 1000), font);
        const std::vector<int> ink = canvas.inkBox();
        ASSERT_EQ(ink.size(), 4u);
        EXPECT_LE(ink[2], 91);
        EXPECT_LE(ink[3], static_cast<int>(wrapped.height));
        EXPECT_GT(ink[3], static_cast<int>(font->leading() * 2));
    }
}

TEST(CustomFontDrawing, AttributedRunsDrawTheirColoursBackgroundsAndUnderline) {
    ZMutableAttributedString* s = NSMakeAutoreleased<ZMutableAttributedString>(
        [](ZMutableAttributedString* a) { return a->initWithString("ab"); });
    s->addAttribute(ZFontAttributeName, sans(20), NSMakeRange(0, 2));
    s->addAttribute(ZForegroundColorAttributeName, UIColor::redColor(), NSMakeRange(0, 1));
    s->addAttribute(ZBackgroundColorAttributeName, UIColor::blueColor(), NSMakeRange(1, 1));
    s->addAttribute(ZUnderlineStyleAttributeName, NSNumber::numberWithInt(1), NSMakeRange(0, 1));
    s->addAttribute(ZBackgroundColorAttributeName, UIColor::clearColor(), NSMakeRange(0, 1));
    Canvas canvas(64, 32);
    const CGSize size = s->drawAtPoint(CGPointMake(0, 0));
    const float aWidth = sans(20)->leading() > 0 ? sizeWithZFont("a", sans(20)).width : 0;
    const int baseline = static_cast<int>(sans(20)->ascender());
    // 'a' is red, with a one-point underline at the baseline; no background behind it.
    bool red = false;
    for (int x = 0; x < static_cast<int>(aWidth) - 1; ++x)
        for (int y = 0; y < baseline; ++y) red = red || (canvas.at(x, y)[0] > 200 && canvas.at(x, y)[1] < 80);
    EXPECT_TRUE(red);
    EXPECT_EQ(canvas.at(2, baseline)[1], 0);       // underline (red)
    EXPECT_EQ(canvas.at(2, baseline + 2)[1], 255);  // only one point high
    EXPECT_EQ(canvas.at(1, 1)[2], 255);             // clear background: still white
    // 'b' sits on a blue line box; its glyph is black.
    const int bx = static_cast<int>(aWidth) + 1;
    EXPECT_EQ(canvas.at(bx, 1)[0], 0);
    EXPECT_EQ(canvas.at(bx, 1)[2], 255);
    EXPECT_EQ(size.height, sans(20)->leading());
}

TEST(CustomFontDrawing, BadTextLaysOutAndDraws) {
    ZFont* font = sans(12);
    const std::string texts[] = {
        std::string("\xED\xA0\x80 lone surrogate", 17),  // UTF-8 of an unpaired surrogate
        std::string("tab\tbell\a nul\0 end", 18),
        "\xF0\x9F\x98\x80 emoji and \xE2\x80\x8B zero width and \xEE\x80\x80 private use",
        "\xFF\xFE broken bytes \xC3",
    };
    for (const std::string& text : texts) {
        Canvas canvas(200, 100);
        const CGSize size = drawInRect(text, CGRectMake(0, 0, 200, 100), font, UILineBreakModeTailTruncation,
                                       UITextAlignmentCenter, 0);
        EXPECT_GT(size.width, 0) << text;
        EXPECT_FALSE(canvas.inkBox().empty()) << text;
    }
    // A font whose map has no such characters draws its missing glyph.
    Canvas canvas(64, 32);
    drawAtPoint("\xE4\xB8\xAD", CGPointMake(0, 0), font);  // a CJK character DejaVu Sans lacks
    EXPECT_FALSE(canvas.inkBox().empty());
}

TEST(ZLabelTest, FontSizeAdjustmentShrinksToFitButNotBelowTheMinimum) {
    const std::string text = "HHHHHHHHHHHH";
    ZFont* font = sans(20);
    const float full = sizeWithZFont(text, font).width;
    ASSERT_GT(full, 120);
    struct Case {
        float minimum;
        float expected;  // the point size drawn
    };
    const float fit = (120 * font->ratio() / full) * 20 / font->ratio();
    for (const Case c : {Case{8, fit}, Case{16, 16}}) {
        ZLabel* label = NSMakeAutoreleased<ZLabel>(
            [&](ZLabel* l) { return l->initWithFrame(CGRectMake(0, 0, 120, 40), font); });
        ASSERT_NE(label, nullptr);
        label->setText(text);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(c.minimum);
        label->setLineBreakMode(UILineBreakModeClip);
        Canvas canvas(160, 40);
        label->drawTextInRect(label->bounds());
        const std::vector<int> ink = canvas.inkBox();
        ASSERT_EQ(ink.size(), 4u);
        // 'H' is as tall as the cap height of the size drawn.
        EXPECT_NEAR(ink[3] - ink[1], sans(c.expected)->capHeight(), 1.5) << c.minimum;
        EXPECT_LE(ink[2], 121) << c.minimum;
        if (c.minimum == 8) {
            EXPECT_GE(ink[2], 110);  // fits with little to spare
        }
    }
    // Setting the same point size keeps the font object.
    ZLabel* label = NSMakeAutoreleased<ZLabel>([&](ZLabel* l) { return l->initWithFrame(CGRectMake(0, 0, 10, 10), font); });
    label->setPointSize(20);
    EXPECT_EQ(label->zFont(), font);
    label->setPointSize(10);
    EXPECT_EQ(label->zFont()->pointSize(), 10);
}

TEST(ZLabelTest, HighlightedAttributedTextKeepsExplicitColours) {
    ZMutableAttributedString* s = NSMakeAutoreleased<ZMutableAttributedString>(
        [](ZMutableAttributedString* a) { return a->initWithString("HH"); });
    s->addAttribute(ZFontAttributeName, sans(20), NSMakeRange(0, 2));
    s->addAttribute(ZForegroundColorAttributeName, UIColor::redColor(), NSMakeRange(0, 1));
    ZLabel* label = NSMakeAutoreleased<ZLabel>([](ZLabel* l) { return l->initWithFrame(CGRectMake(0, 0, 60, 30)); });
    label->setZAttributedText(s);
    EXPECT_NE(label->zAttributedText(), s);  // a copy
    label->setHighlighted(true);
    Canvas canvas(60, 30);
    // A black background so that white text shows.
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 0, 0, 0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 60, 30));
    label->drawTextInRect(label->bounds());
    int red = 0, white = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const uint8_t* p = canvas.at(x, y);
            red += p[0] > 200 && p[1] < 60;
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(white, 10);
}
