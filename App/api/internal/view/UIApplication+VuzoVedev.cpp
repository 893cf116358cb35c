#include "UIApplication+VuzoVedev.h"

#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"

void OFHideStatusBar(UIApplication* application, bool hidden, bool) {
    // The status bar here has no animation of its own; hiding is immediate.
    if (application) application->setStatusBarHidden(hidden);
}

float OFSafeScale(const UIScreen* screen) { return screen ? screen->scale() : 1.0f; }
