/*
 * Connects the fields of a per-type record to the setters that store them. The class registration
 * ties each selector name to a method, and the data dictionary refers to those names, so a renamed
 * selector must change in both places.
 */
#include "OFChallengeDefinitionStats.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFChallengeDefinitionService.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFChallengeDefinitionStats, OFResource,
    cls.method("setChallengeDefinition:", &OFChallengeDefinitionStats::setChallengeDefinition);
    cls.method("setLocalUsersWins:", &OFChallengeDefinitionStats::setLocalUsersWins);
    cls.method("setLocalUsersLosses:", &OFChallengeDefinitionStats::setLocalUsersLosses);
    cls.method("setLocalUsersTies:", &OFChallengeDefinitionStats::setLocalUsersTies);
    cls.method("setComparedUsersWins:", &OFChallengeDefinitionStats::setComparedUsersWins);
    cls.method("setComparedUsersLosses:", &OFChallengeDefinitionStats::setComparedUsersLosses);)

OFService* OFChallengeDefinitionStats::service() const { return OFChallengeDefinitionService::sharedInstance(); }

NSDictionary* OFChallengeDefinitionStats::dataDictionary() const {
    // Built on the first call and shared by all instances. The retain keeps the dictionary alive
    // for as long as the static pointer refers to it.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::nestedResourceSetter(sel("setChallengeDefinition:"), nullptr,
                                                           OFChallengeDefinition::staticClass()),
                     "challenge_definition");
        // The first entry spells out std::pair to give the list its element type; the bare braces
        // after it could not be deduced alone.
        for (auto [key, setter] : {std::pair{"local_users_wins", "setLocalUsersWins:"},
                                   {"local_users_losses", "setLocalUsersLosses:"},
                                   {"local_users_ties", "setLocalUsersTies:"},
                                   {"compared_users_wins", "setComparedUsersWins:"},
                                   {"compared_users_losses", "setComparedUsersLosses:"}})
            m->setObject(OFResourceField::fieldSetter(sel(setter)), key);
        return m;
    }();
    return map;
}

// Empty text clears the count but leaves mComparison as it was. So "" gives 0 without marking a
// comparison, while "0" also gives 0 but marks one: a compared player with no wins differs from no
// compared player.
void OFChallengeDefinitionStats::setCompared(int& field, const std::string& v) {
    if (v.empty()) {
        field = 0;
        return;
    }
    field = intFromString(v);
    mComparison = true;
}
