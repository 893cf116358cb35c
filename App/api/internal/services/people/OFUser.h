#pragma once
// A player as the server and the offline store describe it ("user"). Its
// identifier is the resource id.
#include <string>

#include "Foundation/NSCoder.h"
#include "OFResource.h"

class NSMutableArray;
class OFPaginatedSeries;
class OFSqlQuery;

class NSArray;
class OFRequestHandle;
class OFUser;
class UIImage;

class OFUserDelegate {
public:
    virtual ~OFUserDelegate() = default;
    virtual void didGetUser(OFUser*) {}
    virtual void didFailGetUser() {}
    // The users, and the user they were asked about.
    virtual void didGetFriends(NSArray*, OFUser*) {}
    virtual void didFailGetFriends(OFUser*) {}
    virtual void didGetFriendsWithThisApplication(NSArray*, OFUser*) {}
    virtual void didFailGetFriendsWithThisApplication(OFUser*) {}
    virtual void didGetProfilePicture(UIImage*, OFUser*) {}
    virtual void didFailGetProfilePicture(OFUser*) {}
};

class OFUser : public OFResource, public NSCoding {
    NS_CLASS(OFUser, OFResource)

    static std::string getResourceName() { return "user"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "user_discovered"; }
    NSDictionary* dataDictionary() const override;

    // A placeholder for no signed-in player: id "0", "Not Logged In" (autoreleased).
    static OFUser* invalidUser();

    const std::string& userId() const { return resourceId(); }

    const std::string& name() const { return mName; }
    void setName(const std::string& v) { mName = v; }
    // Empty means none.
    const std::string& profilePictureUrl() const { return mProfilePictureUrl; }
    void setProfilePictureUrl(const std::string& v) { mProfilePictureUrl = v; }
    // "FbconnectCredential", "TwitterCredential", "Upload" or empty.
    const std::string& profilePictureSource() const { return mProfilePictureSource; }
    void setProfilePictureSource(const std::string& v) { mProfilePictureSource = v; }
    bool usesFacebookProfilePicture() const { return mUsesFacebookProfilePicture; }
    void setUsesFacebookProfilePicture(bool v) { mUsesFacebookProfilePicture = v; }
    const std::string& lastPlayedGameId() const { return mLastPlayedGameId; }
    void setLastPlayedGameId(const std::string& v) { mLastPlayedGameId = v; }
    const std::string& lastPlayedGameName() const { return mLastPlayedGameName; }
    void setLastPlayedGameName(const std::string& v) { mLastPlayedGameName = v; }
    int gamerScore() const { return mGamerScore; }
    void setGamerScore(int v) { mGamerScore = v; }
    void adjustGamerscore(int delta) { mGamerScore += delta; }
    // This user follows the signed-in player.
    bool followsLocalUser() const { return mFollowsLocalUser; }
    void setFollowsLocalUser(bool v) { mFollowsLocalUser = v; }
    // The signed-in player follows this user.
    bool followedByLocalUser() const { return mFollowedByLocalUser; }
    void setFollowedByLocalUser(bool v) { mFollowedByLocalUser = v; }
    // The stored flag (the signed-in player's own state is the client's).
    bool storedOnline() const { return mOnline; }
    void setOnline(bool v) { mOnline = v; }
    double latitude() const { return mLatitude; }
    void setLatitude(double v) { mLatitude = v; }
    double longitude() const { return mLongitude; }
    void setLongitude(double v) { mLongitude = v; }

    // The users of a sectioned friends list, section after section, leaving
    // out the "Online Now" section (its players are in the others too).
    static NSMutableArray* _extractUsersFromPaginatedSeries(OFPaginatedSeries* series);

    // The signed-in player (or the placeholder "0").
    bool isLocalUser() const;
    // The client's own state for the signed-in player, the stored flag otherwise.
    bool online() const;
    // From a row of the offline users table: id, name and picture only.
    bool initWithLocalSQL(OFSqlQuery* row);

    void changeProfilePictureUrl(const std::string& url, bool facebook, bool twitter, bool uploaded);

    // --- the field map's text setters and getters ------------------------------
    void setProfilePictureUrlFromString(const std::string& v) { mProfilePictureUrl = v; }
    void setProfilePictureSourceFromString(const std::string& v) { mProfilePictureSource = v; }
    void setUsesFacebookProfilePictureFromString(const std::string& v) { mUsesFacebookProfilePicture = boolFromString(v); }
    void setGamerScoreFromString(const std::string& v) { mGamerScore = intFromString(v); }
    void setFollowsLocalUserAsString(const std::string& v) { mFollowsLocalUser = boolFromString(v); }
    void setFollowedByLocalUserAsString(const std::string& v) { mFollowedByLocalUser = boolFromString(v); }
    void setOnlineAsString(const std::string& v) { mOnline = boolFromString(v); }
    void setLatitudeFromString(const std::string& v) { mLatitude = doubleFromString(v); }
    void setLongitudeFromString(const std::string& v) { mLongitude = doubleFromString(v); }
    std::string getUsesFacebookProfilePictureAsString() const;
    std::string getGamerScoreAsString() const;
    std::string getFollowsLocalUserAsString() const;
    std::string getFollowedByLocalUserAsString() const;
    std::string getOnlineAsString() const;
    std::string getLatitudeAsString() const;
    std::string getLongitudeAsString() const;

    // --- the game's side: one delegate for the process; clearing it cancels
    // the class's requests ---------------------------------------------------
    // The signed-in player is answered without a request (the handle is then nullptr).
    static OFRequestHandle* getUser(const std::string& userId);
    // The players this user follows, once each, alphabetically.
    OFRequestHandle* getFriends();
    // The same, only those who have the game.
    OFRequestHandle* getFriendsWithThisApplication();
    OFRequestHandle* getProfilePicture();
    static void setDelegate(OFUserDelegate* delegate);
    static OFUserDelegate* delegate();
    // A series from the server, or an array from the offline users table.
    void _getUserSuccess(NSObject* reply);
    void _getUserFailure();
    void _getFriendsSuccess(OFPaginatedSeries* series);
    void _getFriendsFailure();
    void _getFriendsWithThisApplicationSuccess(OFPaginatedSeries* series);
    void _getFriendsWithThisApplicationFailure();
    void _getProfilePictureSuccess(UIImage* image);
    void _getProfilePictureFailure();

    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

private:
    std::string mName, mProfilePictureUrl, mProfilePictureSource, mLastPlayedGameId, mLastPlayedGameName;
    bool mUsesFacebookProfilePicture = false;
    int mGamerScore = 0;
    bool mFollowsLocalUser = false;
    bool mFollowedByLocalUser = false;
    bool mOnline = false;
    double mLatitude = 0;
    double mLongitude = 0;
};
