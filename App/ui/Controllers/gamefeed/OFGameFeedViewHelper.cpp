/*
 * Passes session events and the delayed removal of the loading view on to the game feed view, and
 * does nothing while the link is null.
 */
#include "OFGameFeedViewHelper.h"

#include "OFGameFeedView.h"
#include "OFReachability.h"

NS_IMPLEMENT_CLASS(OFGameFeedViewHelper, NSObject,
    cls.method("removeLoadingView", &OFGameFeedViewHelper::removeLoadingView);
)

void OFGameFeedViewHelper::removeLoadingView() {
    if (gameFeedView_) gameFeedView_->removeLoadingView();
}

void OFGameFeedViewHelper::sessionDidLoginUser(OFSession*, OFUser*, OFUser*) {
    if (gameFeedView_) gameFeedView_->refreshAlways();
}

void OFGameFeedViewHelper::sessionFailureWithException(OFSession*, OFServerException*) {
    // Without a connection the failure is dropped here and the display stays as it is.
    if (gameFeedView_ && OFReachability::isConnectedToInternet()) gameFeedView_->setDisplay(3);
}
