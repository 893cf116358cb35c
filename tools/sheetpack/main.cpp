// sheetpack: packs images into one sprite-sheet page (BASE.png) and its frame list (BASE.plist).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SheetPacker.h"
#include "ToolArgs.h"

using namespace birdtools;

namespace {

const char* kUsage =
    "usage: sheetpack --list FILE --dir DIR --out BASE [options]\n"
    "  each line of the list: FRAME IMAGE [X Y W H]; IMAGE is a PNG under DIR, and the\n"
    "  optional rectangle (in points) cuts the frame out of it; '#' starts a comment\n"
    "  --scale N          pixels per point of the images (default 1)\n"
    "  --texture NAME     the page's name in the frame list (default: BASE's file name with .png)\n"
    "  --spacing PX       blank pixels between frames (default 2)\n"
    "  --max-page N       largest page side (default 2048)\n";

// Returns the exit status for a bad command line, so main can return the call directly. An empty
// problem prints the usage text alone.
int usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "sheetpack: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// Status 1 marks a failure in the input or output, as opposed to the 2 of a bad command line, and
// leaves out the usage text.
int fail(const std::string& problem) {
    std::fprintf(stderr, "sheetpack: %s\n", problem.c_str());
    return 1;
}

}  // namespace

// Reads the options, loads and cuts each listed frame in list order, then packs them all and
// writes the page and its list. Nothing is written until every line has loaded and packing has
// succeeded.
int main(int argc, char** argv) {
    std::string list, dir, out, texture, error;
    int scale = 1;
    SheetOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Every option except help takes a value, so this check can come before the option is
        // identified.
        if (i + 1 >= argc) return usage("missing value after " + arg);
        std::string value = argv[++i];
        bool ok = true;
        if (arg == "--list") list = value;
        else if (arg == "--dir") dir = value;
        else if (arg == "--out") out = value;
        else if (arg == "--texture") texture = value;
        else if (arg == "--scale") ok = parseInt(value, scale) && scale > 0;
        else if (arg == "--spacing") ok = parseInt(value, options.spacing) && options.spacing >= 0;
        else if (arg == "--max-page") ok = parseInt(value, options.maxPage) && options.maxPage >= 16;
        else return usage("unknown option " + arg);
        if (!ok) return usage("bad value \"" + value + "\" for " + arg);
    }
    if (list.empty() || dir.empty() || out.empty()) return usage("--list, --dir and --out are needed");
    // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole of BASE is
    // kept: both "out/birds" and "birds" give "birds.png".
    if (texture.empty()) texture = out.substr(out.find_last_of('/') + 1) + ".png";

    std::ifstream in(list);
    if (!in) return fail("cannot read " + list);
    std::vector<SheetFrame> frames;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // With no '#', find gives npos and substr keeps the full line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string name, file;
        // Blank and comment-only lines are skipped after being counted, so the numbers in error
        // messages match the file.
        if (!(words >> name)) continue;
        std::string where = list + ":" + std::to_string(lineNo) + ": ";
        if (!(words >> file)) return fail(where + "a frame needs an image");
        SheetFrame frame;
        frame.name = name;
        if (!readPng(dir + "/" + file, frame.image, &error)) return fail(where + error);
        int rect[4];
        // A line that ends after the image keeps the whole picture; once X is read, the other
        // three numbers are required.
        if (words >> rect[0]) {
            if (!(words >> rect[1] >> rect[2] >> rect[3])) return fail(where + "a rectangle needs X Y W H");
            // Points become pixels here: at scale 2, "10 20 30 40" cuts a 60x80 pixel piece at
            // 20,40. Source and destination are the same image, so cropImage must allow that.
            if (!cropImage(frame.image, rect[0] * scale, rect[1] * scale, rect[2] * scale, rect[3] * scale,
                           frame.image, &error))
                return fail(where + error);
        }
        frames.push_back(std::move(frame));
    }

    RgbaImage page;
    if (!packSheet(frames, options, page, &error)) return fail(error);
    // The list needs the page size, which is known only after packing. The texture name goes into
    // the list only; the image is still written as BASE.png.
    std::string plist = formatSheetPlist(frames, page.width, page.height, texture);
    if (!writePng(out + ".png", page, &error) || !writeFileBytes(out + ".plist", plist.data(), plist.size(), &error))
        return fail(error);
    std::printf("sheetpack: %s.png: %zu frames on a %dx%d page\n", out.c_str(), frames.size(), page.width,
                page.height);
    return 0;
}
