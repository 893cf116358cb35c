/*
 * Collects the three definition lists of an offline configuration, so that the offline service can
 * pass them to the achievement and leaderboard syncs.
 */
#include "OFOffline.h"

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "OFOfflineService.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFOffline, OFResource,
    cls.method("setAchievements:", &OFOffline::setAchievements);
    cls.method("setLeaderboards:", &OFOffline::setLeaderboards);
    cls.method("setLeaderboardAggregations:", &OFOffline::setLeaderboardAggregations);)

OFService* OFOffline::service() const { return OFOfflineService::sharedInstance(); }

NSDictionary* OFOffline::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // These keys hold lists of child resources, not text, so their setters take arrays. A list
        // missing from the document leaves its member null, and the syncs then receive a null
        // pointer.
        m->setObject(OFResourceField::nestedResourceArraySetter(sel("setAchievements:")), "achievements");
        m->setObject(OFResourceField::nestedResourceArraySetter(sel("setLeaderboards:")), "leaderboards");
        m->setObject(OFResourceField::nestedResourceArraySetter(sel("setLeaderboardAggregations:")),
                     "leaderboard_aggregations");
        return m;
    }();
    return map;
}
