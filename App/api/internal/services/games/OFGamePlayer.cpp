/*
 * Describes a game player to the resource layer: accessors registered by selector, and a map from
 * reply keys to those selectors. The score and the favourite flag pass through text accessors,
 * while the user is a nested resource with its own fields.
 */
#include "OFGamePlayer.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFProfileService.h"

NS_IMPLEMENT_CLASS(OFGamePlayer, OFResource,
    cls.method("setUser:", &OFGamePlayer::setUser);
    cls.method("user", &OFGamePlayer::user);
    cls.method("setApplicationId:", &OFGamePlayer::setApplicationId);
    cls.method("applicationId", &OFGamePlayer::applicationId);
    cls.method("setApplicationGamerscoreFromString:", &OFGamePlayer::setApplicationGamerscoreFromString);
    cls.method("getApplicationGamerscoreAsString", &OFGamePlayer::getApplicationGamerscoreAsString);
    cls.method("setIsFavoriteFromString:", &OFGamePlayer::setIsFavoriteFromString);
    cls.method("getIsFavoriteAsString", &OFGamePlayer::getIsFavoriteAsString);)

OFService* OFGamePlayer::service() const { return OFProfileService::sharedInstance(); }

NSDictionary* OFGamePlayer::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        // Retained because the static pointer outlives the call that builds the map; later calls
        // return the same dictionary.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // The class argument tells the field which resource type stands under "user"; setUser:
        // then takes an object, not text.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setUser:"), sel("user"), OFUser::staticClass()), "user");
        m->setObject(OFResourceField::fieldSetter(sel("setApplicationId:"), sel("applicationId")), "app_id");
        m->setObject(OFResourceField::fieldSetter(sel("setApplicationGamerscoreFromString:"), sel("getApplicationGamerscoreAsString")), "app_gamerscore");
        // The flag is written back as "1" or "0".
        m->setObject(OFResourceField::fieldSetter(sel("setIsFavoriteFromString:"), sel("getIsFavoriteAsString")), "favorite");
        return m;
    }();
    return map;
}
