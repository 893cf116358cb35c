/*
 * Puts the more-games screen over a paper background that is shown and hidden along with it.
 */
#include "LrMoreGames.h"

#include "LrBase.h"
#include "SceneController.h"

NS_IMPLEMENT_CLASS(LrMoreGames, GameEngineMenuMoreGamesLayer)

bool LrMoreGames::init() {
    if (!initFromDict("menu", "LrMoreGames")) return false;
    // This class does not derive from LrBase, so it borrows the static helper for the paper.
    paper_ = LrBase::addPaper(this);
    return true;
}

void LrMoreGames::show() {
    GameEngineMenuMoreGamesLayer::show();
    NSSend(paper_, &CCNode::setVisible, true);
}

void LrMoreGames::hide() {
    GameEngineMenuMoreGamesLayer::hide();
    NSSend(paper_, &CCNode::setVisible, false);
}

void LrMoreGames::backToMenu() {
    hide();
    SceneController::Instance()->showMenu();
}
