/*
 * Holds what is known of one game's profile page: four texts and seven feature flags. The flags
 * can be set in two ways, as bool by code or as text by the field map, and both end in the same
 * members. The object can also be archived and restored through NSCoding, and isLocalGameInfo
 * compares its resource id with a given one to tell whether it describes that game.
 */
#pragma once
// What a game's profile page offers ("game_profile_page_info"): its names,
// icon, features and whether the signed-in player owns it.
#include <string>

#include "Foundation/NSCoder.h"
#include "OFResource.h"

class OFGameProfilePageInfo : public OFResource, public NSCoding {
    NS_CLASS(OFGameProfilePageInfo, OFResource)

    static std::string getResourceName() { return "game_profile_page_info"; }
    std::string resourceName() const override { return getResourceName(); }
    NSDictionary* dataDictionary() const override;

    // The running game's profile before the server has answered: the two
    // display names, no icon, owned, every other flag off, forum "0" (autoreleased).
    static OFGameProfilePageInfo* defaultInfo(const std::string& displayName, const std::string& shortDisplayName);

    // The string getters return references to the members, so copy the text if it must outlast the
    // object or a later set.
    const std::string& name() const { return mName; }
    void setName(const std::string& v) { mName = v; }
    const std::string& shortName() const { return mShortName; }
    void setShortName(const std::string& v) { mShortName = v; }
    const std::string& iconUrl() const { return mIconUrl; }
    void setIconUrl(const std::string& v) { mIconUrl = v; }
    bool hasChatRooms() const { return mHasChatRooms; }
    // Takes a real bool. The selector "setHasChatRooms:" does not lead here but to
    // setHasChatRoomsFromString.
    void setHasChatRooms(bool v) { mHasChatRooms = v; }
    bool hasLeaderboards() const { return mHasLeaderboards; }
    void setHasLeaderboards(bool v) { mHasLeaderboards = v; }
    bool hasChallenges() const { return mHasChallenges; }
    void setHasChallenges(bool v) { mHasChallenges = v; }
    bool hasAchievements() const { return mHasAchievements; }
    void setHasAchievements(bool v) { mHasAchievements = v; }
    bool hasiPurchase() const { return mHasiPurchase; }
    void setHasiPurchase(bool v) { mHasiPurchase = v; }
    bool ownedByLocalPlayer() const { return mOwnedByLocalPlayer; }
    void setOwnedByLocalPlayer(bool v) { mOwnedByLocalPlayer = v; }
    // The id is kept as text and never parsed here; defaultInfo puts "0" in it, so an empty test
    // alone does not show whether a forum came from a reply.
    const std::string& suggestionsForumId() const { return mSuggestionsForumId; }
    void setSuggestionsForumId(const std::string& v) { mSuggestionsForumId = v; }
    bool hasFeaturedApplication() const { return mHasFeaturedApplication; }
    void setHasFeaturedApplication(bool v) { mHasFeaturedApplication = v; }

    // Whether this is the profile of the game given by its resource id.
    bool isLocalGameInfo(const std::string& localGameResourceId) const { return resourceId() == localGameResourceId; }

    // --- the field map's text setters and getters ------------------------------
    void setHasChatRoomsFromString(const std::string& v) { mHasChatRooms = boolFromString(v); }
    // The FromString setters leave the reading of the text to boolFromString, so the flags share
    // one rule for what counts as true.
    void setHasLeaderboardsFromString(const std::string& v) { mHasLeaderboards = boolFromString(v); }
    void setHasChallengesFromString(const std::string& v) { mHasChallenges = boolFromString(v); }
    void setHasAchievementsFromString(const std::string& v) { mHasAchievements = boolFromString(v); }
    void setHasiPurchaseFromString(const std::string& v) { mHasiPurchase = boolFromString(v); }
    void setOwnedByLocalPlayerFromString(const std::string& v) { mOwnedByLocalPlayer = boolFromString(v); }
    void setHasFeaturedApplicationFromString(const std::string& v) { mHasFeaturedApplication = boolFromString(v); }
    // The text form is "1" or "0" whatever text the flag was set from.
    std::string getHasChatRoomsAsString() const { return mHasChatRooms ? "1" : "0"; }
    std::string getHasLeaderboardsAsString() const { return mHasLeaderboards ? "1" : "0"; }
    std::string getHasChallengesAsString() const { return mHasChallenges ? "1" : "0"; }
    std::string getHasAchievementsAsString() const { return mHasAchievements ? "1" : "0"; }
    std::string getHasiPurchaseAsString() const { return mHasiPurchase ? "1" : "0"; }
    std::string getOwnedByLocalPlayerAsString() const { return mOwnedByLocalPlayer ? "1" : "0"; }
    std::string getHasFeaturedApplicationAsString() const { return mHasFeaturedApplication ? "1" : "0"; }

    void encodeWithCoder(NSCoder* coder) const override;
    // Returns false if the base init fails, and the object should then not be used.
    bool initWithCoder(NSCoder* coder) override;

private:
    std::string mName, mShortName, mIconUrl, mSuggestionsForumId;
    // Flags start as false, so a feature missing from a reply stays off on a new object. A new
    // flag needs a default here, a text accessor pair, its selectors, a reply key and an archive
    // key.
    bool mHasChatRooms = false, mHasLeaderboards = false, mHasChallenges = false, mHasAchievements = false,
         mHasiPurchase = false, mOwnedByLocalPlayer = false, mHasFeaturedApplication = false;
};
