/*
 * Holds one achievement as public members, with setters that take text and convert it where the
 * member has another type. Their uniform string signature lets the selector map in dataDictionary
 * treat them alike. Whether the achievement is unlocked isn't stored but derived from
 * percentComplete.
 */
#pragma once
// An achievement definition with the player's progress on it ("achievement").
// The resource id is the achievement id.
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSDate.h"
#include "OFResource.h"

class NSDate;
class OFSqlQuery;

class OFAchievement : public OFResource {
    NS_CLASS(OFAchievement, OFResource)

    static std::string getResourceName() { return "achievement"; }
    // OFXmlResourceWriter uses this name for the element of an achievement in a list.
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_achievement_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // From a row of the definitions table; the progress is the last
    // signed-in player's stored percentage.
    bool initWithLocalSQL(OFSqlQuery* row);

    std::string title, description;
    unsigned gamerscore = 0;
    std::string iconUrl;
    bool isSecret = false;
    double percentComplete = 0;
    // Stays null when the local row has no unlock date; isUnlocked doesn't look at it.
    Ref<NSDate> unlockDate;
    bool isUnlockedByComparedToUser = false;
    std::string comparedToUserId, endVersion, startVersion;
    unsigned position = 0;

    // The setter does no clamping of its own, so the test is >= rather than ==: 99.9 is still
    // locked, 100 and 120 are unlocked.
    bool isUnlocked() const { return percentComplete >= 100.0; }

    void setTitle(const std::string& v) { title = v; }
    void setDescription(const std::string& v) { description = v; }
    void setGamerscore(const std::string& v) { gamerscore = static_cast<unsigned>(intFromString(v)); }
    void setIconUrl(const std::string& v) { iconUrl = v; }
    void setIsSecret(const std::string& v) { isSecret = boolFromString(v); }
    void setPercentComplete(const std::string& v) { percentComplete = doubleFromString(v); }
    void setUnlockDate(const std::string& v);
    void setIsUnlockedByComparedToUser(const std::string& v) { isUnlockedByComparedToUser = boolFromString(v); }
    void setComparedToUserId(const std::string& v) { comparedToUserId = v; }
    void setEndVersion(const std::string& v) { endVersion = v; }
    void setStartVersion(const std::string& v) { startVersion = v; }
    void setPosition(const std::string& v) { position = static_cast<unsigned>(intFromString(v)); }
};
