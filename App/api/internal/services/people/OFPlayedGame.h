/*
 * Holds one game of a player's list: its description, its scores and the standings of players in
 * it. Reply fields come in through the setters, with the FromString forms turning text into
 * numbers and flags and the AsString forms turning them back. The two ownership lookups read
 * nothing but the standings and the id of the signed-in player.
 */
#pragma once
// A game in a player's list ("played_game"), with the standings of players in it.
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSMutableArray.h"
#include "OFResource.h"
#include "OFUserGameStat.h"
#include "VuzoVedev.h"

class OFPlayedGame : public OFResource {
    NS_CLASS(OFPlayedGame, OFResource)

    static std::string getResourceName() { return "played_game"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_played_game_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // Hands out the game's own list, not a copy, so changes made to it show up in the game;
    // nullptr until one is set.
    NSMutableArray* userGameStats() const { return mUserGameStats; }
    void setUserGameStats(NSMutableArray* v) { mUserGameStats = v; }
    const std::string& name() const { return mName; }
    void setName(const std::string& v) { mName = v; }
    const std::string& iconUrl() const { return mIconUrl; }
    void setIconUrl(const std::string& v) { mIconUrl = v; }
    const std::string& clientApplicationId() const { return mClientApplicationId; }
    void setClientApplicationId(const std::string& v) { mClientApplicationId = v; }
    int totalGamerscore() const { return mTotalGamerscore; }
    void setTotalGamerscore(int v) { mTotalGamerscore = v; }
    // For the reply parser, which delivers text; code that already has a number uses
    // setTotalGamerscore.
    void setTotalGamerscoreFromString(const std::string& v) { mTotalGamerscore = intFromString(v); }
    std::string getTotalGamerscoreAsString() const { return std::to_string(mTotalGamerscore); }
    int friendsWithApp() const { return mFriendsWithApp; }
    void setFriendsWithApp(int v) { mFriendsWithApp = v; }
    void setFriendsWithAppFromString(const std::string& v) { mFriendsWithApp = intFromString(v); }
    std::string getFriendsWithAppAsString() const { return std::to_string(mFriendsWithApp); }
    const std::string& iTunesAppStoreUrl() const { return mITunesAppStoreUrl; }
    void setITunesAppStoreUrl(const std::string& v) { mITunesAppStoreUrl = v; }
    bool favorite() const { return mFavorite; }
    void setFavorite(bool v) { mFavorite = v; }
    void setFavoriteFromString(const std::string& v) { mFavorite = boolFromString(v); }
    // Written as "1" or "0", not as a word.
    std::string getFavoriteAsString() const { return mFavorite ? "1" : "0"; }
    const std::string& review() const { return mReview; }
    void setReview(const std::string& v) { mReview = v; }
    // The signed-in player's standing, or nullptr.
    OFUserGameStat* getLocalUsersGameStat() const;
    bool isOwnedByCurrentUser() const;

private:
    // The Ref keeps the list alive as long as the game holds it.
    Ref<NSMutableArray> mUserGameStats;
    std::string mName;
    std::string mIconUrl;
    std::string mClientApplicationId;
    // Zero is also what a reply without this field leaves behind, so it does not prove that a
    // score was received.
    int mTotalGamerscore = 0;
    int mFriendsWithApp = 0;
    std::string mITunesAppStoreUrl;
    bool mFavorite = false;
    std::string mReview;
};
