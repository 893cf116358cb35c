// particletex: writes a particle texture, a soft round white blob with radial alpha falloff.
#include <cstdio>
#include <string>

#include "ParticleTexture.h"
#include "ToolArgs.h"

using namespace birdtools;

// Exits with 0 on success or help, 1 when the PNG cannot be written and 2 for bad usage.
int main(int argc, char** argv) {
    const char* usage = "usage: particletex [--size PX] --out FILE.png   (size 1 to 1024, default 64)\n";
    int size = 64;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        // Both options need a value, so one in last place fails here, before argv[++i] could reach
        // the null that ends argv.
        bool ok = i + 1 < argc;
        if (ok && arg == "--size") ok = parseInt(argv[++i], size) && size > 0 && size <= 1024;
        else if (ok && arg == "--out") out = argv[++i];
        else ok = false;
        if (!ok) {
            // arg still holds the option's name, so "--size 0" is reported as a bad --size.
            std::fprintf(stderr, "particletex: bad argument %s\n%s", arg.c_str(), usage);
            return 2;
        }
    }
    // Only --out has no default.
    if (out.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string error;
    if (!writePng(out, makeParticleBlob(size), &error)) {
        std::fprintf(stderr, "particletex: %s\n", error.c_str());
        return 1;
    }
    std::printf("particletex: %s: %dx%d\n", out.c_str(), size, size);
    return 0;
}
