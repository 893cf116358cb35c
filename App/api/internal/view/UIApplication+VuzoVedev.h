#pragma once
// The client's additions to the application and the screen.
class UIApplication;
class UIScreen;

// Hides or shows the status bar (fading when animated).
void OFHideStatusBar(UIApplication* application, bool hidden, bool animated);
// The screen's scale; 1 where a screen has none.
float OFSafeScale(const UIScreen* screen);
