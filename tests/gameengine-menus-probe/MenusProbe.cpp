// The engine's start-up showing one menu layer of a menu file, for the tests
// that draw menus on each device profile (one profile per process).
//
//   menus_probe --home DIR --resources DIR --scene NAME --layer NAME [platform options]
//       Starts through GameEngineAppDelegate; runGame builds the data-driven
//       scene NAME from "menu.menudata", shows the layer NAME (any name: the
//       layer class is made here) and runs the scene. With --frames and
//       --screenshot the last frame is written as a PNG.
#include <cstdio>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "Foundation/NSPathUtilities.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineBase.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScene.h"
#include "UIKit/UIApplication.h"

namespace {
std::string g_scene, g_layer;
}  // namespace

// The layer class the scene creates by name.
class LrMain : public GameEngineMenuLayer {
    NS_CLASS(LrMain, GameEngineMenuLayer)
};
NS_IMPLEMENT_CLASS(LrMain, GameEngineMenuLayer)

class GameEngine : public GameEngineBase {
    NS_CLASS(GameEngine, GameEngineBase)

    void runGame() override {
        GameEngineScene* scene = GameEngineScene::sceneFromFile("menu", g_scene);
        scene->showLayerWithName(g_layer);
        CCDirector::sharedDirector()->runWithScene(scene);
    }
};
NS_IMPLEMENT_CLASS(GameEngine, GameEngineBase)

int main(int argc, char** argv) {
    NSException::installUncaughtHandler();
    NSAutoreleasePool pool;
    std::vector<std::string> platformArgs = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--home" && i + 1 < argc)
            NSSetHomeDirectory(argv[++i]);
        else if (a == "--resources" && i + 1 < argc)
            NSBundle::setMainBundlePath(argv[++i]);
        else if (a == "--scene" && i + 1 < argc)
            g_scene = argv[++i];
        else if (a == "--layer" && i + 1 < argc)
            g_layer = argv[++i];
        else
            platformArgs.push_back(a);
    }
    std::vector<char*> args;
    for (std::string& a : platformArgs) args.push_back(a.data());
    const int status = UIApplicationMain(static_cast<int>(args.size()), args.data(), "",
                                         GameEngineAppDelegate::staticClass()->name());
    CCDirector::purgeSharedDirector();
    return status;
}
