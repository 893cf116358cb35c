#pragma once
// The dashboard's place on the screen as the bases read it: the screen's
// bounds, width and height swapped when the dashboard is in landscape, and
// on a large screen the fixed inset panel.
#include "Foundation/CGGeometry.h"

class OFDashboardGeometry {
public:
    static bool isInLandscapeMode();
    static CGRect dashboardBounds();
};
