// Menu layers built from the fixture menu file: the build, the buttons'
// hits and clicks, labels and sprites, the data-driven scene and the
// more-games screen, on a headless GL context with a scratch bundle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCTextureCache.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSArray.h"
#include "GLTestContext.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineMenuMoreGamesLayer.h"
#include "GameEngineScene.h"
#include "GameEngineSprite.h"
#include "MenuFixtures.h"
#include "OFClientCallRecord.h"
#include "VuzoVedev.h"
#include "Platforms/CCTouchDispatcher.h"
#include "SimpleAudioEngine.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

namespace {
// One list shared by all the test classes below, in call order, so a test can check which handler
// ran and also which came first. SetUp empties it.
std::vector<std::string>& clicks() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

// A screen with click handlers and fields named like the fixture's elements.
class LrMain : public GameEngineMenuLayer {
    NS_CLASS(LrMain, GameEngineMenuLayer)

    void btnFirstClicked(NSObject*) { clicks().push_back("btnFirst"); }
    void btnSecondClicked(NSObject*) { clicks().push_back("btnSecond"); }
    void btnWideClicked(NSObject*) { clicks().push_back("btnWide"); }
    void btnToggleClicked(NSObject*) { clicks().push_back("btnToggle"); }
    void btnListClicked(NSObject*) { clicks().push_back("btnList"); }
    // A list button reports the side it was pressed on through these two, in addition to the plain
    // click.
    void btnListClickedLeft(NSObject*) { clicks().push_back("btnList:left"); }
    void btnListClickedRight(NSObject*) { clicks().push_back("btnList:right"); }
    // The class name goes into the entry, because the scene test checks the order in which two
    // layers hear of a pause.
    void onPause(bool on) override { clicks().push_back(std::string("LrMain:pause ") + (on ? "on" : "off")); }
    // Counts the calls so the scene test can show that showing a layer twice sets it up once.
    void initLayer() override { ++inits; }

    // A plain pointer that holds no reference, while lblTitle below is a counted one. The build
    // must be able to fill both sorts of field.
    GameEngineImageButton* btnFirst = nullptr;
    Ref<GameEngineLabel> lblTitle;
    GameEngineImageButton* spDeco = nullptr;  // a sprite in the file: left unassigned
    int inits = 0;
};
// Makes the methods and fields reachable by name. A button called "btnFirst" looks for
// "btnFirstClicked:", so a handler missing from this list would not be found even though the
// method exists. The strings have to match the names in the menu file.
NS_IMPLEMENT_CLASS(LrMain, GameEngineMenuLayer,
    cls.method("btnFirstClicked:", &LrMain::btnFirstClicked);
    cls.method("btnSecondClicked:", &LrMain::btnSecondClicked);
    cls.method("btnWideClicked:", &LrMain::btnWideClicked);
    cls.method("btnToggleClicked:", &LrMain::btnToggleClicked);
    cls.method("btnListClicked:", &LrMain::btnListClicked);
    cls.method("btnListClickedLeft:", &LrMain::btnListClickedLeft);
    cls.method("btnListClickedRight:", &LrMain::btnListClickedRight);
    cls.field("btnFirst", &LrMain::btnFirst);
    cls.field("lblTitle", &LrMain::lblTitle);
    cls.field("spDeco", &LrMain::spDeco);
)

class LrOther : public GameEngineMenuLayer {
    // Registers no click handlers. It serves as a second layer for pausing, and as a plain parent
    // for buttons and labels made in the tests.
    NS_CLASS(LrOther, GameEngineMenuLayer)
    void onPause(bool on) override { clicks().push_back(std::string("LrOther:pause ") + (on ? "on" : "off")); }
};
// The scene creates layers from the names in the file, so the class has to be registered even with
// nothing to list.
NS_IMPLEMENT_CLASS(LrOther, GameEngineMenuLayer)

class LrMoreGames : public GameEngineMenuMoreGamesLayer {
    NS_CLASS(LrMoreGames, GameEngineMenuMoreGamesLayer)
    void backToMenu() override {
        // Noted before the base class does its work, so the entry is there whatever that does to
        // the screen.
        clicks().push_back("back");
        GameEngineMenuMoreGamesLayer::backToMenu();
    }
};
NS_IMPLEMENT_CLASS(LrMoreGames, GameEngineMenuMoreGamesLayer)

// Takes every touch the menu layers leave.
class TouchCatcher : public NSObject, public CCTargetedTouchDelegate {
    NS_CLASS(TouchCatcher, NSObject)
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        // Answering true claims the touch, so the count goes up only for touches that the layers
        // ahead of it let through.
        ++caught;
        return true;
    }
    int caught = 0;
};
NS_IMPLEMENT_CLASS(TouchCatcher, NSObject)

