/*
 * Links the reply keys of a score comparison to the accessors of the object that holds it. One key
 * leads to a nested profile page, the other six to scores, in local and compared pairs for
 * achievements, challenges and leaderboards. Scores travel as text in both directions, and the
 * conversion to and from int is done in the accessors, not in the map.
 */
#include "OFGameProfilePageComparisonInfo.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"

// The plain int setters are not registered, so selector calls reach the scores through the text
// accessors. A new score needs its pair of selectors here as well as an entry in dataDictionary(),
// spelled alike in both.
NS_IMPLEMENT_CLASS(OFGameProfilePageComparisonInfo, OFResource,
    cls.method("setGameProfilePageInfo:", &OFGameProfilePageComparisonInfo::setGameProfilePageInfo);
    cls.method("gameProfilePageInfo", &OFGameProfilePageComparisonInfo::gameProfilePageInfo);
    cls.method("setLocalUsersAchievementsScoreFromString:", &OFGameProfilePageComparisonInfo::setLocalUsersAchievementsScoreFromString);
    cls.method("getLocalUsersAchievementsScoreAsString", &OFGameProfilePageComparisonInfo::getLocalUsersAchievementsScoreAsString);
    cls.method("setComparedUsersAchievementsScoreFromString:", &OFGameProfilePageComparisonInfo::setComparedUsersAchievementsScoreFromString);
    cls.method("getComparedUsersAchievementsScoreAsString", &OFGameProfilePageComparisonInfo::getComparedUsersAchievementsScoreAsString);
    cls.method("setLocalUsersChallengesScoreFromString:", &OFGameProfilePageComparisonInfo::setLocalUsersChallengesScoreFromString);
    cls.method("getLocalUsersChallengesScoreAsString", &OFGameProfilePageComparisonInfo::getLocalUsersChallengesScoreAsString);
    cls.method("setComparedUsersChallengesScoreFromString:", &OFGameProfilePageComparisonInfo::setComparedUsersChallengesScoreFromString);
    cls.method("getComparedUsersChallengesScoreAsString", &OFGameProfilePageComparisonInfo::getComparedUsersChallengesScoreAsString);
    cls.method("setLocalUsersLeaderboardsScoreFromString:", &OFGameProfilePageComparisonInfo::setLocalUsersLeaderboardsScoreFromString);
    cls.method("getLocalUsersLeaderboardsScoreAsString", &OFGameProfilePageComparisonInfo::getLocalUsersLeaderboardsScoreAsString);
    cls.method("setComparedUsersLeaderboardsScoreFromString:", &OFGameProfilePageComparisonInfo::setComparedUsersLeaderboardsScoreFromString);
    cls.method("getComparedUsersLeaderboardsScoreAsString", &OFGameProfilePageComparisonInfo::getComparedUsersLeaderboardsScoreAsString);)

NSDictionary* OFGameProfilePageComparisonInfo::dataDictionary() const {
    // The lambda runs once, on the first call, and its result serves all instances. The dictionary
    // describes the type and holds no values of an object, so sharing it is possible; a change to
    // it would show in every instance.
    static NSMutableDictionary* map = [] {
        // The retain gives the static pointer a reference of its own, without which the dictionary
        // could be released while later calls still return it.
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // A nested entry names the class of the inner object, whose own map then covers the fields
        // below this key.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setGameProfilePageInfo:"), sel("gameProfilePageInfo"), OFGameProfilePageInfo::staticClass()), "game_profile_page_info");
        m->setObject(OFResourceField::fieldSetter(sel("setLocalUsersAchievementsScoreFromString:"), sel("getLocalUsersAchievementsScoreAsString")), "local_user_achievements_score");
        m->setObject(OFResourceField::fieldSetter(sel("setComparedUsersAchievementsScoreFromString:"), sel("getComparedUsersAchievementsScoreAsString")), "compared_users_achievements_score");
        m->setObject(OFResourceField::fieldSetter(sel("setLocalUsersChallengesScoreFromString:"), sel("getLocalUsersChallengesScoreAsString")), "local_users_challenges_score");
        // Traced for the text "120": setComparedUsersChallengesScoreFromString: stores the int
        // 120, and the getter gives "120" back.
        m->setObject(OFResourceField::fieldSetter(sel("setComparedUsersChallengesScoreFromString:"), sel("getComparedUsersChallengesScoreAsString")), "compared_users_challenges_score");
        m->setObject(OFResourceField::fieldSetter(sel("setLocalUsersLeaderboardsScoreFromString:"), sel("getLocalUsersLeaderboardsScoreAsString")), "local_users_leaderboards_score");
        m->setObject(OFResourceField::fieldSetter(sel("setComparedUsersLeaderboardsScoreFromString:"), sel("getComparedUsersLeaderboardsScoreAsString")), "compared_users_leaderboards_score");
        return m;
    }();
    return map;
}
