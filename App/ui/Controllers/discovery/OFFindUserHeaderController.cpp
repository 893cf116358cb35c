/*
 * Exposes the layout's search bar and sizes the header to it.
 */
#include "OFFindUserHeaderController.h"

NS_IMPLEMENT_CLASS(OFFindUserHeaderController, UIViewController,
    cls.field("searchBar", &OFFindUserHeaderController::mSearchBar);
)

OFFindUserHeaderController::~OFFindUserHeaderController() {
    if (mSearchBar) mSearchBar->setDelegate(nullptr);
}

void OFFindUserHeaderController::resizeView(UIView* table) {
    if (!table) return;
    const CGRect bar = mSearchBar ? mSearchBar->frame() : CGRectZero;
    // A bar at y 0 that is 44 high gives a height of 44; without a bar the height is 0.
    view()->setFrame(CGRectMake(0, 0, table->frame().size.width, bar.origin.y + bar.size.height));
}
