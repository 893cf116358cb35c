// The application: brings the platform up and runs the main loop.
#include <cstdio>
#include <cstring>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"

int main(int argc, char** argv) {
    NSException::installUncaughtHandler();
    NSAutoreleasePool pool;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            NSSetHomeDirectory(argv[++i]);
        } else if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc) {
            NSBundle::setMainBundlePath(argv[++i]);
        }
    }
    NSLog("birdgame: home %s, resources %s", NSHomeDirectory(), NSBundle::mainBundle()->resourcePath());
    NSLog("birdgame: platform up; the frame loop is not built yet");
    return 0;
}
