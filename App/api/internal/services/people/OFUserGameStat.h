/*
 * Keeps a player's id, gamer score and two flags for a game, in typed form for callers and in text
 * form for the field map. The FromString setters parse incoming text, and the AsString getters
 * produce text again from the same members, so both views stay in step.
 */
#pragma once
// One player's standing in one game ("user_game_stat").
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

class OFUserGameStat : public OFResource {
    NS_CLASS(OFUserGameStat, OFResource)

    static std::string getResourceName() { return "user_game_stat"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_user_game_stat_discovered"; }
    NSDictionary* dataDictionary() const override;

    bool userHasGame() const { return mUserHasGame; }
    void setUserHasGame(bool v) { mUserHasGame = v; }
    void setUserHasGameFromString(const std::string& v) { mUserHasGame = boolFromString(v); }
    // Flags are written as "1" or "0", so true becomes "1" and not the word.
    std::string getUserHasGameAsString() const { return mUserHasGame ? "1" : "0"; }
    const std::string& userId() const { return mUserId; }
    void setUserId(const std::string& v) { mUserId = v; }
    int userGamerScore() const { return mUserGamerScore; }
    void setUserGamerScore(int v) { mUserGamerScore = v; }
    void setUserGamerScoreFromString(const std::string& v) { mUserGamerScore = intFromString(v); }
    std::string getUserGamerScoreAsString() const { return std::to_string(mUserGamerScore); }
    bool userFavoritedGame() const { return mUserFavoritedGame; }
    void setUserFavoritedGame(bool v) { mUserFavoritedGame = v; }
    void setUserFavoritedGameFromString(const std::string& v) { mUserFavoritedGame = boolFromString(v); }
    std::string getUserFavoritedGameAsString() const { return mUserFavoritedGame ? "1" : "0"; }

private:
    // Until a setter runs, a standing reads as no game, no score and not favorited. An absent
    // field therefore looks the same as a false or zero one.
    bool mUserHasGame = false;
    std::string mUserId;
    int mUserGamerScore = 0;
    bool mUserFavoritedGame = false;
};
