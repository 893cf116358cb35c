#pragma once
// The game's one scene for its whole life: the background, the play layer and
// every screen as layers. Switching screens shows and hides layers; the pause
// and summary screens are added on top only while they show.
#include <string>

#include "CCScene.h"
#include "Foundation/Ref.h"
#include "GameEngineMenuLayer.h"
#include "LrGame.h"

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
    GameEngineMenuLayer* lrMenu() const { return lrMenu_.get(); }
    GameEngineMenuLayer* lrGameMode() const { return lrGameMode_.get(); }
    GameEngineMenuLayer* lrMoreGames() const { return lrMoreGames_.get(); }
    GameEngineMenuLayer* lrShop() const { return lrShop_.get(); }
    GameEngineMenuLayer* lrOptions() const { return lrOptions_.get(); }
    GameEngineMenuLayer* lrSummary() const { return lrSummary_.get(); }
    GameEngineMenuLayer* lrPause() const { return lrPause_.get(); }
    bool summaryVisible() const { return summaryVisible_; }
    bool pauseVisible() const { return pauseVisible_; }

private:
    // A screen of the class of that name, made with its own init; nullptr
    // (logged once) while the game has no such screen.
    static GameEngineMenuLayer* makeScreen(const std::string& className);
    // The one rule for the two layers kept off the tree.
    void showOnTop(GameEngineMenuLayer* layer, bool& visible, bool show);

    Ref<LrGame> lrGame_;
    Ref<GameEngineMenuLayer> lrMenu_;
    Ref<GameEngineMenuLayer> lrMoreGames_;
    Ref<GameEngineMenuLayer> lrSummary_;
    Ref<GameEngineMenuLayer> lrPause_;
    Ref<GameEngineMenuLayer> lrOptions_;
    Ref<GameEngineMenuLayer> lrShop_;
    Ref<GameEngineMenuLayer> lrGameMode_;
    bool summaryVisible_ = false;
    bool pauseVisible_ = false;
};
