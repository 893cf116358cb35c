#pragma once
// The login screens now in place (VuzoVedev::setLoginScreens), so that one
// of them can be changed alone: the screens' library installs its approval
// screen beside whatever account confirmation is there.
#include "VuzoVedev.h"

VuzoVedev::LoginScreens OFCurrentLoginScreens();
// Said by an approval screen that has nothing to be shown on (no window):
// the request is then left for the game to answer, as without a screen.
void OFApprovalScreenNotShown();
