#pragma once
// The tabs over the friends list ("FriendsHeader"). Over another player's
// list it is only the bar's strip, pulled up to the top.
#include "OFTabbedPageHeaderController.h"

class OFFriendsHeaderController : public OFTabbedPageHeaderController {
    NS_CLASS(OFFriendsHeaderController, OFTabbedPageHeaderController)

    ~OFFriendsHeaderController() override;

    bool isForLocalUser() const { return mIsForLocalUser; }
    void setIsDisplayingForLocalUser(bool local) { mIsForLocalUser = local; }
    void resizeView(UIView* view) override;

private:
    bool mIsForLocalUser = false;
};
