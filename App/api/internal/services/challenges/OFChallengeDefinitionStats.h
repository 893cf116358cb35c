/*
 * Stores the counts of one record as integers parsed from text, next to the definition they belong
 * to. Local counts are parsed directly, while compared counts go through setCompared, which also
 * notes that a value was supplied. Code that shows compared counts should ask comparison() first,
 * because a 0 there can also mean that nothing was sent.
 */
#pragma once
// The local player's record for one challenge type, optionally beside a
// compared player's ("challenge_definition_stats"). Read only.
#include <string>

#include "Foundation/Ref.h"
#include "OFChallengeDefinition.h"
#include "OFResource.h"

class OFChallengeDefinitionStats : public OFResource {
    NS_CLASS(OFChallengeDefinitionStats, OFResource)

    static std::string getResourceName() { return "challenge_definition_stats"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override {
        return "vuzovedev_challenge_definition_stats_discovered";
    }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    OFChallengeDefinition* challengeDefinition() const { return mDefinition; }
    void setChallengeDefinition(OFChallengeDefinition* v) {
        // Setting the definition already held leaves the Ref untouched.
        if (v != mDefinition.get()) mDefinition = v;
    }
    int localUsersWins() const { return mLocalWins; }
    int localUsersLosses() const { return mLocalLosses; }
    int localUsersTies() const { return mLocalTies; }
    int comparedUsersWins() const { return mComparedWins; }
    int comparedUsersLosses() const { return mComparedLosses; }
    // YES once a compared field carried text.
    bool comparison() const { return mComparison; }

    // Local setters pass even empty text to intFromString; the compared setters below handle it
    // themselves.
    void setLocalUsersWins(const std::string& v) { mLocalWins = intFromString(v); }
    void setLocalUsersLosses(const std::string& v) { mLocalLosses = intFromString(v); }
    void setLocalUsersTies(const std::string& v) { mLocalTies = intFromString(v); }
    void setComparedUsersWins(const std::string& v) { setCompared(mComparedWins, v); }
    void setComparedUsersLosses(const std::string& v) { setCompared(mComparedLosses, v); }

private:
    void setCompared(int& field, const std::string& v);

    Ref<OFChallengeDefinition> mDefinition;
    // A count whose field is absent from the reply reads as 0. Ties are kept for the local player
    // alone.
    int mLocalWins = 0, mLocalLosses = 0, mLocalTies = 0, mComparedWins = 0, mComparedLosses = 0;
    bool mComparison = false;
};
