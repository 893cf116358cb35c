/*
 * Puts the shop over a paper background that is shown and hidden along with it.
 */
#include "LrShop.h"

#include "LrBase.h"
#include "SceneController.h"

NS_IMPLEMENT_CLASS(LrShop, GameEngineMenuShopLayer)

bool LrShop::init() {
    if (!initFromDict("menu", "LrShop")) return false;
    // The paper comes from LrBase's static helper, as this class has another base.
    paper_ = LrBase::addPaper(this);
    return true;
}

void LrShop::show() {
    GameEngineMenuShopLayer::show();
    NSSend(paper_, &CCNode::setVisible, true);
}

void LrShop::hide() {
    GameEngineMenuShopLayer::hide();
    NSSend(paper_, &CCNode::setVisible, false);
}

void LrShop::backToMenu() {
    hide();
    SceneController::Instance()->showMenu();
}