namespace {

// Joins the captured lines so a failed check can print the whole log.
std::string all(const NSLogCapture& log) {
    std::string text;
    for (const std::string& line : log.lines()) text += line + "\n";
    return text;
}

class MenuTest : public testing::Test {
protected:
    // The old bundle path is read before it is replaced. The menu cache is emptied because a file
    // parsed for an earlier test would otherwise be used in place of the one in this folder.
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        ASSERT_TRUE(menufixtures::writeBundle(bundle.path()));
        previousBundle = NSBundle::mainBundle()->bundlePath();
        NSBundle::setMainBundlePath(bundle.path());
        GameEngineMenuLayer::purgeMenudataCache();
        clicks().clear();
    }
    // Runs while the GL context member is still alive, which the textures need in order to be
    // freed. The delegates are removed so that no layer of this test receives touches in the next
    // one.
    void TearDown() override {
        GameEngineMenuLayer::purgeMenudataCache();
        CCTouchDispatcher::sharedDispatcher()->removeAllDelegates();
        SimpleAudioEngine::end();
        CCTextureCache::purgeSharedTextureCache();
        NSBundle::setMainBundlePath(previousBundle);
    }

    template <class L = GameEngineMenuLayer>
    L* build(const std::string& layerName, const std::string& file = "fixture") {
        // The template argument chooses the class and layerName chooses the description in the
        // file; the two need not match. The check below is an EXPECT because a gtest ASSERT cannot
        // be used in a function that returns a value.
        L* layer = NSMakeAutoreleased<L>([&](L* l) { return l->initFromDict(file, layerName); });
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    template <class N>
    static N* nodeNamed(GameEngineMenuLayer* layer, const std::string& name) {
        // Answers null for a node of another kind as well as for an unknown name.
        return dynamic_cast<N*>(layer->getNodeWithName(name));
    }
    static std::vector<std::string> names(GameEngineMenuLayer* layer) {
        std::vector<std::string> out;
        for (GameEngineNodeProtocol* n : layer->nodes()) out.push_back(n->name());
        return out;
    }
    // A touch at a logical point, as the view would report it.
    static UITouch* touchAt(CGPoint logical) {
        UITouch* touch = NSCreate<UITouch>();
        // Converts to view coordinates and back, and checks that the same point returns. A wrong
        // conversion then fails here and does not look like a missed button later.
        const CGPoint ui = CCDirector::sharedDirector()->convertToUI(logical);
        touch->placeAt(ui);
        const CGPoint back = GameEngineDevice::Instance()->convertTouchToLogical(ui);
        EXPECT_EQ(back.x, logical.x);
        EXPECT_EQ(back.y, logical.y);
        return touch;
    }

    // Declared first and therefore destroyed last, after the other members.
    GLTestContext gl{64, 64};
    ScratchDir bundle;
    std::string previousBundle;
};

TEST_F(MenuTest, LayerBuildsBackgroundElementsInFileOrderAndZ) {
    NSLogCapture log;
    LrMain* layer = build<LrMain>("LrMain");
    EXPECT_FALSE(layer->visible());
    EXPECT_EQ(layer->initialZOrder(), 5);
    // "bg-hd.png" loads as "bg.pvr" (512 x 512), not the 16 x 16 png.
    ASSERT_NE(layer->backgroundImage(), nullptr);
    EXPECT_EQ(layer->backgroundImage()->contentSize().width, 512);
    EXPECT_EQ(layer->backgroundImage()->position().x, 240);
    EXPECT_EQ(layer->backgroundImage()->position().y, 160);
    // As the first child the background lies beneath the elements.
    EXPECT_EQ(layer->children()->objectAtIndex(0), layer->backgroundImage());

    // Nine names in file order. The element of unknown type between them leaves no gap.
    const std::vector<std::string> expected = {"btnFirst", "btnSecond", "btnFaded", "btnNoOpacity", "btnWide",
                                               "lblTitle", "spDeco",    "btnToggle", "btnList"};
    EXPECT_EQ(names(layer), expected);
    // Seven buttons, one label and one sprite add up to the nine nodes.
    EXPECT_EQ(layer->nodeButtons().size(), 7u);
    EXPECT_EQ(layer->nodeLabels().size(), 1u);
    EXPECT_EQ(layer->nodeSprites().size(), 1u);
    // The build leaves the elements hidden too, not only the layer; show() makes them visible.
    for (GameEngineNodeProtocol* n : layer->nodes()) EXPECT_FALSE(n->node()->visible()) << n->name();
    // Nodes reach the fields of their names; a field of another class stays empty.
    EXPECT_EQ(layer->btnFirst, layer->getNodeWithName("btnFirst"));
    EXPECT_EQ(layer->lblTitle.get(), layer->getNodeWithName("lblTitle"));
    EXPECT_EQ(layer->spDeco, nullptr);
    // The unknown type is named in the log; "-hd" and folders are dropped from names.
    EXPECT_TRUE(log.contains("fixture.menudata, layer LrMain, element 5 \"gadget\": unknown type \"Gadget\""))
        << all(log);
    EXPECT_EQ(nodeNamed<GameEngineSprite>(layer, "spDeco")->contentSize().width, 60);
    EXPECT_EQ(nodeNamed<GameEngineImageButton>(layer, "btnFirst")->audioClickPath(), "click.wav");
    EXPECT_EQ(nodeNamed<GameEngineImageButton>(layer, "btnFirst")->label()->string(), "A");
}

TEST_F(MenuTest, LayersOfOneFileShareOneRead) {
    // The counter runs on across tests, so only the difference counts. Two builds of one layer and
    // one of another must add a single read.
    const unsigned before = GameEngineMenuLayer::menudataReads();
    build("LrMain");
    build("LrOther");
    build("LrMain");
    EXPECT_EQ(GameEngineMenuLayer::menudataReads(), before + 1);
}

TEST_F(MenuTest, FaultyFilesAndElementsAreLoggedAndLeftOut) {
    NSLogCapture log;
    GameEngineMenuLayer* broken = build("LrBroken");
    // Only the element with numbers as strings and reals survives.
    ASSERT_EQ(names(broken), std::vector<std::string>{"btnStrings"});
    auto* strings = nodeNamed<GameEngineImageButton>(broken, "btnStrings");
    EXPECT_EQ(strings->opacity(), 255);
    EXPECT_EQ(strings->initialPosition().x, 40);
    EXPECT_EQ(strings->initialPosition().y, 50);
    EXPECT_EQ(broken->backgroundImage(), nullptr);
    // These are fragments, matched anywhere in the log. They carry the element's index and name,
    // which is what an editor of the menu file needs to find the fault.
    for (const char* line : {
             "layer LrBroken: background image \"nothing.png\" not found",
             "layer LrBroken: element 0 is NSString, not a dictionary",
             "element 1 \"btnNoImage\": button without \"image\", skipped",
             "element 2 \"btnMissingImage\": image \"nowhere.png\" not found, skipped",
             "element 3 \"btnClass\": no button class \"NoSuchButton\"",
             "element 4 \"lblNoFont\": font \"nowhere.fnt\" not found, label skipped",
             "element 5 \"lblBadFont\": font \"garbage.fnt\" could not be",
             "element 6 \"spNoImage\": sprite without \"image\", skipped",
             "element 8 \"btnOddType\": unknown type",
         })
        EXPECT_TRUE(log.contains(line)) << line << "\n" << all(log);

    // A layer name not in the file: empty, silent. A missing file: logged, empty.
    EXPECT_TRUE(build("LrNowhere")->nodes().empty());
    GameEngineMenuLayer* missing = build("LrMain", "nofile");
    EXPECT_TRUE(missing->nodes().empty());
    EXPECT_TRUE(log.contains("initLayerFrom: invalid menudata file nofile (layer LrMain): nofile.menudata is missing"))
        << all(log);
    missing->show();
    // Even when shown, a layer without buttons must let touches pass.
    EXPECT_FALSE(missing->ccTouchBegan(touchAt(CGPointMake(100, 100)), nullptr));

    // A file whose root is no dictionary, and one whose "children" is a string.
    ASSERT_TRUE(fixtures::writeFile(bundle.file("list.menudata"), std::vector<uint8_t>{}));
    // An array is a valid property list but not a usable menu root, so the file parses and is
    // still reported as damaged.
    NSArray::arrayWithObjects({NSString::stringWithString("x")})->writeToFile(bundle.file("list.menudata"), true);
    NSDictionary::dictionaryWithEntries({{"children", NSString::stringWithString("x")}})
        ->writeToFile(bundle.file("odd.menudata"), true);
    EXPECT_TRUE(build("LrMain", "list")->nodes().empty());
    EXPECT_TRUE(build("LrMain", "odd")->nodes().empty());
    EXPECT_TRUE(log.contains("invalid menudata file list")) << all(log);
    EXPECT_TRUE(log.contains("list.menudata is damaged")) << all(log);
    EXPECT_TRUE(log.contains("odd.menudata, layer LrMain: the root's \"children\" is NSString")) << all(log);
    // The z of a layer given as a real string is cut toward zero.
    EXPECT_EQ(build("LrKidsOnly")->initialZOrder(), 3);
}

TEST_F(MenuTest, TouchesGoToTheFirstButtonInFileOrderAndOnlyOpaqueOnesReact) {
    LrMain* layer = build<LrMain>("LrMain");
    layer->show();
    // btnFirst (70..130) and btnSecond (120..180, drawn above it) overlap at x 125.
    EXPECT_TRUE(layer->ccTouchBegan(touchAt(CGPointMake(125, 100)), nullptr));
    // x 170 lies only in btnSecond, which shows that it does react when btnFirst is not in the
    // way.
    EXPECT_TRUE(layer->ccTouchBegan(touchAt(CGPointMake(170, 100)), nullptr));
    EXPECT_EQ(clicks(), (std::vector<std::string>{"btnFirst", "btnSecond"}));
    // Opacity 254 and a missing opacity never react.
    EXPECT_FALSE(layer->ccTouchBegan(touchAt(CGPointMake(300, 250)), nullptr));
    EXPECT_FALSE(layer->ccTouchBegan(touchAt(CGPointMake(300, 200)), nullptr));

    // A hit margin of 10 widens the 60-point button (270..330) by 10 each side.
    auto* wide = nodeNamed<GameEngineImageButton>(layer, "btnWide");
    // The widened button covers 260 to 340. Testing half a point to either side of the edges
    // avoids depending on whether an edge itself counts as a hit.
    const std::pair<float, bool> cases[] = {{259.5f, false}, {260.5f, true}, {339.5f, true}, {340.5f, false}};
    for (const auto& [x, hit] : cases) EXPECT_EQ(wide->checkTouchHit(CGPointMake(x, 60)), hit) << x;
    EXPECT_FALSE(wide->checkTouchHit(CGPointMake(300, 44)));  // no vertical margin

    // Hidden, the layer claims nothing and a handler below receives the touch.
    TouchCatcher* below = NSCreate<TouchCatcher>();
    // Priority 10 puts the catcher behind the menu layer, since the dispatcher asks lower numbers
    // first.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(below, 10, true);
    // Called by hand, like onExit below, because the layer belongs to no running scene that would
    // do it.
    layer->onEnter();
    layer->hide();
    UITouch* touch = touchAt(CGPointMake(100, 100));
    CCTouchDispatcher::sharedDispatcher()->touchesBegan(UITouchSet::setWithObject(touch), nullptr);
    EXPECT_EQ(below->caught, 1);
    layer->show();
    CCTouchDispatcher::sharedDispatcher()->touchesBegan(UITouchSet::setWithObject(touchAt(CGPointMake(100, 100))), nullptr);
    EXPECT_EQ(below->caught, 1);  // swallowed by the menu
    layer->onExit();
    // The touch that the catcher did not get went to the button at that place.
    EXPECT_EQ(clicks().back(), "btnFirst");
}

TEST_F(MenuTest, ClickSoundPlaysOncePerPressAndOnlyWhenTheTargetAnswers) {
    LrMain* layer = build<LrMain>("LrMain");
    layer->show();
    auto* first = nodeNamed<GameEngineImageButton>(layer, "btnFirst");
    ASSERT_TRUE(first->isPressed(CGPointMake(100, 100)));
    // The button remembers the sound source of its last click. 0 means that no sound was started,
    // as the silent button below shows.
    const ALuint source = first->lastClickSource();
    ASSERT_NE(source, 0u);
    EXPECT_FALSE(GameEngineAudio::Instance()->isEffectFinished(source));  // really playing
    GameEngineAudio::Instance()->stopEffect(source);
    // A layer without the handler: claimed, silent.
    GameEngineMenuLayer* plain = build("LrMain");
    plain->show();
    auto* silent = nodeNamed<GameEngineImageButton>(plain, "btnFirst");
    EXPECT_TRUE(silent->isPressed(CGPointMake(100, 100)));
    EXPECT_EQ(silent->lastClickSource(), 0u);
    // Still the one entry from the first layer.
    EXPECT_EQ(clicks(), std::vector<std::string>{"btnFirst"});
}

TEST_F(MenuTest, ToggleWithoutAlternateImageSwitchesOnlyTheCaption) {
    LrMain* layer = build<LrMain>("LrMain");
    layer->show();
    auto* toggle = nodeNamed<GameEngineImageButton>(layer, "btnToggle");
    // Kept so the comparison after the press is between texture objects, not merely between equal
    // sizes.
    CCTexture2D* image = toggle->texture();
    EXPECT_TRUE(toggle->isPressed(CGPointMake(420, 180)));
    EXPECT_TRUE(toggle->toggled());
    EXPECT_EQ(toggle->texture(), image);
    EXPECT_EQ(toggle->label()->string(), "Off");
    EXPECT_TRUE(toggle->isPressed(CGPointMake(420, 180)));
    EXPECT_EQ(toggle->label()->string(), "On");
    // Both directions of the toggle send the same message; a handler has to ask the button for its
    // state.
    EXPECT_EQ(clicks(), (std::vector<std::string>{"btnToggle", "btnToggle"}));
}

TEST_F(MenuTest, ListSwitchStepsRightAndWrapsLeft) {
    LrMain* layer = build<LrMain>("LrMain");
    layer->show();
    auto* list = nodeNamed<GameEngineImageButton>(layer, "btnList");  // 210..270
    EXPECT_EQ(list->countEntries(), 3);
    EXPECT_EQ(list->label()->string(), "One");
    // The button is 60 wide, so its thirds are 210 to 230, 230 to 250 and 250 to 270. A press at
    // 265 falls in the right one and steps forward.
    EXPECT_TRUE(list->isPressed(CGPointMake(265, 40)));
    EXPECT_EQ(list->label()->string(), "Two");
    // The side's handler runs before the plain one, and by then the caption has already been
    // checked to be the new entry.
    EXPECT_EQ(clicks(), (std::vector<std::string>{"btnList:right", "btnList"}));
    clicks().clear();
    // The middle still sends the plain click, as the list of calls below shows, but neither side's
    // message.
    EXPECT_TRUE(list->isPressed(CGPointMake(240, 40)));  // the middle third changes nothing
    EXPECT_EQ(list->selectedEntry(), 1);
    list->setSelectedEntry(0);
    // One step left from entry 0 goes round to the last, index 2.
    EXPECT_TRUE(list->isPressed(CGPointMake(215, 40)));
    EXPECT_EQ(list->label()->string(), "Three");
    EXPECT_EQ(clicks(), (std::vector<std::string>{"btnList", "btnList:left", "btnList"}));
    // With three entries the valid indexes are 0 to 2. An index past the end selects the first.
    list->setSelectedEntry(3);
    EXPECT_EQ(list->selectedEntry(), 0);
}

TEST_F(MenuTest, SocialButtonsOpenTheWrappersScreens) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    d->setObject(NSString::stringWithString("red.png"), "image");
    d->setObject(NSNumber::numberWithInt(255), "opacity");
    // The number decides which screen the button opens; 3 is the achievements screen in this test.
    d->setObject(NSNumber::numberWithInt(3), "type");
    GameEngineMenuLayer* layer = build("LrOther");
    GameEngineImageButton* button = GameEngineImageButton::buttonFromDict(d, layer);
    ASSERT_NE(button, nullptr);
    button->show();
    std::vector<std::string> opened;
    // The call answers the opener it replaces. That one has to be put back before this test ends,
    // because the new one refers to the local list opened.
    auto previous = GameEngineImageButton::setSocialOpener([&](const std::string& m) { opened.push_back(m); });
    // The dictionary gives no position, so the button sits at the origin and a touch there hits
    // it.
    EXPECT_TRUE(button->isPressed(CGPointZero));
    GameEngineImageButton::setSocialOpener(previous);
    EXPECT_EQ(opened, std::vector<std::string>{"openAchievements"});

