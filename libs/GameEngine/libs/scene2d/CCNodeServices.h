#pragma once
// The few things the node tree, the actions and the grid base need from the
// director, the GL view and the touch layer. The director installs the hooks
// when it is created; until then (and in tests) each answers what a message
// to a missing director would: the zero point, the zero size, nothing done.
// Keeping them here lets the node tree be built and tested before the
// director exists, and keeps CCNode free of any dependency on it.
#include <functional>

#include "Foundation/CGGeometry.h"

class UITouch;

struct CCNodeServices {
    // The director's convertToGL: (a point in the view's UIKit coordinates to GL).
    std::function<CGPoint(CGPoint)> convertToGL;
    // The director's convertToUI: (a GL point to the view's UIKit coordinates).
    std::function<CGPoint(CGPoint)> convertToUI;
    // The director's winSize: in points, orientation-swapped.
    std::function<CGSize()> winSize;
    // The touch's locationInView: of its own view.
    std::function<CGPoint(UITouch*)> touchLocation;
    // The director's setProjection: with its current projection (a grid that
    // goes inactive puts the projection back).
    std::function<void()> restoreProjection;
};

// The installed hooks; any may be empty.
CCNodeServices& ccNodeServices();

// Each calls its hook, or answers the zero value when none is installed.
CGPoint ccDirectorConvertToGL(CGPoint uiPoint);
CGPoint ccDirectorConvertToUI(CGPoint glPoint);
CGSize ccDirectorWinSize();
CGPoint ccTouchLocationInView(UITouch* touch);
void ccDirectorRestoreProjection();
