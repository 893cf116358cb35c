// The application: brings the platform up and runs the main loop with the
// engine layer's application delegate.
#include <cstring>
#include <string>

#include "CCDirector.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "GameEngineAppDelegate.h"
#include "UIKit/UIApplication.h"

int main(int argc, char** argv) {
    NSException::installUncaughtHandler();
    int status = 0;
    {
        NSAutoreleasePool pool;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
                NSSetHomeDirectory(argv[++i]);
            } else if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc) {
                NSBundle::setMainBundlePath(argv[++i]);
            }
        }
        NSLog("birdgame: home %s, resources %s", NSHomeDirectory(), NSBundle::mainBundle()->resourcePath());
        // Named here so that the linker keeps the class the loop makes by name.
        status = UIApplicationMain(argc, argv, "", GameEngineAppDelegate::staticClass()->name());
        CCDirector::purgeSharedDirector();
    }
    return status;
}
