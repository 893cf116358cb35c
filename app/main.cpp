// The application: brings the platform up and runs the main loop with the
// engine layer's application delegate.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>

#include "AVFoundation/AVAudioOutputDevice.h"
#include "CCDirector.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "GameEngineAppDelegate.h"
#include "BundleManifest.h"
#include "GameHelper.h"
#include "HomeLock.h"
#include "SimpleAudioEngine.h"
#include "UIKit/UIApplication.h"

namespace {

namespace fs = std::filesystem;

void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: birdgame [options]\n"
                 "  --home DIR          the folder for saved data (Documents/ and Library/)\n"
                 "  --resources DIR     the application bundle\n"
                 "  --seed N            lay the same caves every run (N from 0 to 4294967295);\n"
                 "                      without it they follow the clock\n"
                 "%s"
                 "  --help              this text\n",
                 UIApplicationOptions::usage());
}

std::optional<unsigned> parseSeed(const std::string& text) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long value = std::stoull(text);
    if (value > 4294967295ULL) return std::nullopt;
    return static_cast<unsigned>(value);
}

// Every run lays the caves of this seed, and the effects' own draws repeat
// too, so that a run with --fixed-step and --touches plays the same frames.
void useSeed(unsigned seed) {
    GameHelper::setFixedSeed(seed);
    srandom(seed);
    std::srand(seed);
}

// The program's own options, after the application took its own. Answers
// the exit status when the program must end here, -1 to go on.
int takeProgramOptions(const UIApplicationOptions& options) {
    if (!options.error.empty()) {
        std::fprintf(stderr, "birdgame: %s\n", options.error.c_str());
        printUsage(stderr);
        return 2;
    }
    const std::vector<std::string>& args = options.remaining;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            printUsage(stdout);
            return 0;
        }
        std::string error;
        if (a == "--home" || a == "--resources" || a == "--seed") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
            } else if (a == "--seed") {
                const std::optional<unsigned> seed = parseSeed(args[++i]);
                if (seed)
                    useSeed(*seed);
                else
                    error = "--seed needs a whole number from 0 to 4294967295";
            } else if (a == "--home") {
                NSSetHomeDirectory(args[++i]);
            } else {
                NSBundle::setMainBundlePath(args[++i]);
            }
        } else if (a.rfind("-", 0) == 0) {
            error = "unknown option " + a;
        } else {
            error = "unexpected argument " + a;
        }
        if (!error.empty()) {
            std::fprintf(stderr, "birdgame: %s\n", error.c_str());
            printUsage(stderr);
            return 2;
        }
    }
    return -1;
}

// Says what is missing in the bundle or the home; the game still starts.
void checkFolders() {
    const std::string resources = NSBundle::mainBundle()->resourcePath();
    std::error_code ec;
    if (!fs::is_directory(resources, ec))
        NSLog("birdgame: the resources folder %s does not exist; give the bundle with --resources DIR", resources);
    else if (fs::is_empty(resources, ec))
        NSLog("birdgame: the resources folder %s is empty; give the bundle with --resources DIR", resources);

    const std::string home = NSHomeDirectory();
    const std::string documents = NSDocumentsDirectory(), library = NSLibraryDirectory();
    if (!fs::is_directory(documents, ec) || !fs::is_directory(library, ec) || access(documents.c_str(), W_OK) != 0 ||
        access(library.c_str(), W_OK) != 0)
        NSLog("birdgame: the home folder %s cannot be written: nothing will be saved; choose another with --home DIR",
              home);
}

}  // namespace

int main(int argc, char** argv) {
    NSException::installUncaughtHandler();
    // Before any sound is made: without a sound device one line says so.
    AVAudioOutputDevice::quietLibraries();
    int status = 0;
    {
        NSAutoreleasePool pool;
        if (int early = takeProgramOptions(UIApplicationOptions::parse(argc, argv)); early >= 0) return early;
        NSLog("birdgame: home %s, resources %s", NSHomeDirectory(), NSBundle::mainBundle()->resourcePath());
        checkFolders();
        // Every missing or damaged file in one message; without the first
        // screen's files the game would show a menu without buttons.
        BundleManifest manifest;
        std::string manifestError;
        const std::string resources = NSBundle::mainBundle()->resourcePath();
        if (manifest.check(resources, manifestError)) {
            if (!manifestError.empty()) NSLog("birdgame: %s", manifestError);
            if (manifest.essentialDamaged()) {
                NSLog("birdgame: %s; the first screen cannot be shown without them, so the game ends",
                      manifest.message(resources));
                return 1;
            }
            if (!manifest.problems().empty()) NSLog("birdgame: %s", manifest.message(resources));
        }
        HomeLock homeLock;
        pid_t holder = 0;
        std::string lockError;
        switch (homeLock.acquire(NSHomeDirectory(), holder, lockError)) {
        case HomeLock::Result::Held: break;
        case HomeLock::Result::HeldByAnother:
            if (holder > 0)
                NSLog("birdgame: the home folder %s is in use by another birdgame, process %d; only one game may run "
                      "on a home at a time (choose another with --home DIR)",
                      NSHomeDirectory(), static_cast<int>(holder));
            else
                NSLog("birdgame: the home folder %s is in use by another birdgame; only one game may run on a home at "
                      "a time (choose another with --home DIR)",
                      NSHomeDirectory());
            return 1;
        case HomeLock::Result::Unavailable:
            // A home that cannot be written was reported above: nothing is saved there to protect.
            break;
        }
        // The sound device and the contexts of the effects and of the menu
        // music are made on a thread while the window and its GL context open.
        AVAudioOutputDevice::prepareDefault(2);
        // Named here so that the linker keeps the class the loop makes by name.
        status = UIApplicationMain(argc, argv, "", GameEngineAppDelegate::staticClass()->name());
        CCDirector::purgeSharedDirector();
        // Closes the sound device: an output still open at exit loses what it
        // had not written yet (a recorded wave file its sizes).
        SimpleAudioEngine::end();
        AVAudioOutputDevice::discardPrepared();
    }
    return status;
}
