#pragma once
// Builds the game's one scene on first use, runs it with a one-second white
// fade, and forwards the screens' requests for another screen to it.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "ScGame.h"

class SceneController : public NSObject {
    NS_CLASS(SceneController, NSObject)

    static SceneController* Instance();

    // Builds the scene once (showing the main menu), then starts the director
    // with it, or replaces the running scene by it, through the fade. Once the
    // scene is shown or fading in, a further call changes nothing.
    void showGameScene();
    // The scene's play screen; the menu music fades out once a run was
    // played, unless music plays on in the game.
    void showGame();
    void showMenu();
    void showGameMode();
    void showOptions();
    void showMoreGames();
    void showShop();

    ScGame* scGame() const { return scGame_.get(); }
    void setScGame(ScGame* scene) { scGame_ = scene; }

private:
    Ref<ScGame> scGame_;
};
