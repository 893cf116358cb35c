// imagetool: rewrites a PNG as the bundle keeps it (RGBA, no metadata, best compression)
// or as an uncompressed PVR texture.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "JpegWriter.h"
#include "PvrWriter.h"
#include "RgbaImage.h"

using namespace birdtools;

namespace {

const char* kUsage =
    "usage: imagetool png IN.png OUT.png\n"
    "       imagetool pvr rgba8888|rgb565 IN.png OUT.pvr   (sides must be powers of two)\n"
    "       imagetool jpg IN.png OUT.jpg   (quality 90, transparency over black)\n"
    "       imagetool --list FILE   (one of the above a line, without \"imagetool\", its\n"
    "                                words parted by tabs; stops at the first that fails)\n";

int usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "imagetool: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// One conversion: 0 when made, 1 when it failed (error set), 2 for arguments
// that name no conversion.
int convert(const std::vector<std::string>& args, std::string& error) {
    RgbaImage image;
    bool ok = false;
    if (args.size() == 3 && args[0] == "png") {
        ok = readPng(args[1], image, &error) && writePng(args[2], image, &error);
    } else if (args.size() == 3 && args[0] == "jpg") {
        ok = readPng(args[1], image, &error) && writeJpeg(args[2], image, 90, &error);
    } else if (args.size() == 4 && args[0] == "pvr") {
        PvrFormat format;
        if (args[1] == "rgba8888") format = PvrFormat::Rgba8888;
        else if (args[1] == "rgb565") format = PvrFormat::Rgb565;
        else {
            error = "unknown PVR format " + args[1];
            return 2;
        }
        std::vector<uint8_t> bytes;
        ok = readPng(args[2], image, &error) && encodePvr(image, format, bytes, &error) &&
             writeFileBytes(args[3], bytes.data(), bytes.size(), &error);
    } else {
        return 2;
    }
    return ok ? 0 : 1;
}

// Many conversions in one process: the bundle script makes hundreds, and a
// process each costs more than the conversion under the sanitizers.
int convertList(const std::string& path) {
    std::ifstream in(path);
    if (!in) return usage("cannot read the list " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        // Tabs part the words, so that a path may hold spaces.
        std::vector<std::string> args;
        std::istringstream words(line);
        for (std::string word; std::getline(words, word, '\t');) args.push_back(word);
        std::string error;
        const int rc = convert(args, error);
        if (rc != 0) {
            std::fprintf(stderr, "imagetool: %s:%d: %s\n", path.c_str(), number,
                         rc == 2 && error.empty() ? "not a conversion" : error.c_str());
            return rc;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 2 && args[0] == "--list") return convertList(args[1]);
    std::string error;
    const int rc = convert(args, error);
    if (rc == 2) return usage(error);
    if (rc != 0) std::fprintf(stderr, "imagetool: %s\n", error.c_str());
    return rc;
}
