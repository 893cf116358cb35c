/*
 * Connects the fields of a "played_game" reply to this class and answers questions about the
 * signed-in player's standing in the game. The class table binds selector names to methods, and
 * dataDictionary binds reply keys to those same selectors, so a new field needs an entry in both,
 * spelled alike. The standings arrive as a nested array, which the two lookups at the end search.
 */
#include "OFPlayedGame.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFProfileService.h"

NS_IMPLEMENT_CLASS(OFPlayedGame, OFResource,
    cls.method("setUserGameStats:", &OFPlayedGame::setUserGameStats);
    cls.method("userGameStats", &OFPlayedGame::userGameStats);
    cls.method("setName:", &OFPlayedGame::setName);
    cls.method("name", &OFPlayedGame::name);
    cls.method("setIconUrl:", &OFPlayedGame::setIconUrl);
    cls.method("iconUrl", &OFPlayedGame::iconUrl);
    cls.method("setClientApplicationId:", &OFPlayedGame::setClientApplicationId);
    cls.method("clientApplicationId", &OFPlayedGame::clientApplicationId);
    cls.method("setTotalGamerscoreFromString:", &OFPlayedGame::setTotalGamerscoreFromString);
    cls.method("getTotalGamerscoreAsString", &OFPlayedGame::getTotalGamerscoreAsString);
    cls.method("setFriendsWithAppFromString:", &OFPlayedGame::setFriendsWithAppFromString);
    cls.method("getFriendsWithAppAsString", &OFPlayedGame::getFriendsWithAppAsString);
    cls.method("setITunesAppStoreUrl:", &OFPlayedGame::setITunesAppStoreUrl);
    cls.method("iTunesAppStoreUrl", &OFPlayedGame::iTunesAppStoreUrl);
    cls.method("setFavoriteFromString:", &OFPlayedGame::setFavoriteFromString);
    cls.method("getFavoriteAsString", &OFPlayedGame::getFavoriteAsString);
    cls.method("setReview:", &OFPlayedGame::setReview);
    cls.method("review", &OFPlayedGame::review);)

OFService* OFPlayedGame::service() const { return OFProfileService::sharedInstance(); }

NSDictionary* OFPlayedGame::dataDictionary() const {
    // Built on the first call and shared by every instance afterwards. The retain keeps it alive
    // beyond the autorelease pool that was current at that moment.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // The one entry that takes an array of nested resources; the others take a single text
        // value.
        m->setObject(OFResourceField::nestedResourceArraySetter(sel("setUserGameStats:"), sel("userGameStats")), "user_game_stats");
        m->setObject(OFResourceField::fieldSetter(sel("setName:"), sel("name")), "name");
        m->setObject(OFResourceField::fieldSetter(sel("setIconUrl:"), sel("iconUrl")), "icon_url");
        m->setObject(OFResourceField::fieldSetter(sel("setClientApplicationId:"), sel("clientApplicationId")), "client_application_id");
        // Numbers and flags pass through string adapters: "120" is stored as the integer 120, and
        // the getter gives "120" back.
        m->setObject(OFResourceField::fieldSetter(sel("setTotalGamerscoreFromString:"), sel("getTotalGamerscoreAsString")), "total_gamerscore");
        m->setObject(OFResourceField::fieldSetter(sel("setFriendsWithAppFromString:"), sel("getFriendsWithAppAsString")), "friends_with_app");
        m->setObject(OFResourceField::fieldSetter(sel("setITunesAppStoreUrl:"), sel("iTunesAppStoreUrl")), "i_tunes_app_store_url");
        m->setObject(OFResourceField::fieldSetter(sel("setFavoriteFromString:"), sel("getFavoriteAsString")), "favorite");
        m->setObject(OFResourceField::fieldSetter(sel("setReview:"), sel("review")), "review");
        return m;
    }();
    return map;
}

// Gives nullptr both when no standings were set and when none of them belongs to the player.
OFUserGameStat* OFPlayedGame::getLocalUsersGameStat() const {
    if (!mUserGameStats) return nullptr;
    const std::string me = VuzoVedev::lastLoggedInUserId();
    // Elements of another type are skipped, and the first standing with the player's id wins.
    for (NSObject* o : *mUserGameStats)
        if (auto* stat = dynamic_cast<OFUserGameStat*>(o); stat && stat->userId() == me) return stat;
    return nullptr;
}

// A missing standing counts as not owned, so false can also mean that the standings were never
// filled in.
bool OFPlayedGame::isOwnedByCurrentUser() const {
    OFUserGameStat* stat = getLocalUsersGameStat();
    return stat && stat->userHasGame();
}
