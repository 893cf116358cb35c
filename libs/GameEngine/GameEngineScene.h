#pragma once
// The engine's generic scene for menu-driven games: one scene description of
// a menu file gives its background; menu layers are created by class name on
// their first show or hide (from the file "menu") and kept; showing adds a
// layer once, hiding takes it out again. Pause and menu states are passed on
// to every layer.
#include <string>
#include <vector>

#include "CCScene.h"
#include "CCSprite.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/Ref.h"

class GameEngineMenuLayer;

class GameEngineScene : public CCScene {
    NS_CLASS(GameEngineScene, CCScene)

    static GameEngineScene* sceneFromFile(const std::string& fileName, const std::string& sceneName);
    bool initFromDict(const std::string& fileName, const std::string& sceneName);
    void parseFile(const std::string& fileName);
    void parseDict(NSDictionary* root);
    void parseSceneDict();

    // The layer of that class name, created on first use; nullptr (logged)
    // when no menu layer class has the name.
    void showLayerWithName(const std::string& name);
    void hideLayerWithName(const std::string& name);
    // Hides each of `hide`, then shows `show`.
    void showLayerWithName(const std::string& show, const std::vector<std::string>& hide);
    void pauseGame(const std::string& name);
    void resumeGame();
    void showMenu(const std::string& name);
    void hideMenu();

    // The layer made for the name so far, or nullptr.
    GameEngineMenuLayer* layerNamed(const std::string& name) const;

    CCSprite* backgroundImage() const { return backgroundImage_.get(); }
    void setBackgroundImage(CCSprite* s) { backgroundImage_ = s; }
    const std::string& sceneName() const { return sceneName_; }
    void setSceneName(const std::string& n) { sceneName_ = n; }
    NSDictionary* dictScene() const { return dictScene_.get(); }
    bool isMenuActive() const { return isMenuActive_; }
    void setIsMenuActive(bool v) { isMenuActive_ = v; }
    bool isPause() const { return isPause_; }
    void setIsPause(bool v) { isPause_ = v; }
    bool isTutorialActive() const { return isTutorialActive_; }
    void setIsTutorialActive(bool v) { isTutorialActive_ = v; }
    bool isRestartRequested() const { return isRestartRequested_; }
    void setIsRestartRequested(bool v) { isRestartRequested_ = v; }

private:
    GameEngineMenuLayer* layerFor(const std::string& name, const char* who);

    std::string sceneName_;
    Ref<NSDictionary> dictScene_;
    Ref<NSDictionary> dictFile_;
    Ref<CCSprite> backgroundImage_;
    // Layers in the order they were made (the order pause and menu states reach them).
    std::vector<std::pair<std::string, Ref<GameEngineMenuLayer>>> layers_;
    bool isMenuActive_ = false, isPause_ = false, isTutorialActive_ = false, isRestartRequested_ = false;
};
