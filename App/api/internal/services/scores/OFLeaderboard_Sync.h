#pragma once
// A leaderboard definition as the bootstrap reply and the bundle's offline
// configuration carry it ("leaderboard"), with the signed-in player's server
// score on it. The offline store keeps these in its leaderboards table.
#include <cstdint>
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSDate.h"
#include "OFResource.h"

class NSDate;
class OFSqlQuery;

class OFLeaderboard_Sync : public OFResource {
    NS_CLASS(OFLeaderboard_Sync, OFResource)

    static std::string getResourceName() { return "leaderboard"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_leaderboard_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // From a row of the leaderboards table (score, date and texts stay empty).
    bool initWithLocalSQL(OFSqlQuery* row);

    // "yyyy-MM-dd HH:mm:ss" followed by a zone (" GMT", " UTC" or " +hhmm");
    // 19 characters alone are read as GMT; nullptr for empty or other text.
    static NSDate* dateFromZonedText(const std::string& text);

    std::string name;
    bool active = false, allowPostingLowerScores = false, descendingSortOrder = false, isAggregate = false,
         visible = false;
    std::string startVersion, endVersion;
    int64_t score = 0;
    Ref<NSDate> reachedAt;
    std::string displayText, customData;

    void setName(const std::string& v) { name = v; }
    void setActive(const std::string& v) { active = boolFromString(v); }
    void setAllowPostingLowerScores(const std::string& v) { allowPostingLowerScores = boolFromString(v); }
    void setDescendingSortOrder(const std::string& v) { descendingSortOrder = boolFromString(v); }
    void setIsAggregate(const std::string& v) { isAggregate = boolFromString(v); }
    void setVisible(const std::string& v) { visible = boolFromString(v); }
    void setStartVersion(const std::string& v) { startVersion = v; }
    void setEndVersion(const std::string& v) { endVersion = v; }
    void setScore(const std::string& v) { score = longLongFromString(v); }
    void setReachedAt(const std::string& v);
    void setDisplayText(const std::string& v) { displayText = v; }
    void setCustomData(const std::string& v) { customData = v; }
};
