// Untrusted font bytes: the input read as a raw 'cmap' table and as a raw
// 'name' table, then as a whole font file; when FreeType takes the file,
// its own tables go through the readers, its metrics through ZFont, and a
// string is laid out and drawn with it. A crash, an over-read, an assertion
// or a hang is a finding.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "FLFontTables.h"
#include "CustomFontStringDrawing.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "UIKit/UIGraphics.h"
#include "ZFont.h"

namespace {

const char16_t kText[] = u"Az 09 \u00E9\u2026\uFFFD\xD83D\xDE00\xD800!";
constexpr size_t kTextLength = sizeof(kText) / sizeof(kText[0]) - 1;

void readTables(NSData* cmap, NSData* name) {
    auto entry = FLCmapEntryCreate(cmap);
    CGGlyph glyphs[kTextLength];
    size_t count = 0;
    FLGlyphsForCharacters(*entry, kText, kTextLength, glyphs, &count);
    if (count > kTextLength) std::abort();
    for (uint16_t id : {1, 2, 4, 6}) (void)FLNameTableEntry(name, id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSData* bytes = NSData::dataWithBytes(data, size);
    readTables(bytes, bytes);

    CGDataProviderRef provider = CGDataProviderCreateWithCFData(bytes);
    Ref<CGFont> font = Ref<CGFont>::adopt(CGFontCreateWithDataProvider(provider));
    CGDataProviderRelease(provider);
    if (!font) return 0;
    Ref<NSData> cmap = Ref<NSData>::adopt(CGFontCopyTableForTag(font, CGFontTableTag('c', 'm', 'a', 'p')));
    Ref<NSData> name = Ref<NSData>::adopt(CGFontCopyTableForTag(font, CGFontTableTag('n', 'a', 'm', 'e')));
    readTables(cmap, name);

    ZFont* z = ZFont::fontWithCGFont(font, 13);
    if (!z) return 0;
    (void)z->familyName();
    (void)z->postScriptName();
    std::vector<uint8_t> pixels(64 * 32);
    CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
    CGContextRef context = CGBitmapContextCreate(pixels.data(), 64, 32, 8, 64, gray, kCGImageAlphaNone);
    CGColorSpaceRelease(gray);
    CGContextTranslateCTM(context, 0, 32);
    CGContextScaleCTM(context, 1, -1);
    UIGraphicsPushContext(context);
    drawInRect("Az 09 \xC3\xA9 \xE2\x80\xA6 wrap this", CGRectMake(0, 0, 64, 32), z, UILineBreakModeTailTruncation,
               UITextAlignmentCenter, 0);
    UIGraphicsPopContext();
    CGContextRelease(context);
    return 0;
}
