/*
 * Turns an aggregation record into two leaderboard ids. The class registration exposes both
 * setters under selector names, and dataDictionary() ties each resource key to one of those names,
 * so another field needs an entry in both.
 */
#include "OFLeaderboardAggregation.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFLeaderboardService.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFLeaderboardAggregation, OFResource,
    cls.method("setAggregateLeaderboardId:", &OFLeaderboardAggregation::setAggregateLeaderboardId);
    cls.method("setLeaderboardPushingChangesId:", &OFLeaderboardAggregation::setLeaderboardPushingChangesId);)

OFService* OFLeaderboardAggregation::service() const { return OFLeaderboardService::sharedInstance(); }

NSDictionary* OFLeaderboardAggregation::dataDictionary() const {
    // Built on the first call and shared by all instances; the retain() keeps it for later calls.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setAggregateLeaderboardId:")), "aggregate_leaderboard_id");
        m->setObject(OFResourceField::fieldSetter(sel("setLeaderboardPushingChangesId:")),
                     "leaderboard_pushing_changes_id");
        return m;
    }();
    return map;
}
