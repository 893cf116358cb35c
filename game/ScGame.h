#pragma once
// The game's one scene for its whole life: the background, the play layer and
// every screen as layers. Switching screens shows and hides layers; the pause
// and summary screens are added on top only while they show.
#include "CCScene.h"
#include "Foundation/Ref.h"
#include "LrGame.h"
#include "LrGameMode.h"
#include "LrMenu.h"
#include "LrMoreGames.h"
#include "LrOptions.h"
#include "LrPause.h"
#include "LrShop.h"
#include "LrSummary.h"

class ScGame : public CCScene {
    NS_CLASS(ScGame, CCScene)

    // The background, then the play layer and the screens in drawing order.
    bool init() override;
    void addPaper();

    void showMenu();
    void showGame();
    void showGameMode();
    void showOptions();
    void showMoreGames();
    void showShop();
    void showTutorial();
    void hideTutorial();
    // Adds the layer on top and shows it, or removes and hides it; a layer
    // already in the asked state is left alone.
    void showPause(bool show);
    void showSummary(bool show);
    void reset();

    LrGame* lrGame() const { return lrGame_.get(); }
    LrMenu* lrMenu() const { return lrMenu_.get(); }
    LrGameMode* lrGameMode() const { return lrGameMode_.get(); }
    LrMoreGames* lrMoreGames() const { return lrMoreGames_.get(); }
    LrShop* lrShop() const { return lrShop_.get(); }
    LrOptions* lrOptions() const { return lrOptions_.get(); }
    LrSummary* lrSummary() const { return lrSummary_.get(); }
    LrPause* lrPause() const { return lrPause_.get(); }
    bool summaryVisible() const { return summaryVisible_; }
    bool pauseVisible() const { return pauseVisible_; }

private:
    // The one rule for the two layers kept off the tree.
    void showOnTop(GameEngineMenuLayer* layer, bool& visible, bool show);

    Ref<LrGame> lrGame_;
    Ref<LrMenu> lrMenu_;
    Ref<LrMoreGames> lrMoreGames_;
    Ref<LrSummary> lrSummary_;
    Ref<LrPause> lrPause_;
    Ref<LrOptions> lrOptions_;
    Ref<LrShop> lrShop_;
    Ref<LrGameMode> lrGameMode_;
    bool summaryVisible_ = false;
    bool pauseVisible_ = false;
};
