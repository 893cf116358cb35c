/*
 * Shows the mark for a followed player; otherwise, or for null, clears and hides it, so a reused
 * row keeps no old mark.
 */
#include "OFUserRelationshipIndicator.h"

#include "OFImageLoader.h"
#include "OFUser.h"

NS_IMPLEMENT_CLASS(OFUserRelationshipIndicator, UIImageView)

void OFUserRelationshipIndicator::setUser(OFUser* user) {
    if (user && user->followedByLocalUser()) {
        setImage(OFImageLoader::loadImage(kFollowedImage));
        setHidden(false);
    } else {
        setImage(nullptr);
        setHidden(true);
    }
    setNeedsDisplay();
}
