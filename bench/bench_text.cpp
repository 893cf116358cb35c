// TrueType text: laying out and drawing a paragraph in a custom font, the
// cost per character from 10 to 10,000 characters (it must stay flat), and
// a 20-character TrueType label given a new string every frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CCLabelTTF.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "CustomFontStringDrawing.h"
#include "Foundation/NSAutoreleasePool.h"
#include "GLTestContext.h"
#include "UIKit/UIGraphics.h"
#include "ZFont.h"

namespace {

// Words of 1 to 9 letters, a fixed sequence.
std::string words(size_t count) {
    static const char* const list[] = {"a", "bird", "flies", "over", "the", "quiet", "harbour", "while",
                                       "engines", "hum", "softly", "beneath", "scattered", "clouds", "tonight"};
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i) text += ' ';
        // The i / 3 term shifts the steps of 7, so the sequence repeats after 45 words instead of
        // 15. It begins with entries 0, 7, 14 and 7: "a while tonight while".
        text += list[(i * 7 + i / 3) % (sizeof(list) / sizeof(list[0]))];
    }
    return text;
}

// The font file is loaded once and kept for the whole process; a call only wraps it at the asked
// size.
ZFont* sans(float size) {
    static Ref<CGFont> font = Ref<CGFont>::adopt(CGFontCreateWithFontName("DejaVuSans"));
    return ZFont::fontWithCGFont(font, size);
}

// A gray context made current, tall enough for the text.
class Page {
public:
    // One byte per pixel, so a row is w bytes long. The context draws directly into pixels_, which
    // must therefore neither move nor be resized while the context lives.
    Page(int w, int h) : pixels_(size_t(w) * h) {
        CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
        context_ = CGBitmapContextCreate(pixels_.data(), size_t(w), size_t(h), 8, size_t(w), gray, kCGImageAlphaNone);
        CGColorSpaceRelease(gray);
        CGContextSetGrayFillColor(context_, 1, 1);
        // Turns the y axis over so that the origin is at the top left, as UIKit drawing expects:
        // with h = 1400, y = 10 lands on 1390. The translation has to come before the scale.
        CGContextTranslateCTM(context_, 0, float(h));
        CGContextScaleCTM(context_, 1, -1);
        UIGraphicsPushContext(context_);
    }
    // The destructor body runs before the members are destroyed, so the context is popped and
    // released while its pixels still exist.
    ~Page() {
        UIGraphicsPopContext();
        CGContextRelease(context_);
    }

private:
    std::vector<uint8_t> pixels_;
    CGContextRef context_;
};

void BM_ParagraphLayoutAndDraw(benchmark::State& state) {
    NSAutoreleasePool pool;
    const std::string text = words(1000);
    ZFont* font = sans(12);
    Page page(512, 1400);
    for (auto _ : state) {
        // Drains in every iteration, so autoreleased objects do not pile up over a long run; the
        // draining is part of the measured time. The font comes from outside this pool.
        NSAutoreleasePool inner;
        // The page is not cleared between iterations; the text is drawn over itself.
        benchmark::DoNotOptimize(drawInRect(text, CGRectMake(0, 0, 512, 1400), font));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParagraphLayoutAndDraw)->Unit(benchmark::kMillisecond);

// Uses the same text, font and width as the drawing benchmark, so the gap between the two is
// roughly the cost of drawing. No page is needed.
void BM_ParagraphLayoutOnly(benchmark::State& state) {
    NSAutoreleasePool pool;
    const std::string text = words(1000);
    ZFont* font = sans(12);
    for (auto _ : state) {
        NSAutoreleasePool inner;
        benchmark::DoNotOptimize(sizeWithZFont(text, font, CGSizeMake(512, 100000)));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParagraphLayoutOnly)->Unit(benchmark::kMicrosecond);

// Characters laid out and drawn: the time per character (items) must not grow.
void BM_DrawPerCharacter(benchmark::State& state) {
    NSAutoreleasePool pool;
    std::string text = words(size_t(state.range(0)));
    // That many words always hold at least as many characters, so this cuts the text to the exact
    // length; a count of 10 leaves "a while to".
    text.resize(size_t(state.range(0)), 'x');
    ZFont* font = sans(12);
    Page page(1024, 2048);
    for (auto _ : state) {
        NSAutoreleasePool inner;
        benchmark::DoNotOptimize(drawInRect(text, CGRectMake(0, 0, 1024, 2048), font));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DrawPerCharacter)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LabelSetStringPerFrame(benchmark::State& state) {
    // Declared before the pool, so the pool drains while the context still exists.
    GLTestContext gl(64, 64);
    if (!gl.ok()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    NSAutoreleasePool pool;
    CCLabelTTF* label = CCLabelTTF::labelWithString("Score: 0000000000000", "Helvetica", 16);
    int frame = 0;
    for (auto _ : state) {
        NSAutoreleasePool inner;
        char text[32];
        // Seven characters of prefix and 13 padded digits keep the label at 20 characters, and the
        // counter makes each string differ from the last. With the terminator it takes 21 of the
        // 32 bytes.
        std::snprintf(text, sizeof(text), "Score: %013d", ++frame);
        label->setString(text);
    }
}
BENCHMARK(BM_LabelSetStringPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
