/*
 * Connects the reply keys of a player's review to its accessors: the user as a nested resource,
 * the favourite mark as text turned into a bool, and the review as it stands.
 */
#include "OFPlayerReview.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFClientApplicationService.h"

NS_IMPLEMENT_CLASS(OFPlayerReview, OFResource,
    cls.method("setUser:", &OFPlayerReview::setUser);
    cls.method("user", &OFPlayerReview::user);
    cls.method("setFavoriteFromString:", &OFPlayerReview::setFavoriteFromString);
    cls.method("getFavoriteAsString", &OFPlayerReview::getFavoriteAsString);
    cls.method("setReview:", &OFPlayerReview::setReview);
    cls.method("review", &OFPlayerReview::review);)

OFService* OFPlayerReview::service() const { return OFClientApplicationService::sharedInstance(); }

NSDictionary* OFPlayerReview::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        // Shared by all reviews after the first call, and retained so that it stays valid for the
        // static pointer.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // Naming OFUser's class here lets the inner "user" element be built as a user object.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setUser:"), sel("user"), OFUser::staticClass()), "user");
        m->setObject(OFResourceField::fieldSetter(sel("setFavoriteFromString:"), sel("getFavoriteAsString")), "favorite");
        m->setObject(OFResourceField::fieldSetter(sel("setReview:"), sel("review")), "review");
        return m;
    }();
    return map;
}
