// charmap: draws consecutive characters into equal cells of one PNG, for label atlases.
#include <cstdio>
#include <string>

#include "CharMap.h"
#include "ToolArgs.h"

using namespace birdtools;

namespace {

const char* kUsage =
    "usage: charmap --font PATH --cell WxH --first CHAR --count N --out FILE.png [options]\n"
    "  --first CHAR       the character of the first cell: itself, or a decimal or 0x code\n"
    "  --columns N        cells across (default: all in one row)\n"
    "  --size PX          pixel size (default: the largest that fits the cells)\n"
    "  --width-scale F    narrower (below 1) or wider characters at the same height (default 1)\n"
    "  --fit CHARS        only these characters choose the size; others are drawn smaller where they must\n"
    "  --margin PX        blank pixels inside each cell's edges (default 1)\n"
    "  --outline PX       outline around the white characters (default none)\n"
    "  --outline-colour RRGGBB  (default 000000)\n";

// Returns 2 so that main can pass it straight on as the exit status. A failed drawing or write
// gives 1 instead, which lets a calling script tell the two apart.
int usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "charmap: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    CharMapOptions options;
    std::string out, error;
    // options.first starts at 0, which is also a code in range, so its value cannot show whether
    // --first was given; this flag does.
    bool firstGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Past the help check an option must bring a value, and this is tested before the name is
        // looked at. An unknown word at the end of the line is therefore reported as missing its
        // value.
        if (i + 1 >= argc) return usage("missing value after " + arg);
        std::string value = argv[++i];
        bool ok = true;
        if (arg == "--font") options.fontPath = value;
        else if (arg == "--out") out = value;
        else if (arg == "--cell") ok = parseCellSize(value, options.cellWidth, options.cellHeight);
        else if (arg == "--first") ok = firstGiven = parseCharacter(value, options.first);
        else if (arg == "--count") ok = parseInt(value, options.count) && options.count > 0;
        else if (arg == "--columns") ok = parseInt(value, options.columns) && options.columns > 0;
        else if (arg == "--size") ok = parseInt(value, options.size) && options.size > 0;
        else if (arg == "--width-scale") ok = parseNumber(value, options.widthScale) && options.widthScale > 0 &&
                                                options.widthScale <= 4;
        else if (arg == "--fit") {
            options.fit.assign(value.begin(), value.end());
            // An empty set is refused because inFitSet() takes it to mean that every character
            // chooses the size.
            ok = !value.empty();
        } else if (arg == "--margin") ok = parseInt(value, options.margin) && options.margin >= 0;
        else if (arg == "--outline") ok = parseNumber(value, options.style.outline) && options.style.outline >= 0;
        else if (arg == "--outline-colour") ok = parseColour(value, options.style.outlineColour);
        else return usage("unknown option " + arg);
        if (!ok) return usage("bad value \"" + value + "\" for " + arg);
    }
    // Missing options show by their untouched defaults. That works for the count because the
    // parsing above refuses 0.
    if (options.fontPath.empty() || options.cellWidth == 0 || !firstGiven || options.count == 0 || out.empty())
        return usage("--font, --cell, --first, --count and --out are needed");

    RgbaImage image;
    int size = 0;
    // The calls stop at the first failure, so writePng() is not reached when the drawing fails,
    // and error comes from the step that failed. size receives the size drawn at, which the search
    // picks when --size is left out.
    if (!generateCharMap(options, image, &error, &size) || !writePng(out, image, &error)) {
        std::fprintf(stderr, "charmap: %s\n", error.c_str());
        return 1;
    }
    std::printf("charmap: %s: %dx%d, %d cells of %dx%d at %d px\n", out.c_str(), image.width, image.height,
                options.count, options.cellWidth, options.cellHeight, size);
    return 0;
}
