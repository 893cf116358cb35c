// sfx: synthesises the game's sound effects and its tune.
#include <cstdio>
#include <string>

#include "Synth.h"

using namespace birdtools;

namespace {

const char* kUsage =
    "usage: sfx --out DIR [NAME...]\n"
    "  writes each named effect (default: every effect) into DIR; the name\n"
    "  \"soundtrack.mp3\" is the looping tune; --list prints the effect names\n";

}  // namespace

// Parses the whole command line before making any sound, then synthesises and writes one name at a
// time. Exit status is 2 for a bad command line and 1 when a sound fails; files written before the
// failure stay in DIR.
int main(int argc, char** argv) {
    std::string out;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--list") {
            for (const std::string& n : effectNames()) std::printf("%s\n", n.c_str());
            return 0;
        }
        if (arg == "--out") {
            // A trailing --out with no value ends parsing, and if no earlier --out set the
            // directory, the empty check below reports it.
            if (i + 1 >= argc) break;
            out = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "sfx: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            names.push_back(arg);
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "sfx: --out is needed\n%s", kUsage);
        return 2;
    }
    // The tune has its own synthesis function, so it is added to the default list by name.
    if (names.empty()) {
        names = effectNames();
        names.push_back("soundtrack.mp3");
    }
    for (const std::string& name : names) {
        Sound sound;
        // The tune's name is tested first so that it never reaches the recipe lookup, where false
        // means an unknown name and stops the run.
        if (name == "soundtrack.mp3") sound = synthesizeSoundtrack();
        else if (!synthesizeEffect(name, sound)) {
            std::fprintf(stderr, "sfx: no recipe for %s\n", name.c_str());
            return 1;
        }
        std::string error;
        // The tune at a modest bit rate keeps the bundle small; effects are short anyway.
        if (!writeSound(out + "/" + name, sound, &error, name == "soundtrack.mp3" ? 0.6 : 0.4)) {
            std::fprintf(stderr, "sfx: %s\n", error.c_str());
            return 1;
        }
        std::printf("sfx: %s: %.2f s\n", name.c_str(), sound.seconds());
    }
    return 0;
}
