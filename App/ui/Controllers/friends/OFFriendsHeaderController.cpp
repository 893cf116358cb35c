/*
 * Lays out the tab strip over a friends list, leaving the local player's to the base class.
 */
#include "OFFriendsHeaderController.h"

#include "OFTabBar.h"

NS_IMPLEMENT_CLASS(OFFriendsHeaderController, OFTabbedPageHeaderController)

OFFriendsHeaderController::~OFFriendsHeaderController() = default;

void OFFriendsHeaderController::resizeView(UIView* other) {
    if (mIsForLocalUser || !other) {
        OFTabbedPageHeaderController::resizeView(other);
        return;
    }
    OFTabBar* bar = tabBar();
    const float barHeight = bar ? bar->frame().size.height : 0;
    // The view is 6 shorter than its bar: a bar 50 high gives a view of 44.
    view()->setFrame(CGRectMake(0, 0, other->frame().size.width, barHeight - 6));
    if (bar) bar->setFrame(CGRectMake(0, 0, bar->frame().size.width, barHeight));
}