    // Without an opener of its own the button reaches the social wrapper,
    // which opens the client's dashboard (Game Center is absent).
    VuzoVedev::launchDashboardWithFindFriendsPage();  // something else asked last
    EXPECT_TRUE(button->isPressed(CGPointZero));
    EXPECT_EQ(VuzoVedev::lastLaunchDescription(), (std::vector<std::string>{"GameProfile", "AchievementList"}));
}

TEST_F(MenuTest, LabelAlignmentAndShowRestoresPositions) {
    struct Case {
        int h, v;
        float px, py, sx, sy, left, top, right, bottom;
        CGPoint anchor, at;
    };
    // position is the centre of the size box, alignment picks an edge and the margin moves inward
    // from it. Row one, right: 100 + 80 / 2 - 5 = 135. Row two, left and top: 100 - 40 + 4 = 64
    // and 50 + 0 - 6 = 44. Row three, bottom: 50 - 10 + 3 = 43. Values outside 0 to 2 leave the
    // position alone and use anchor 0, 0.
    const Case cases[] = {
        {2, 1, 100, 50, 80, 20, 0, 0, 5, 0, {1, 0.5f}, {135, 50}},
        {0, 0, 100, 50, 80, 0, 4, 6, 0, 0, {0, 1}, {64, 44}},
        {1, 2, 100, 50, 80, 20, 0, 0, 0, 3, {0.5f, 0}, {100, 43}},
        {7, 9, 100, 50, 80, 20, 0, 0, 0, 0, {0, 0}, {100, 50}},
    };
    GameEngineMenuLayer* layer = build("LrOther");
    for (const Case& c : cases) {
        NSDictionary* d = NSDictionary::dictionaryWithEntries({
            {"font", NSString::stringWithString("menuFont.fnt")},
            {"caption", NSString::stringWithString("Hi")},
            {"align.horizontal", NSNumber::numberWithInt(c.h)}, {"align.vertical", NSNumber::numberWithInt(c.v)},
            {"position.x", NSNumber::numberWithFloat(c.px)}, {"position.y", NSNumber::numberWithFloat(c.py)},
            {"size.x", NSNumber::numberWithFloat(c.sx)}, {"size.y", NSNumber::numberWithFloat(c.sy)},
            {"margin.left", NSNumber::numberWithFloat(c.left)}, {"margin.top", NSNumber::numberWithFloat(c.top)},
            {"margin.right", NSNumber::numberWithFloat(c.right)},
            {"margin.bottom", NSNumber::numberWithFloat(c.bottom)},
        });
        GameEngineLabel* label = GameEngineLabel::labelFromDict(d, layer);
        ASSERT_NE(label, nullptr);
        // Names the row by its two alignment values in any failure below.
        SCOPED_TRACE(testing::Message() << c.h << "/" << c.v);
        EXPECT_EQ(label->anchorPoint().x, c.anchor.x);
        EXPECT_EQ(label->anchorPoint().y, c.anchor.y);
        EXPECT_EQ(label->position().x, c.at.x);
        EXPECT_EQ(label->position().y, c.at.y);
        EXPECT_EQ(label->opacity(), 0);  // no "opacity": transparent
        EXPECT_FALSE(label->visible());
    }

    LrMain* main = build<LrMain>("LrMain");
    // Moves the nodes away as an animation would, so that show() has something to restore.
    for (GameEngineNodeProtocol* n : main->nodes()) n->node()->setPosition(CGPointMake(-50, -50));
    main->show();
    EXPECT_TRUE(main->visible());
    for (GameEngineNodeProtocol* n : main->nodes()) {
        EXPECT_EQ(n->node()->position().x, n->initialPosition().x) << n->name();
        EXPECT_EQ(n->node()->position().y, n->initialPosition().y) << n->name();
        EXPECT_TRUE(n->node()->visible()) << n->name();
    }
    EXPECT_EQ(nodeNamed<GameEngineLabel>(main, "lblTitle")->initialPosition().x, 135);
    main->hide();
    EXPECT_FALSE(main->visible());
    EXPECT_TRUE(main->getNodeWithName("btnFirst")->node()->visible());  // nodes stay as they are
}

