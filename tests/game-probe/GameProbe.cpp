// The game started the way the program starts it, with an inspector that
// follows a script of frames, for the tests that play whole sessions, take
// pictures on each device profile and restart the program over one home.
//
//   game_probe --home DIR --resources DIR [--script FILE] [platform options]
//       Script lines "<frame> dump" print the state of the scene on standard
//       output as one line of key=value fields; "<frame> shot FILE" writes
//       the picture of the last presented frame; "<frame> showGameScene"
//       asks the scene controller for the game scene again; "<frame> bounds"
//       prints where the screens' Back buttons and the options' bushes stand,
//       in the director's points, with the window's size. The platform options
//       (--touches, --fixed-step, --frames, --device, --headless ...) are the
//       program's own.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Bird.h"
#include "BirdType.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "CCTransitionScene.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "GL/GLScreenshot.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineAudio.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineNewsFeed.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "LrGame.h"
#include "LrGameMode.h"
#include "LrMoreGames.h"
#include "LrOptions.h"
#include "LrShop.h"
#include "LrSummary.h"
#include "OFUserOptionsKeys.h"
#include "ScGame.h"
#include "SceneController.h"
#include "UIKit/UIApplication.h"

namespace {

std::multimap<long, std::string> g_script;

// Counts frames through the scheduler and carries out the script.
class GameInspector : public NSObject {
    NS_CLASS(GameInspector, NSObject)

    void update(float) {
        for (auto [it, end] = g_script.equal_range(frame_); it != end; ++it) run(it->second);
        ++frame_;
    }

private:
    void run(const std::string& command) {
        std::istringstream in(command);
        std::string verb, arg;
        in >> verb >> arg;
        if (verb == "shot") {
            if (!writeFramebufferPNG(arg)) std::printf("shot-failed %s\n", arg.c_str());
        } else if (verb == "dump") {
            dump();
        } else if (verb == "bounds") {
            bounds();
        } else if (verb == "showGameScene") {
            SceneController::Instance()->showGameScene();
        }
        std::fflush(stdout);
    }

    static const char* flag(GameEngineMenuLayer* layer) { return layer && layer->visible() ? "1" : "0"; }

    // What the director runs: the game scene, a transition into it, or else.
    static const char* running(ScGame* scene) {
        CCScene* current = CCDirector::sharedDirector()->runningScene();
        if (!current) return "none";
        if (current == scene) return "game";
        if (auto* t = NSCast<CCTransitionScene>(current); t && t->inScene() == scene) return "fade";
        return "other";
    }

    // Where a screen's element stands now, in logical points; -1 without it.
    static int elementX(GameEngineMenuLayer* layer, const char* name) {
        GameEngineNodeProtocol* node = layer ? layer->getNodeWithName(name) : nullptr;
        return node ? static_cast<int>(node->node()->position().x + 0.5f) : -1;
    }

    void dump() {
        ScGame* scene = SceneController::Instance()->scGame();
        if (!scene) {
            std::printf("frame=%ld scene=none\n", frame_);
            return;
        }
        GameEngineStorage* storage = GameEngineStorage::Instance();
        GameHelper* gh = GameHelper::Instance();
        LrGame* game = scene->lrGame();
        auto* gameMode = dynamic_cast<LrGameMode*>(scene->lrGameMode());
        auto* summary = dynamic_cast<LrSummary*>(scene->lrSummary());
        BirdType* kind = Bird::Instance()->birdType();
        std::printf(
            "frame=%ld menu=%s gameMode=%s options=%s shop=%s moreGames=%s summary=%d pause=%d state=%d "
            "tutorial=%d menuActive=%d cave=%d bird=%s birdText=%s seeds=%d score=%d message=%s "
            "soundDisabled=%d audioDisabled=%d gamesPlayed=%d didTutorial=%d selectedBird=%d storedCave=%d "
            "running=%s scenes=%u menuPlayX=%d summaryRetryX=%d\n",
            frame_, flag(scene->lrMenu()), flag(scene->lrGameMode()), flag(scene->lrOptions()),
            flag(scene->lrShop()), flag(scene->lrMoreGames()), scene->summaryVisible() ? 1 : 0,
            scene->pauseVisible() ? 1 : 0, game ? game->gameState() : -1, game && game->isShowingTutorial() ? 1 : 0,
            game && game->menuActive() ? 1 : 0, gh->caveType(), kind ? kind->name().c_str() : "none",
            gameMode && gameMode->lblText() ? underscored(gameMode->lblText()->string()).c_str() : "none",
            gh->collectedStars(), gh->finalScore(),
            summary && summary->lbMessage() ? underscored(summary->lbMessage()->string()).c_str() : "none",
            storage->getBoolValueForKey("soundDisabled") ? 1 : 0, GameEngineAudio::Instance()->disabled() ? 1 : 0,
            storage->getIntValueForKey("gamesPlayed"), storage->getBoolValueForKey("didTutorial") ? 1 : 0,
            storage->getIntValueForKey("selectedBird"), storage->getIntValueForKey("caveType", -1), running(scene),
            CCDirector::sharedDirector()->scenesStack()->count(), elementX(scene->lrMenu(), "btnNewGame"),
            elementX(summary, "btnRetry"));
    }

