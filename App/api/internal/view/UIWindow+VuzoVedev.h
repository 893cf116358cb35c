#pragma once
// The client's addition to windows: the keyboard's size as the dashboard sees it.
#include "Foundation/CGGeometry.h"

class NSDictionary;

// From a keyboard notification's user info: the end frame's size (screen
// points), turned to width x height of the keyboard when the dashboard is in
// landscape (orientation 3 or 4); the bounds' size, unturned, when the end
// frame is missing. Zero when neither is there.
CGSize OFGetKeyboardSize(const NSDictionary* userInfo);
