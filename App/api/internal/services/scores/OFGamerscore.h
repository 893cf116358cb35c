/*
 * Holds a user id and that user's gamerscore as two integers, both 0 until set. Each value has an
 * integer accessor pair for code and a string pair for the field map, and both pairs work on the
 * same member, so "250" set as text reads back as 250 from the integer getter.
 */
#pragma once
// A player's gamerscore ("gamerscore").
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

class OFGamerscore : public OFResource {
    NS_CLASS(OFGamerscore, OFResource)

    static std::string getResourceName() { return "gamerscore"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_gamerscore_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    int userId() const { return mUserId; }
    void setUserId(int v) { mUserId = v; }
    void setUserIdFromString(const std::string& v) { mUserId = intFromString(v); }
    std::string getUserIdAsString() const { return std::to_string(mUserId); }
    int gamerscore() const { return mGamerscore; }
    void setGamerscore(int v) { mGamerscore = v; }
    void setGamerscoreFromString(const std::string& v) { mGamerscore = intFromString(v); }
    std::string getGamerscoreAsString() const { return std::to_string(mGamerscore); }

private:
    int mUserId = 0;
    int mGamerscore = 0;
};
