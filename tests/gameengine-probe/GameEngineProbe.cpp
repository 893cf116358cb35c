// A small application over the engine's start-up, for the tests that must
// run it as its own process (killed, signalled, or on another device profile).
//
//   gameengine_probe --home DIR --resources DIR [--set KEY=VALUE]... [platform options]
//       Launches through GameEngineAppDelegate with a test engine object:
//       runGame stores each KEY=VALUE (an integer, unsaved), asks for the
//       engine object a second time, runs an empty scene, and prints
//       "running" on standard output after the first frame.
//   gameengine_probe --home DIR --save-forever
//       Stores values of every kind, saves, prints "saved", then saves
//       again and again until killed.
// The log goes to standard error.
#include <box2d/b2_world.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScene.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineBase.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineStorage.h"
#include "Platforms/EAGLView.h"
#include "UIKit/UIApplication.h"
#include "ccContentScale.h"

namespace {
std::vector<std::pair<std::string, int>> g_values;

// Says "running" once the first frame has been drawn.
class ProbeNode : public CCNode {
    NS_CLASS(ProbeNode, CCNode)

    bool init() override {
        if (!CCNode::init()) return false;
        scheduleUpdate();
        return true;
    }
    void update(float) override {
        if (said_) return;
        said_ = true;
        std::printf("running\n");
        std::fflush(stdout);
    }

private:
    bool said_ = false;
};
NS_IMPLEMENT_CLASS(ProbeNode, CCNode)

// Tells the log what the iPad content scale is when the view joins its window.
class ProbeView : public EAGLView {
    NS_CLASS(ProbeView, EAGLView)

    void didMoveToWindow() override {
        EAGLView::didMoveToWindow();
        if (window()) NSLog("probe: view joins the window at iPad content scale %.1f", ccContentScaleFactorPad);
    }
};
NS_IMPLEMENT_CLASS(ProbeView, EAGLView)

class ProbeAppDelegate : public GameEngineAppDelegate {
    NS_CLASS(ProbeAppDelegate, GameEngineAppDelegate)

    EAGLView* initializeOpenGL() override {
        return NSMakeAutoreleased<ProbeView>([&](ProbeView* v) {
            return v->initWithFrame(window()->bounds(), kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
        });
    }
};
NS_IMPLEMENT_CLASS(ProbeAppDelegate, GameEngineAppDelegate)

}  // namespace

// The test engine object the start-up makes by the class name.
class GameEngine : public GameEngineBase {
    NS_CLASS(GameEngine, GameEngineBase)

    void runGame() override {
        NSLog("probe: second Instance is the same object: %s", GameEngineBase::Instance() == this ? "yes" : "no");
        if (GameEnginePhysicWorld* physics = GameEngineBase::physicWorld()) {
            const b2Vec2 g = physics->world()->GetGravity();
            NSLog("probe: physics world with gravity (%g, %g), %d steps per tick", g.x, g.y, physics->stepsPerTick());
        }
        for (const auto& [key, value] : g_values) GameEngineStorage::Instance()->setValueForKey(key, value);
        CCScene* scene = CCScene::node();
        scene->addChild(NSCreate<ProbeNode>());
        CCDirector::sharedDirector()->runWithScene(scene);
    }
};
NS_IMPLEMENT_CLASS(GameEngine, GameEngineBase)

namespace {
int saveForever() {
    GameEngineStorage* store = GameEngineStorage::Instance();
    // Enough values that a write takes a while.
    for (int i = 0; i < 2000; ++i) store->setValueForKey("int" + std::to_string(i), i);
    store->setValueForKey("flag", true);
    store->setValueForKey("ratio", 0.25f);
    store->setValueForKey("precise", 0.1);
    store->setValueForKey("name", std::string("Player"));
    store->setValueForKey("when", NSDate::dateWithTimeIntervalSince1970(1000000000));
    if (!store->save()) return 1;
    std::printf("saved\n");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        NSAutoreleasePool pool;
        store->setValueForKey("counter", i);
        store->save();
    }
}
}  // namespace

int main(int argc, char** argv) {
    NSException::installUncaughtHandler();
    NSAutoreleasePool pool;
    bool forever = false;
    std::vector<std::string> platformArgs = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--home" && i + 1 < argc) {
            NSSetHomeDirectory(argv[++i]);
        } else if (a == "--resources" && i + 1 < argc) {
            NSBundle::setMainBundlePath(argv[++i]);
        } else if (a == "--set" && i + 1 < argc) {
            const std::string kv = argv[++i];
            const auto eq = kv.find('=');
            if (eq == std::string::npos) return 2;
            g_values.emplace_back(kv.substr(0, eq), std::atoi(kv.c_str() + eq + 1));
        } else if (a == "--save-forever") {
            forever = true;
        } else {
            platformArgs.push_back(a);
        }
    }
    if (forever) return saveForever();
    std::vector<char*> args;
    for (std::string& a : platformArgs) args.push_back(a.data());
    const int status = UIApplicationMain(static_cast<int>(args.size()), args.data(), "",
                                         ProbeAppDelegate::staticClass()->name());
    CCDirector::purgeSharedDirector();
    return status;
}
