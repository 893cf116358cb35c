// Untrusted ".fnt" bitmap-font files: the reader, then (when the file names
// the page image beside it) a label laid out and drawn with strings that
// stress the layout: several lines, kerning pairs, undefined codes, code
// 2047 and codes of 2048 and more.
//
// The reader asserts on files that break the engine's limits (a code of 2048
// or more, a page larger than the maximum texture size, more than one page):
// such an assertion is a clean refusal. A crash, an over-read or a hang is a
// finding.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CCBMFontConfiguration.h"
#include "CCLabelBMFont.h"
#include "CCSprite.h"
#include "CCTextureCache.h"
#include "CoreGraphics/CGImage.h"
#include "FuzzGL.h"
#include "FuzzScratch.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSLog.h"
#include "Support/CGPointExtension.h"

namespace {

// A scratch bundle holding the page image "page.png" (64 × 64, white); the
// input is written there as "font.fnt".
const std::string& bundle() {
    static const std::string dir = [] {
        const std::string templ = fuzzScratchDir("fuzz_fnt");
        // Glyph rectangles outside the page only sample its clamped edges.
        const std::vector<uint8_t> white(64 * 64 * 4, 255);
        Ref<CGImage> image = Ref<CGImage>::adopt(
            CGImageCreateWithRGBA(64, 64, white.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB(), 8));
        std::vector<uint8_t> png;
        if (!CGImageWritePNGData(image.get(), png) || !NSWriteFileAtomically(templ + "/page.png", png.data(), png.size()))
            std::abort();
        NSBundle::setMainBundlePath(templ);
        return templ;
    }();
    return dir;
}

void layOut(CCLabelBMFont* label) {
    const char* strings[] = {"AV To\nWAVE\n", "", "x\n\n y", "\xDF\xBF\xE2\x82\xAC\xF0\x9F\x98\x80!", "A"};
    for (const char* s : strings) {
        label->setString(s);
        label->visit();
    }
    label->setAnchorPoint(ccp(0, 1));
    label->setColor(ccc3(10, 20, 30));
    label->setOpacity(100);
    label->visit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSLogCapture quiet;
    const std::string dir = bundle();
    if (!NSWriteFileAtomically(dir + "/font.fnt", data, size)) std::abort();

    CCBMFontConfiguration* config = nullptr;
    try {
        config = CCBMFontConfiguration::configurationWithFNTFile("font.fnt");
    } catch (const NSException&) {
        return 0;  // one of the reader's assertions
    }
    if (!config) return 0;
    for (unsigned c = 0; c < kCCBMFontMaxChars; ++c) {
        const BMFontDef& def = config->fontDef(c);
        if (def.charID != 0 && def.charID != c) std::abort();
    }
    (void)config->description();

    if (config->atlasName() != "page.png" || !fuzz_gl::ensureContext()) return 0;
    CCLabelBMFont::purgeCachedData();  // the label reads this input, not an earlier one
    CCLabelBMFont* label = CCLabelBMFont::labelWithString("Fuzz", "font.fnt");
    if (!label) std::abort();  // the page exists
    layOut(label);
    CCLabelBMFont::purgeCachedData();
    return 0;
}
