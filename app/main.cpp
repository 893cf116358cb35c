// The application: brings the platform up and runs the main loop with the
// engine layer's application delegate, or with our start-up delegate until
// that exists.
#include <cstring>
#include <string>

#include "CCDirector.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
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
        const std::string delegate =
            NSClassFromString("GameEngineAppDelegate") ? "GameEngineAppDelegate" : "AppBootstrapDelegate";
        status = UIApplicationMain(argc, argv, "", delegate);
        CCDirector::purgeSharedDirector();
    }
    return status;
}