    // A node's box in the director's points, "x0,y0,x1,y1"; "none" without it.
    static std::string worldBox(CCNode* node) {
        if (!node || !node->parent()) return "none";
        const CGRect b = node->boundingBox();
        const CGPoint a = node->parent()->convertToWorldSpace(b.origin);
        const CGPoint c = node->parent()->convertToWorldSpace(
            CGPointMake(b.origin.x + b.size.width, b.origin.y + b.size.height));
        char text[96];
        std::snprintf(text, sizeof text, "%.0f,%.0f,%.0f,%.0f", std::min(a.x, c.x), std::min(a.y, c.y),
                      std::max(a.x, c.x), std::max(a.y, c.y));
        return text;
    }

    void bounds() {
        ScGame* scene = SceneController::Instance()->scGame();
        if (!scene) return;
        const CGSize win = CCDirector::sharedDirector()->winSize();
        LrOptions* options = scene->lrOptions();
        GameEngineNodeProtocol* back = options ? options->getNodeWithName("btnBack") : nullptr;
        std::printf("frame=%ld screen=%.0f,%.0f optionsBack=%s bush1=%s bush2=%s shopBack=%s moreGamesBack=%s\n", frame_,
                    win.width, win.height, back ? worldBox(back->node()).c_str() : "none",
                    worldBox(options ? options->spriteBush1() : nullptr).c_str(),
                    worldBox(options ? options->spriteBush2() : nullptr).c_str(),
                    worldBox(scene->lrShop() ? scene->lrShop()->spriteBack() : nullptr).c_str(),
                    worldBox(scene->lrMoreGames() ? scene->lrMoreGames()->spriteBack() : nullptr).c_str());
    }

    // Blanks as underscores, so that a value stays one field.
    static std::string underscored(std::string text) {
        for (char& c : text)
            if (c == ' ') c = '_';
        return text;
    }

    long frame_ = 0;
};
NS_IMPLEMENT_CLASS(GameInspector, NSObject,
    cls.method("update:", &GameInspector::update);
)

bool loadScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long frame;
        if (line.empty() || line[0] == '#' || !(fields >> frame)) continue;
        std::string rest;
        std::getline(fields >> std::ws, rest);
        g_script.emplace(frame, rest);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    NSException::installUncaughtHandler();
    NSAutoreleasePool pool;
    std::vector<std::string> platformArgs = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--home" && i + 1 < argc) {
            NSSetHomeDirectory(argv[++i]);
            // The player answered the social network's question ("No Thanks")
            // on an earlier start: these runs are about the game, and a fresh
            // home's first start would show the approval screen over it.
            NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
            if (!defaults->objectForKey(kOFUserOptionUserRivorApproval))
                defaults->setObject(NSString::stringWithString("NO"), kOFUserOptionUserRivorApproval);
        } else if (a == "--resources" && i + 1 < argc) {
            NSBundle::setMainBundlePath(argv[++i]);
        } else if (a == "--script" && i + 1 < argc) {
            if (!loadScript(argv[++i])) {
                std::fprintf(stderr, "game_probe: cannot read the script %s\n", argv[i]);
                return 2;
            }
        } else {
            platformArgs.push_back(a);
        }
    }
    // No news from the network in tests.
    GameEngineNewsFeed::setInternetReachableProbe([] { return false; });
    Ref<GameInspector> inspector = Ref<GameInspector>::adopt(NSMake<GameInspector>([](GameInspector* g) { return g->init(); }));
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(inspector.get(), -1000, false);
    std::vector<char*> args;
    for (std::string& a : platformArgs) args.push_back(a.data());
    const int status = UIApplicationMain(static_cast<int>(args.size()), args.data(), "",
                                         GameEngineAppDelegate::staticClass()->name());
    CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(inspector.get());
    CCDirector::purgeSharedDirector();
    return status;
}
