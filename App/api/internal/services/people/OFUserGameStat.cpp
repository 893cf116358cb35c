/*
 * Connects the text fields of a game standing to the accessors that read and write them. The class
 * registration makes each setter and getter callable by selector, and dataDictionary pairs those
 * same selectors under the field names of the resource. A selector therefore has to be spelled
 * alike in both places, or the map would name a method that was not registered.
 */
#include "OFUserGameStat.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFUserGameStat, OFResource,
    cls.method("setUserHasGameFromString:", &OFUserGameStat::setUserHasGameFromString);
    cls.method("getUserHasGameAsString", &OFUserGameStat::getUserHasGameAsString);
    cls.method("setUserId:", &OFUserGameStat::setUserId);
    cls.method("userId", &OFUserGameStat::userId);
    cls.method("setUserGamerScoreFromString:", &OFUserGameStat::setUserGamerScoreFromString);
    cls.method("getUserGamerScoreAsString", &OFUserGameStat::getUserGamerScoreAsString);
    cls.method("setUserFavoritedGameFromString:", &OFUserGameStat::setUserFavoritedGameFromString);
    cls.method("getUserFavoritedGameAsString", &OFUserGameStat::getUserFavoritedGameAsString);)

NSDictionary* OFUserGameStat::dataDictionary() const {
    // Built on the first call and shared by every instance after that. The retain keeps the
    // autoreleased dictionary alive once the pool drains, as the static pointer outlives it.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setUserHasGameFromString:"), sel("getUserHasGameAsString")), "user_has_game");
        m->setObject(OFResourceField::fieldSetter(sel("setUserId:"), sel("userId")), "user_id");
        m->setObject(OFResourceField::fieldSetter(sel("setUserGamerScoreFromString:"), sel("getUserGamerScoreAsString")), "user_gamerscore");
        m->setObject(OFResourceField::fieldSetter(sel("setUserFavoritedGameFromString:"), sel("getUserFavoritedGameAsString")), "user_favorited_game");
        return m;
    }();
    return map;
}