TEST_F(MenuTest, SceneAddsALayerOnceAndHideCreatesWithoutAdding) {
    NSLogCapture log;
    GameEngineScene* scene = GameEngineScene::sceneFromFile("fixture", "ScTest");
    ASSERT_NE(scene->backgroundImage(), nullptr);
    EXPECT_EQ(scene->backgroundImage()->position().x, GameEngineDevice::Instance()->logicalScreenCenter().x);
    EXPECT_EQ(scene->backgroundImage()->contentSize().width, 512);  // the .pvr

    // The layer does not exist yet. Hiding it creates it and gives it its scene, but does not put
    // it among the children.
    scene->hideLayerWithName("LrOther");
    auto* other = dynamic_cast<LrOther*>(scene->layerNamed("LrOther"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->parent(), nullptr);
    EXPECT_EQ(other->sceneDelegate(), scene);

    scene->showLayerWithName("LrMain");
    scene->showLayerWithName("LrMain");
    auto* main = dynamic_cast<LrMain*>(scene->layerNamed("LrMain"));
    ASSERT_NE(main, nullptr);
    // The second show must find the existing layer; a new one would have an own counter, and a
    // second set-up would make this 2.
    EXPECT_EQ(main->inits, 1);
    // Counted among the children, since a layer added twice would be drawn and asked for touches
    // twice.
    EXPECT_EQ(std::count(scene->children()->begin(), scene->children()->end(), main), 1);
    EXPECT_EQ(main->zOrder(), 5);
    EXPECT_TRUE(main->visible());

    // Pausing with a layer's name also brings that layer on screen, which is why it has a parent
    // afterwards.
    scene->pauseGame("LrOther");
    EXPECT_TRUE(scene->isPause());
    // LrOther hears of the pause first; it was also created first, by the hide call above.
    EXPECT_EQ(clicks(), (std::vector<std::string>{"LrOther:pause on", "LrMain:pause on"}));
    EXPECT_EQ(other->parent(), scene);

    // The second argument names the layers to take away while the first is shown. They are removed
    // from the scene, not just made invisible.
    scene->showLayerWithName("LrOther", {"LrMain"});
    EXPECT_EQ(main->parent(), nullptr);
    EXPECT_FALSE(main->isAdded());

    scene->showLayerWithName("LrNoSuchClass");
    EXPECT_TRUE(log.contains("showLayer: layer 'LrNoSuchClass' not found")) << all(log);
    GameEngineScene::sceneFromFile("nofile", "ScTest");
    EXPECT_TRUE(log.contains("parseFile: invalid menudata file nofile (scene ScTest)")) << all(log);
}

// Adds a recorder for opened addresses to the menu fixture, so pressing a buy button opens nothing
// outside the test.
class MoreGamesTest : public MenuTest {
protected:
    void SetUp() override {
        // The base comes first here and last in TearDown, so the bundle and the GL context are
        // ready for as long as the recorder is in use.
        MenuTest::SetUp();
        previousOpener = UIApplication::setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The opener captures this fixture and must be gone before the fixture is.
        UIApplication::setURLOpener(previousOpener);
        MenuTest::TearDown();
    }
    // Takes the layer description of LrOther but builds the more-games class from it; the rows
    // come from the bundle's own list and pictures.
    LrMoreGames* shown() {
        LrMoreGames* screen = build<LrMoreGames>("LrOther");
        screen->show();
        return screen;
    }
    std::vector<std::string> opened;
    UIApplication::URLOpener previousOpener;
};

TEST_F(MoreGamesTest, ElevenRowsClampTheOffset) {
    LrMoreGames* screen = shown();
    ASSERT_EQ(screen->nodeMoreGames().size(), 11u);
    EXPECT_EQ(screen->nodeMoreGames()[0]->yPos(), 230);
    // Rows go downward at a distance of 140: 230, then 90.
    EXPECT_EQ(screen->nodeMoreGames()[1]->yPos(), 90);
    screen->setScrollOffset(5000);
    // The offset is set without limits and only pulled back into range by the update, so each
    // check needs a tick before it.
    screen->update(1 / 60.f);
    EXPECT_EQ(screen->scrollOffset(), 1260);  // 11 * 140 - 320 + 40
    screen->setScrollOffset(-30);
    screen->update(1 / 60.f);
    EXPECT_EQ(screen->scrollOffset(), 0);
    // Hiding drops the rows, and a later show has to build them again.
    screen->hide();
    EXPECT_TRUE(screen->nodeMoreGames().empty());
}

TEST_F(MoreGamesTest, RowsWithoutPicturesAreDropped) {
    // Has to happen before shown(), because the rows look for their pictures while the screen is
    // being built.
    std::filesystem::remove(bundle.file("moreGames03.png"));
    EXPECT_EQ(shown()->nodeMoreGames().size(), 10u);
}

TEST_F(MoreGamesTest, AFlickDecaysByOneOverOnePointTwoUntilBelowATenth) {
    LrMoreGames* screen = shown();
    // Starts far from both limits, 0 and 1260. After the drag to 612 the flick can add at most
    // about 60 points, so the clamp never interferes with the decay.
    screen->setScrollOffset(600);
    EXPECT_TRUE(screen->touchBeganAt(CGPointMake(420, 150)));
    EXPECT_TRUE(screen->touchDown());
    // A finger moving up by 12 points raises the offset by 12 at the next update.
    screen->touchMovedTo(CGPointMake(420, 162));
    screen->update(1 / 60.f);
    EXPECT_EQ(screen->scrollOffset(), 612);
    screen->touchEndedAt(CGPointMake(420, 162));
    screen->update(1 / 60.f);  // takes over the last frame's 12 points
    float speed = 12 / 1.2f;
    EXPECT_FLOAT_EQ(screen->touchAdvance(), speed);
    int frames = 1;
    // Every update divides the speed by 1.2 until the result would be below 0.1, when it becomes
    // exactly 0. The loop therefore ends on an exact comparison.
    while (screen->touchAdvance() != 0) {
        const float before = screen->touchAdvance();
        screen->update(1 / 60.f);
        ++frames;
        if (screen->touchAdvance() != 0) {
            EXPECT_FLOAT_EQ(screen->touchAdvance(), before / 1.2f);
        }
        else EXPECT_LT(before / 1.2f, 0.1f);
        // Stops the test if the speed never reaches 0.
        ASSERT_LT(frames, 100);
    }
    // After 26 divisions the speed is about 0.105, after 27 about 0.087, so the 27th update is the
    // one that stops it. The update before the loop counts as the first.
    EXPECT_EQ(frames, 27);  // 12 / 1.2^27 is the first step below 0.1
    EXPECT_GT(screen->scrollOffset(), 612);
}

TEST_F(MoreGamesTest, BackCornerWinsAndABuyPressOpensTheRowsAddress) {
    LrMoreGames* screen = shown();
    GameEngineMoreGamesNode* first = screen->nodeMoreGames()[0];
    // A buy button placed under the corner still loses to it.
    first->setYPosition(30);
    const CGPoint buy = first->spriteGetIt()->position();
    // The corner is asked before the rows, so this touch goes back to the menu and opens no
    // address.
    EXPECT_TRUE(screen->touchBeganAt(CGPointMake(450, 20)));
    EXPECT_EQ(clicks(), std::vector<std::string>{"back"});
    EXPECT_TRUE(opened.empty());

    // Puts the moved row back in its place, so its button is clear of the corner for the next
    // press.
    screen->relayout();
    EXPECT_TRUE(screen->touchBeganAt(first->spriteGetIt()->position()));
    // A buy press does not start a drag; otherwise the list would scroll with the finger still on
    // the button.
    EXPECT_FALSE(screen->touchDown());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], first->iTunesPath());
    // Searching backwards from position 0 can match only at the very start, so the result 0 means
    // that the address begins with this text.
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
    (void)buy;
    screen->hide();
    EXPECT_FALSE(screen->ccTouchBegan(touchAt(CGPointMake(100, 100)), nullptr));
}

}  // namespace

