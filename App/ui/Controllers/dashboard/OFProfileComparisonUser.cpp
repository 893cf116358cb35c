/*
 * Holds one player and pushes that player's picture and points into two views supplied from
 * outside; either view may be absent, and a null player gets an empty points text.
 */
#include "OFProfileComparisonUser.h"

#include <string>

#include "OFImageView.h"
#include "OFUser.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFProfileComparisonUser, UIView,
    cls.field("score", &OFProfileComparisonUser::mScore);
    cls.field("avatar", &OFProfileComparisonUser::mAvatar);
)

OFProfileComparisonUser::~OFProfileComparisonUser() = default;

void OFProfileComparisonUser::setAvatar(OFImageView* view) { mAvatar = view; }

void OFProfileComparisonUser::awakeFromNib() {
    UIView::awakeFromNib();
    // The matrix sends (x, y) to (-y, x), a quarter turn clockwise on screen.
    if (mAvatar && VuzoVedev::isInLandscapeMode()) mAvatar->setTransform(CGAffineTransformMake(0, 1, -1, 0, 0, 0));
}

void OFProfileComparisonUser::setUser(OFUser* user) {
    mUser = user;
    if (mAvatar) {
        mAvatar->useProfilePictureFromUser(user);
        mAvatar->setUseFacebookOverlay(false);
    }
    if (mScore) mScore->setText(user ? std::to_string(user->gamerScore()) : std::string());
}
