#pragma once
// The account confirmation the screens' library puts in place when it starts
// ("DoBootstrap" over the game or on the open dashboard). A test's
// `LoginScreens::confirmAccount` (VuzoVedev::setLoginScreens) comes first;
// without either the client logs the stored player in and closes.
#include <functional>

class OFInvocation;

using OFConfirmAccountScreen = std::function<void(OFInvocation* onCompletion, bool useModalInDashboard)>;
void OFSetConfirmAccountScreen(OFConfirmAccountScreen screen);