namespace {

// The game's own menu file, from the committed bundle: every layer builds
// every one of its elements.
TEST(GameMenuFile, EveryLayerBuildsAllItsElements) {
    // A plain test without the fixture, so it sets up its own context and has to undo the bundle
    // path and both caches itself at the end.
    GLTestContext gl{64, 64};
    ASSERT_TRUE(gl.ok());
    const std::string previous = NSBundle::mainBundle()->bundlePath();
    NSBundle::setMainBundlePath(std::string(BIRD_SOURCE_DIR) + "/resources");
    // Earlier tests may have read a file of the same name from their scratch bundle.
    GameEngineMenuLayer::purgeMenudataCache();
    NSLogCapture log;
    NSDictionary* root = GameEngineMenuLayer::menudataNamed("menu", "test", "the game's file");
    ASSERT_NE(root, nullptr);
    int layers = 0;
    unsigned total = 0;
    // The root holds one dictionary whose "children" are the scenes, and each scene's "children"
    // are its layers.
    for (NSObject* sceneValue : *root->dictionaryForKey("children")->arrayForKey("children")) {
        for (NSObject* layerValue : *NSCast<NSDictionary>(sceneValue)->arrayForKey("children")) {
            auto* description = NSCast<NSDictionary>(layerValue);
            const std::string name = description->stringForKey("Name");
            GameEngineMenuLayer* layer = GameEngineMenuLayer::layerFromFile("menu", name);
            ASSERT_NE(layer, nullptr);
            // A layer without a "children" array has no elements and must build none.
            const unsigned elements = description->arrayForKey("children") ? description->arrayForKey("children")->count() : 0;
            // A skipped element, for example one whose picture is missing, makes the node count
            // fall short of the file's.
            EXPECT_EQ(layer->nodes().size(), elements) << name;
            total += elements;
            ++layers;
        }
    }
    // Without these lower limits a file with no scenes would pass, because the loops would check
    // nothing.
    EXPECT_GE(layers, 7);
    EXPECT_GT(total, 20u);
    // Catches problems that are logged but do not cost an element, such as a missing background.
    EXPECT_TRUE(log.lines().empty()) << all(log);
    GameEngineMenuLayer::purgeMenudataCache();
    // Done while gl is still in scope, since the textures belong to its context.
    CCTextureCache::purgeSharedTextureCache();
    NSBundle::setMainBundlePath(previous);
}

}  // namespace
