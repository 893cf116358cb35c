/*
 * Ties a player's gamerscore to the resource layer: the class registers string setters and getters
 * under selector names, and the field map pairs those names with the keys "user_id" and
 * "gamerscore". The selector strings must stay the same in both places.
 */
#include "OFGamerscore.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFProfileService.h"

NS_IMPLEMENT_CLASS(OFGamerscore, OFResource,
    cls.method("setUserIdFromString:", &OFGamerscore::setUserIdFromString);
    cls.method("getUserIdAsString", &OFGamerscore::getUserIdAsString);
    cls.method("setGamerscoreFromString:", &OFGamerscore::setGamerscoreFromString);
    cls.method("getGamerscoreAsString", &OFGamerscore::getGamerscoreAsString);)

OFService* OFGamerscore::service() const { return OFProfileService::sharedInstance(); }

NSDictionary* OFGamerscore::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        // Retained because the map is built once, on first use, and then shared by later calls.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setUserIdFromString:"), sel("getUserIdAsString")), "user_id");
        m->setObject(OFResourceField::fieldSetter(sel("setGamerscoreFromString:"), sel("getGamerscoreAsString")), "gamerscore");
        return m;
    }();
    return map;
}
