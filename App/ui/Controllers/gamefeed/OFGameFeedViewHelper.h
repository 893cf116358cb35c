#pragma once
// What the client session and delayed calls hold instead of the feed strip:
// a non-owning link to it, cut when the strip goes. A login that ends
// refreshes the feed; a session failure while connected shows the
// server-error item.
#include "Foundation/NSObject.h"
#include "OFSessionObserver.h"

class OFGameFeedView;

class OFGameFeedViewHelper : public NSObject, public OFSessionObserver {
    NS_CLASS(OFGameFeedViewHelper, NSObject)

    OFGameFeedView* gameFeedView() const { return gameFeedView_; }
    void setGameFeedView(OFGameFeedView* view) { gameFeedView_ = view; }

    void removeLoadingView();

    void sessionDidLoginUser(OFSession*, OFUser* user, OFUser* previousUser) override;
    void sessionFailureWithException(OFSession*, OFServerException* exception) override;

private:
    OFGameFeedView* gameFeedView_ = nullptr;
};
