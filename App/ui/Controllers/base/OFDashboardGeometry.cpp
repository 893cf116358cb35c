/*
 * Works out the dashboard's rectangle from the kind of screen and the dashboard's orientation.
 */
#include "OFDashboardGeometry.h"

#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "VuzoVedev.h"

bool OFDashboardGeometry::isInLandscapeMode() {
    if (VuzoVedev::isLargeScreen()) return true;
    int orientation = VuzoVedev::getDashboardOrientation();
    return orientation == UIInterfaceOrientationLandscapeRight || orientation == UIInterfaceOrientationLandscapeLeft;
}

CGRect OFDashboardGeometry::dashboardBounds() {
    // Has to return before the swap, since a large screen always counts as landscape.
    if (VuzoVedev::isLargeScreen()) return CGRectMake(3, 3, 640, 480);
    CGRect bounds = UIScreen::mainScreen()->bounds();
    // A 320 by 480 screen becomes 480 by 320.
    if (isInLandscapeMode()) std::swap(bounds.size.width, bounds.size.height);
    return bounds;
}
