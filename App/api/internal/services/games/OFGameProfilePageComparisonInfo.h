/*
 * Pairs one game's profile page with six scores, so that a screen can show two players side by
 * side. The scores come in local and compared pairs for achievements, challenges and leaderboards,
 * each with an int accessor pair for code and a text pair for the field map. Both pairs work on
 * the same member, so the last write wins whichever way it came. No totals or differences are
 * kept; a caller works these out.
 */
#pragma once
// A game's profile page beside another player's scores in it
// ("game_profile_page_comparison_info").
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"
#include "OFGameProfilePageInfo.h"

// Unlike the player and news item resources, it does not override service(), so the answer of the
// base class applies.
class OFGameProfilePageComparisonInfo : public OFResource {
    NS_CLASS(OFGameProfilePageComparisonInfo, OFResource)

    static std::string getResourceName() { return "game_profile_page_comparison_info"; }
    std::string resourceName() const override { return getResourceName(); }
    NSDictionary* dataDictionary() const override;

    // Null until a profile page has been set, even when scores are already there, so check it
    // before use.
    OFGameProfilePageInfo* gameProfilePageInfo() const { return mGameProfilePageInfo; }
    void setGameProfilePageInfo(OFGameProfilePageInfo* v) { mGameProfilePageInfo = v; }
    int localUsersAchievementsScore() const { return mLocalUsersAchievementsScore; }
    void setLocalUsersAchievementsScore(int v) { mLocalUsersAchievementsScore = v; }
    // The FromString setters exist for the field map, which hands over text; code that already has
    // a number should use the int setter.
    void setLocalUsersAchievementsScoreFromString(const std::string& v) { mLocalUsersAchievementsScore = intFromString(v); }
    // Writes plain decimal digits, with a minus sign if negative: 0 gives "0", so an untouched
    // score also reads back as a number and not as empty text.
    std::string getLocalUsersAchievementsScoreAsString() const { return std::to_string(mLocalUsersAchievementsScore); }
    int comparedUsersAchievementsScore() const { return mComparedUsersAchievementsScore; }
    void setComparedUsersAchievementsScore(int v) { mComparedUsersAchievementsScore = v; }
    void setComparedUsersAchievementsScoreFromString(const std::string& v) { mComparedUsersAchievementsScore = intFromString(v); }
    std::string getComparedUsersAchievementsScoreAsString() const { return std::to_string(mComparedUsersAchievementsScore); }
    int localUsersChallengesScore() const { return mLocalUsersChallengesScore; }
    void setLocalUsersChallengesScore(int v) { mLocalUsersChallengesScore = v; }
    void setLocalUsersChallengesScoreFromString(const std::string& v) { mLocalUsersChallengesScore = intFromString(v); }
    std::string getLocalUsersChallengesScoreAsString() const { return std::to_string(mLocalUsersChallengesScore); }
    int comparedUsersChallengesScore() const { return mComparedUsersChallengesScore; }
    void setComparedUsersChallengesScore(int v) { mComparedUsersChallengesScore = v; }
    void setComparedUsersChallengesScoreFromString(const std::string& v) { mComparedUsersChallengesScore = intFromString(v); }
    std::string getComparedUsersChallengesScoreAsString() const { return std::to_string(mComparedUsersChallengesScore); }
    int localUsersLeaderboardsScore() const { return mLocalUsersLeaderboardsScore; }
    void setLocalUsersLeaderboardsScore(int v) { mLocalUsersLeaderboardsScore = v; }
    void setLocalUsersLeaderboardsScoreFromString(const std::string& v) { mLocalUsersLeaderboardsScore = intFromString(v); }
    std::string getLocalUsersLeaderboardsScoreAsString() const { return std::to_string(mLocalUsersLeaderboardsScore); }
    int comparedUsersLeaderboardsScore() const { return mComparedUsersLeaderboardsScore; }
    void setComparedUsersLeaderboardsScore(int v) { mComparedUsersLeaderboardsScore = v; }
    void setComparedUsersLeaderboardsScoreFromString(const std::string& v) { mComparedUsersLeaderboardsScore = intFromString(v); }
    std::string getComparedUsersLeaderboardsScoreAsString() const { return std::to_string(mComparedUsersLeaderboardsScore); }

private:
    Ref<OFGameProfilePageInfo> mGameProfilePageInfo;
    // Zero is also the starting value, so a score that was never set cannot be told from a real
    // score of 0.
    int mLocalUsersAchievementsScore = 0;
    int mComparedUsersAchievementsScore = 0;
    int mLocalUsersChallengesScore = 0;
    int mComparedUsersChallengesScore = 0;
    int mLocalUsersLeaderboardsScore = 0;
    int mComparedUsersLeaderboardsScore = 0;
};
