#pragma once
// The small mark beside a player the local player follows; hidden for
// anyone else.
#include "UIKit/UIImageView.h"

class OFUser;

class OFUserRelationshipIndicator : public UIImageView {
    NS_CLASS(OFUserRelationshipIndicator, UIImageView)

    static constexpr const char* kFollowedImage = "OFFriendshipIndicatorFollowedByLocalUser.png";

    void setUser(OFUser* user);
};
