#pragma once
// Lays a view over an area of its window turned as the player holds the
// device (the status bar's orientation): its bounds are the area as the
// player sees it, so what it holds is laid out upright for them. Popovers
// and modal screens use it, as alerts do.
#include "Foundation/CGGeometry.h"

class UIView;

void UITurnViewAsHeld(UIView* view, CGRect area);
