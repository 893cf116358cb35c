#include "ScGame.h"

#include <set>

#include "CCSprite.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "GameEngineDevice.h"
#include "GameEngineMenuLayer.h"
#include "LrGame.h"
#include "LrGameMode.h"
#include "LrMenu.h"
#include "LrMoreGames.h"
#include "LrPause.h"
#include "LrShop.h"
#include "LrSummary.h"

NS_IMPLEMENT_CLASS(ScGame, CCScene)

namespace {
// The screens talk back to the scene; the pause screen to the play layer.
void wireScreens(ScGame* scene) {
    if (auto* menu = dynamic_cast<LrMenu*>(scene->lrMenu())) menu->setSceneDel(scene);
    if (auto* gameMode = dynamic_cast<LrGameMode*>(scene->lrGameMode())) gameMode->setSceneDel(scene);
    if (auto* moreGames = dynamic_cast<LrMoreGames*>(scene->lrMoreGames())) moreGames->setDelegate(scene);
    if (auto* shop = dynamic_cast<LrShop*>(scene->lrShop())) shop->setDelegate(scene);
    if (auto* summary = dynamic_cast<LrSummary*>(scene->lrSummary())) summary->setDelegate(scene);
    if (auto* pause = dynamic_cast<LrPause*>(scene->lrPause())) pause->setDelegate(scene->lrGame());
}
}  // namespace

GameEngineMenuLayer* ScGame::makeScreen(const std::string& className) {
    NSClass* cls = NSClassFromString(className);
    if (!cls || !cls->isSubclassOf(GameEngineMenuLayer::staticClass())) {
        static std::set<std::string> reported;
        if (reported.insert(className).second) NSLog("ScGame: no screen %s in this game yet", className);
        return nullptr;
    }
    auto* layer = dynamic_cast<GameEngineMenuLayer*>(cls->alloc());
    if (!layer) return nullptr;
    if (!layer->init()) {
        layer->release();
        NSLog("ScGame: the screen %s could not be built", className);
        return nullptr;
    }
    return NSAutorelease(layer);
}

bool ScGame::init() {
    if (!CCScene::init()) return false;
    addPaper();

    lrGame_ = NSCreate<LrGame>();
    if (!lrGame_) return false;
    lrGame_->setDelegate(this);
    addChild(lrGame_.get());

    // The screens in drawing order; each is added right after it is made.
    const auto add = [this](Ref<GameEngineMenuLayer>& slot, const char* name) {
        slot = makeScreen(name);
        if (slot) addChild(slot.get());
    };
    add(lrMenu_, "LrMenu");
    add(lrGameMode_, "LrGameMode");
    add(lrMoreGames_, "LrMoreGames");
    add(lrShop_, "LrShop");
    add(lrOptions_, "LrOptions");
    // Made now, added on top only while shown.
    lrSummary_ = makeScreen("LrSummary");
    lrPause_ = makeScreen("LrPause");
    summaryVisible_ = false;
    pauseVisible_ = false;
    wireScreens(this);
    return true;
}

void ScGame::addPaper() {
    GameEngineDevice* device = GameEngineDevice::Instance();
    CCSprite* paper = CCSprite::spriteWithFile(device->isIPad() ? "backPad_l4.pvr" : "back_l4.pvr");
    if (!paper) return;
    paper->setPosition(device->logicalScreenCenter());
    addChild(paper);
}

namespace {
void show(GameEngineMenuLayer* layer) {
    if (layer) layer->show();
}
void hide(GameEngineMenuLayer* layer) {
    if (layer) layer->hide();
}
}  // namespace

void ScGame::showMenu() {
    hide(lrMoreGames_.get());
    hide(lrShop_.get());
    hide(lrOptions_.get());
    show(lrMenu_.get());
    lrGame_->showMenu();
    lrGame_->showNest(true);
}

void ScGame::showGame() {
    lrGame_->showNest(false);
    hideTutorial();
    hide(lrMenu_.get());
    hide(lrGameMode_.get());
    hide(lrMoreGames_.get());
    hide(lrShop_.get());
    hide(lrOptions_.get());
    lrGame_->hideMenu();
}

void ScGame::showGameMode() {
    lrGame_->showNest(false);
    hide(lrMenu_.get());
    show(lrGameMode_.get());
}

void ScGame::showOptions() {
    hide(lrMenu_.get());
    show(lrOptions_.get());
}

void ScGame::showMoreGames() {
    lrGame_->showNest(false);
    show(lrMoreGames_.get());
}

void ScGame::showShop() {
    hide(lrGameMode_.get());
    lrGame_->showNest(false);
    show(lrShop_.get());
}

void ScGame::showTutorial() {
    lrGame_->showNest(false);
    hide(lrMenu_.get());
    hide(lrGameMode_.get());
    lrGame_->showTutorial(true);
}

void ScGame::hideTutorial() { lrGame_->showTutorial(false); }

void ScGame::showOnTop(GameEngineMenuLayer* layer, bool& visible, bool showIt) {
    if (layer && showIt && !visible) {
        addChild(layer);
        layer->show();
    } else if (layer && !showIt && visible) {
        removeChild(layer, true);
        layer->hide();
    }
    visible = showIt;
}

void ScGame::showPause(bool showIt) { showOnTop(lrPause_.get(), pauseVisible_, showIt); }

void ScGame::showSummary(bool showIt) { showOnTop(lrSummary_.get(), summaryVisible_, showIt); }

void ScGame::reset() {
    lrGame_->reset(false);
    showSummary(false);
}
