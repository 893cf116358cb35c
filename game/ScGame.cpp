#include "ScGame.h"

#include "LrBase.h"

NS_IMPLEMENT_CLASS(ScGame, CCScene)

bool ScGame::init() {
    if (!CCScene::init()) return false;
    addPaper();

    lrGame_ = NSCreate<LrGame>();
    if (!lrGame_) return false;
    lrGame_->setDelegate(this);
    addChild(lrGame_.get());

    // The screens in drawing order, each added right after it is made; a
    // screen whose file is missing from the bundle is left out.
    const auto add = [this](auto& slot, auto* screen) {
        slot = screen;
        if (screen) addChild(screen);
    };
    add(lrMenu_, NSCreate<LrMenu>());
    add(lrGameMode_, NSCreate<LrGameMode>());
    add(lrMoreGames_, NSCreate<LrMoreGames>());
    add(lrShop_, NSCreate<LrShop>());
    add(lrOptions_, NSCreate<LrOptions>());
    // Made now, added on top only while shown.
    lrSummary_ = NSCreate<LrSummary>();
    lrPause_ = NSCreate<LrPause>();
    summaryVisible_ = false;
    pauseVisible_ = false;

    // The screens talk back to the scene; the pause screen to the play layer.
    if (lrMenu_) lrMenu_->setSceneDel(this);
    if (lrGameMode_) lrGameMode_->setSceneDel(this);
    if (lrMoreGames_) lrMoreGames_->setDelegate(this);
    if (lrShop_) lrShop_->setDelegate(this);
    if (lrSummary_) lrSummary_->setDelegate(this);
    if (lrPause_) lrPause_->setDelegate(lrGame_.get());
    return true;
}

void ScGame::addPaper() { LrBase::addPaper(this, 0); }

namespace {
// Screens missing from a broken bundle are null: nothing to show or hide.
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
