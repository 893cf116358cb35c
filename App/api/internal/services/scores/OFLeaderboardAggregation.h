/*
 * Carries one link between two leaderboards as a pair of text ids, which the setters fill while a
 * resource is parsed and which the leaderboard sync receives in a list.
 */
#pragma once
// That scores posted to one leaderboard add to an aggregate one
// ("leaderboard_aggregation").
#include <string>

#include "OFResource.h"

class OFLeaderboardAggregation : public OFResource {
    NS_CLASS(OFLeaderboardAggregation, OFResource)

    static std::string getResourceName() { return "leaderboard_aggregation"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override {
        return "vuzovedev_leaderboard_aggregations_discovered";
    }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // Both start empty, so a record without one of the elements leaves that id empty.
    std::string aggregateLeaderboardId, leaderboardPushingChangesId;
    void setAggregateLeaderboardId(const std::string& v) { aggregateLeaderboardId = v; }
    void setLeaderboardPushingChangesId(const std::string& v) { leaderboardPushingChangesId = v; }
};
