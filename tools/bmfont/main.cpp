// bmfont: makes a bitmap font (NAME.fnt and its page NAME.png) from a TrueType font.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BitmapFont.h"
#include "ToolArgs.h"

using namespace birdtools;

namespace {

// Printed to stdout when help is asked for and to stderr after a mistake. The defaults are written
// out by hand, so a changed default must be changed here too.
const char* kUsage =
    "usage: bmfont --font PATH --size PX --out NAME [options]\n"
    "  writes NAME.fnt and NAME.png (with --hd: NAME-hd.fnt and NAME-hd.png at double size)\n"
    "  --chars LIST       the characters, e.g. 32-126,0xC0-0xFF (default: printable ASCII 32-126)\n"
    "  --add LIST         characters added to the set, e.g. 0xA0-0xFF for Latin-1\n"
    "  --padding N|T,R,B,L  blank pixels around each glyph inside its rectangle (default 0)\n"
    "  --spacing N        blank pixels between rectangles on the page (default 1)\n"
    "  --outline PX       outline around the white glyphs (default none)\n"
    "  --outline-colour RRGGBB  (default 000000)\n"
    "  --max-page N       largest page side, a power of two up to 2048 (default 2048)\n"
    "  --hd               double size, padding and outline; writes the \"-hd\" files\n";

// Returns the exit status 2, so main can end with "return usage(...)". Status 1 is kept for a font
// that couldn't be made or written. An empty problem prints the usage text alone.
int usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "bmfont: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// Takes one number for all sides or four in the order top, right, bottom, left: "2" gives 2, 2, 2,
// 2 and "1,2,3,4" gives each side its own. On failure out keeps its old value.
bool parsePadding(const std::string& text, BitmapFontPadding& out) {
    int one = 0;
    if (parseInt(text, one)) {
        out = {one, one, one, one};
        return true;
    }
    std::vector<int> values;
    size_t start = 0;
    while (true) {
        // Cuts the text at each comma; the last piece has no comma after it and ends the loop.
        // "1,2,3,4" gives the pieces at 0, 2, 4 and 6.
        size_t comma = text.find(',', start);
        int v = 0;
        if (!parseInt(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), v))
            return false;
        values.push_back(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Two or three numbers are refused rather than filled up as CSS would do.
    if (values.size() != 4) return false;
    out = {values[0], values[1], values[2], values[3]};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BitmapFontOptions options;
    std::string out, error;
    std::vector<uint32_t> added;
    bool hd = false, charsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Handled before the value is fetched, because this option has none and would otherwise
        // swallow the next argument.
        if (arg == "--hd") {
            hd = true;
            continue;
        }
        if (i + 1 >= argc) return usage("missing value after " + arg);
        std::string value = argv[++i];
        bool ok = true;
        if (arg == "--font") options.fontPath = value;
        else if (arg == "--out") out = value;
        else if (arg == "--size") ok = parseInt(value, options.size) && options.size > 0;
        else if (arg == "--chars") {
            ok = parseCodePoints(value, options.codes, &error);
            charsGiven = true;
        } else if (arg == "--add") ok = parseCodePoints(value, added, &error);
        else if (arg == "--padding") ok = parsePadding(value, options.padding);
        else if (arg == "--spacing") ok = parseInt(value, options.spacing) && options.spacing >= 0;
        else if (arg == "--outline") ok = parseNumber(value, options.style.outline) && options.style.outline >= 0;
        else if (arg == "--outline-colour") ok = parseColour(value, options.style.outlineColour);
        else if (arg == "--max-page") ok = parseInt(value, options.maxPage);
        else return usage("unknown option " + arg);
        // The code point parser may leave a message of its own, which is more exact and so goes
        // first. The other parsers get the general one.
        if (!ok) return usage(error.empty() ? "bad value \"" + value + "\" for " + arg : error);
    }
    if (options.fontPath.empty() || options.size == 0 || out.empty()) return usage("--font, --size and --out are needed");

    if (!charsGiven) options.codes = printableAscii();
    // Added characters join the default set as well as a set given with --chars, in whatever order
    // the options came.
    options.codes.insert(options.codes.end(), added.begin(), added.end());
    // Done after all the options are read, so --hd works at any position. Size 16, padding 1 and
    // outline 1.5 become 32, 2 and 3, and "menu" becomes "menu-hd". Spacing and the page limit
    // stay as given.
    if (hd) {
        options.size *= 2;
        options.padding = {options.padding.top * 2, options.padding.right * 2, options.padding.bottom * 2,
                           options.padding.left * 2};
        options.style.outline *= 2;
        out += "-hd";
    }

    BitmapFont font;
    std::vector<uint32_t> missing;
    // The font is written only if it could be generated, and whichever step fails leaves its
    // message in error.
    if (!generateBitmapFont(options, font, &error, &missing) || !writeBitmapFont(font, out, &error)) {
        std::fprintf(stderr, "bmfont: %s\n", error.c_str());
        return 1;
    }
    // Missing glyphs are only a warning: the files have been written by now and the exit status is
    // still 0.
    for (uint32_t code : missing) std::fprintf(stderr, "bmfont: the font has no glyph for %u; left out\n", code);
    std::printf("bmfont: %s.fnt: %zu characters, %zu kerning pairs, page %dx%d\n", out.c_str(), font.chars.size(),
                font.kernings.size(), font.page.width, font.page.height);
    return 0;
}
