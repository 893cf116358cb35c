#pragma once
// A short score row ("abridged_score"): the value, its leaderboard, and the
// player's id, name, picture and gamer score, without a nested user.
#include <cstdint>
#include <string>

#include "OFResource.h"

class OFAbridgedHighScore;
class OFRequestHandle;
class UIImage;

// The game's listener for profile pictures of short score rows.
class OFAbridgedHighScoreDelegate {
public:
    virtual ~OFAbridgedHighScoreDelegate() = default;
    virtual void didGetProfilePicture(UIImage*, OFAbridgedHighScore*) {}
    virtual void didFailGetProfilePictureOFAbridgedHighScore(OFAbridgedHighScore*) {}
};

class OFAbridgedHighScore : public OFResource {
    NS_CLASS(OFAbridgedHighScore, OFResource)

    static std::string getResourceName() { return "abridged_score"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override {
        return "vuzovedev_abridged_high_score_discovered";
    }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    int64_t score = 0;
    std::string leaderboardId, userId, userName, userProfilePictureUrl;
    unsigned userGamerScore = 0;

    // One delegate for the process; clearing it cancels the class's requests.
    static void setDelegate(OFAbridgedHighScoreDelegate* delegate);
    static OFAbridgedHighScoreDelegate* delegate();
    OFRequestHandle* getProfilePicture();
    void _getProfilePictureSuccess(UIImage* image);
    void _getProfilePictureFailure();

    // The score as "%lld" when no text is set.
    std::string displayText() const;

    void setScoreFromString(const std::string& v) { score = longLongFromString(v); }
    void setLeaderboardId(const std::string& v) { leaderboardId = v; }
    void setDisplayText(const std::string& v) { mDisplayText = v; }
    void setUserId(const std::string& v) { userId = v; }
    void setUserName(const std::string& v) { userName = v; }
    void setUserProfilePictureUrl(const std::string& v) { userProfilePictureUrl = v; }
    void setUserGamerScoreFromString(const std::string& v);

private:
    std::string mDisplayText;
};
