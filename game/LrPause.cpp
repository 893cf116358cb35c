/*
 * Ends the pause by way of the play layer, which is the delegate: both buttons unpause it, and
 * back first asks for the menu.
 */
#include "LrPause.h"

#include "GameHelper.h"
#include "LrGame.h"

NS_IMPLEMENT_CLASS(LrPause, LrBase,
    cls.method("btnResumeClicked:", &LrPause::btnResumeClicked);
    cls.method("btnBackClicked:", &LrPause::btnBackClicked);
)

bool LrPause::init() { return initFromDict("menu", "LrPause"); }

void LrPause::btnResumeClicked(NSObject*) { NSSend(delegate_, &LrGame::setPause, false); }

void LrPause::btnBackClicked(NSObject*) {
    // The play layer's next frame goes back to the menu.
    GameHelper::Instance()->setShowingMenu(true);
    // Unpausing comes after the flag, so the request already stands when the run goes on.
    NSSend(delegate_, &LrGame::setPause, false);
}
