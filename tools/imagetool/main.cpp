// imagetool: rewrites a PNG as the bundle keeps it (RGBA, no metadata, best compression)
// or as an uncompressed PVR texture.
#include <cstdio>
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
    "       imagetool jpg IN.png OUT.jpg   (quality 90, transparency over black)\n";

int usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "imagetool: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string error;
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
        else return usage("unknown PVR format " + args[1]);
        std::vector<uint8_t> bytes;
        ok = readPng(args[2], image, &error) && encodePvr(image, format, bytes, &error) &&
             writeFileBytes(args[3], bytes.data(), bytes.size(), &error);
    } else {
        return usage("");
    }
    if (!ok) {
        std::fprintf(stderr, "imagetool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
