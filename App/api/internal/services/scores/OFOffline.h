#pragma once
// The offline part of the bootstrap reply and of the bundle's offline
// configuration ("offline"): achievement and leaderboard definitions and
// the aggregations between leaderboards.
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSMutableArray.h"
#include "OFResource.h"

class NSMutableArray;

class OFOffline : public OFResource {
    NS_CLASS(OFOffline, OFResource)

    static std::string getResourceName() { return "offline"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    Ref<NSMutableArray> achievements, leaderboards, leaderboardAggregations;
    void setAchievements(NSMutableArray* a) { achievements = a; }
    void setLeaderboards(NSMutableArray* a) { leaderboards = a; }
    void setLeaderboardAggregations(NSMutableArray* a) { leaderboardAggregations = a; }
};
