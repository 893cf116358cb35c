// The crash mark, the scene controller, the node dump, the root view
// controller and the base engine object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CCDirector.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "GameEngineBase.h"
#include "GameEngineController.h"
#include "GameEngineCrashHandler.h"
#include "GameEngineDebug.h"
#include "GameEngineRootViewController.h"
#include "TestPaths.h"

namespace {
// Counts the MenuTestScene objects whose initFromDict succeeded. It is raised after the refusal
// check, so a turned-down "Broken" leaves it alone, and it lives across tests, so a test that
// reads it must zero it first.
int g_built = 0;

// A data-driven scene as the controller builds it; refuses the name "Broken".
class MenuTestScene : public CCScene {
    NS_CLASS(MenuTestScene, CCScene)

    bool initFromDict(const std::string& dict, const std::string& sceneName) {
        if (!CCScene::init() || sceneName == "Broken") return false;
        ++g_built;
        description = dict;
        return true;
    }
    std::string description;
};
// Registering the method under its selector string lets a scene be set up by name, without the
// caller knowing this C++ type.
NS_IMPLEMENT_CLASS(MenuTestScene, CCScene, cls.method("initFromDict:sceneName:", &MenuTestScene::initFromDict);)

// Registered under the names the test shows.
class Broken : public MenuTestScene {
    NS_CLASS(Broken, MenuTestScene)
};
// No method is listed here: the inherited initFromDict does the work, and it returns false for
// this name.
NS_IMPLEMENT_CLASS(Broken, MenuTestScene)

class InnerNode : public CCNode {
    NS_CLASS(InnerNode, CCNode)
};
NS_IMPLEMENT_CLASS(InnerNode, CCNode)

std::vector<std::string> linesOf(const NSLogCapture& log) { return log.lines(); }
}  // namespace

TEST(CrashMark, CleanStartCrashStartAndCleanShutdown) {
    // The home directory is global state. It is saved here and put back in the last line, or later
    // tests would look into a deleted scratch folder.
    const std::string previousHome = NSHomeDirectory();
    ScratchDir home;
    NSSetHomeDirectory(home.path());
    const std::string mark = home.path() + "/Documents/running.dat";
    // Making a handler is the whole start-up step: init looks for an old mark, logs the result and
    // writes a new mark. Dropping a handler without markAsCleanShutdown therefore plays the part
    // of a crash.
    auto make = [] { return NSMakeAutoreleased<GameEngineCrashHandler>([](GameEngineCrashHandler* h) { return h->init(); }); };
    {
        NSLogCapture log;
        GameEngineCrashHandler* handler = make();
        EXPECT_EQ(handler->dataFilePath(), mark);
        // The order matters: the old state is judged before the new mark is written, otherwise
        // each start would find its own mark and report a crash.
        EXPECT_EQ(linesOf(log), (std::vector<std::string>{"GameEngineCrashHandler: Clean start\n",
                                                          "GameEngineCrashHandler: Mark as crash start\n"}));
    }
    std::ifstream in(mark, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Comparing whole strings checks the length too, so the file holds exactly these four bytes
    // and no line end.
    EXPECT_EQ(bytes, std::string("\xFE\xAF\xAD\xDE", 4));
    {
        NSLogCapture log;
        GameEngineCrashHandler* handler = make();  // no clean shutdown in between
        EXPECT_TRUE(log.contains("GameEngineCrashHandler: Crash start"));
        handler->markAsCleanShutdown();
        EXPECT_FALSE(std::filesystem::exists(mark));
        handler->markAsCleanShutdown();  // nothing left to delete
        EXPECT_TRUE(log.contains("GameEngineCrashHandler: Couldn't delete crash mark file!"));
    }
    // A Documents folder that cannot be made: logged, never fatal.
    ScratchDir blocked;
    // A plain file takes the name of the folder. The temporary stream closes at the end of this
    // statement, so the file is on disk before the handler is made.
    std::ofstream(blocked.file("Documents")) << "in the way";
    NSSetHomeDirectory(blocked.path());
    NSLogCapture log;
    make();
    EXPECT_TRUE(log.contains("GameEngineCrashHandler: Unable to create crash mark file!"));
    NSSetHomeDirectory(previousHome);
}

TEST(SceneController, ShowingANameTwiceBuildsItOnce) {
    g_built = 0;
    auto* controller = NSCreate<GameEngineController>();
    CCDirectorIOS* director = CCDirector::sharedDirector();
    controller->showScene("MenuTestScene", false);
    auto* scene = NSCast<MenuTestScene>(controller->sceneNamed("MenuTestScene"));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->description, "menu");
    // The new scene becomes the running one when the director draws its next frame, so a frame is
    // drawn before each check.
    director->drawScene();
    EXPECT_EQ(director->runningScene(), scene);

    controller->showScene("MenuTestScene", true);
    EXPECT_EQ(g_built, 1);
    director->drawScene();
    EXPECT_EQ(director->runningScene(), scene);

    NSLogCapture log;
    controller->showScene("NoSuchScene", false);
    controller->showScene("Broken", false);
    controller->showScene("CCSprite", false);  // a class, but not a scene
    // All three failures end in the same log line and no exception: an unknown class, a scene
    // whose init fails and a class that is no scene.
    EXPECT_EQ(linesOf(log), (std::vector<std::string>{"showScene: scene 'NoSuchScene' not found",
                                                      "showScene: scene 'Broken' not found",
                                                      "showScene: scene 'CCSprite' not found"}));
    EXPECT_EQ(director->runningScene(), scene);
    // The director is shared, so it is ended and purged to give the next test a fresh one.
    director->end();
    CCDirector::purgeSharedDirector();
}

TEST(NodeDump, IndentsByThreePerLevel) {
    CCNode* root = CCNode::node();
    CCNode* child = NSCreate<InnerNode>();
    root->addChild(child);
    child->addChild(CCNode::node());
    root->addChild(NSCreate<InnerNode>());
    NSLogCapture log;
    NSCreate<GameEngineDebug>()->dumpNodes(root, 0);
    // The walk is depth first: the grandchild, at level 2 and so behind six spaces, comes before
    // the second child of the root.
    EXPECT_EQ(linesOf(log), (std::vector<std::string>{"CCNode", "   InnerNode", "      CCNode", "   InnerNode"}));
}

TEST(EngineObject, RootViewControllerTurnsAnyWayAndTheBaseMustBeSubclassed) {
    auto* controller = NSCreate<GameEngineRootViewController>();
    for (int orientation = 1; orientation <= 4; ++orientation)
        EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(orientation));
    // The plain view controller refuses orientation 3, which shows that the acceptance above comes
    // from the subclass.
    EXPECT_FALSE(NSCreate<UIViewController>()->shouldAutorotateToInterfaceOrientation(3));

    try {
        NSCreate<GameEngineBase>()->runGame();
        // Reached only if runGame returns normally, which would otherwise let the test pass
        // without any check.
        ADD_FAILURE() << "runGame of the base did not assert";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason(), "You must override runGame in the game specific GameEngine file");
    }
}
