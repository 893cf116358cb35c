#pragma once
// One score on a leaderboard ("high_score"): its player, value, rank and
// the game's texts and data attached to it.
#include <cstdint>
#include <string>

#include "Foundation/Ref.h"
#include "Foundation/NSData.h"
#include "OFUser.h"
#include "OFResource.h"

class GKScore;
class NSArray;
class NSData;
class NSObject;
class OFLeaderboard;
class OFRequestHandle;
#include "OFS3UploadParameters.h"
class OFSqlQuery;
class OFUser;

class OFHighScore;

// The game's listener for score outcomes; one for the process.
class OFHighScoreDelegate {
public:
    virtual ~OFHighScoreDelegate() = default;
    virtual void didGetHighScoresNearCurrentUser(NSArray*) {}
    virtual void didFailGetHighScoresNearCurrentUser() {}
    virtual void didSubmit(OFHighScore*) {}
    virtual void didFailSubmit(OFHighScore*) {}
    virtual void didDownloadBlob(OFHighScore*) {}
    virtual void didFailDownloadBlob(OFHighScore*) {}
};

class OFHighScore : public OFResource {
    NS_CLASS(OFHighScore, OFResource)

    static std::string getResourceName() { return "high_score"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_high_score_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    bool initForSubmissionWithScore(int64_t score);
    // A copy of a network score with another rank.
    bool initWithOfScore(OFHighScore* other, int rank);
    // A Game Center score: no user, its shown value, player id and rank.
    bool initWithGkScore(GKScore* score, int rank);
    // From a row of the local high-score table; resource id "1".
    bool initWithLocalSQL(OFSqlQuery* row, OFUser* forUser, int rank);

    Ref<OFUser> user;
    int64_t score = 0;
    // --- the game's side: clearing the delegate cancels the class's requests.
    static void setDelegate(OFHighScoreDelegate* delegate);
    static OFHighScoreDelegate* delegate();
    static OFRequestHandle* getHighScoresNearCurrentUserForLeaderboard(OFLeaderboard* leaderboard, int betterCount,
                                                                       int worseCount);
    // The local player's stored best of every local leaderboard that has one.
    static NSArray* allHighScoresForCurrentUser();
    // Submits this score (value, text, custom data, blob) to the leaderboard.
    void submitTo(OFLeaderboard* leaderboard);
    // The delegate hears at once when there is nothing to fetch or the blob
    // is already here; otherwise answers the download's handle.
    OFRequestHandle* downloadBlob();

    void _nearCurrentUserSuccess(NSObject* page);
    void _nearCurrentUserFailure();
    void _submitSuccess();
    void _submitFailure();
    void _downloadBlobSuccess();
    void _downloadBlobFailure();

    // Not yet ranked until a list or the server says otherwise.
    int rank = -1;
    std::string leaderboardId, customData, blobUrl, gameCenterId, gameCenterName;
    Ref<NSData> blob;
    // The pre-signed form the server hands out when a blob was announced.
    Ref<OFS3UploadParameters> blobUploadParameters;
    unsigned gameCenterSeconds = 0;
    double latitude = 0, longitude = 0, distance = 0;

    // The score as "%lld" when no text is set.
    std::string displayText() const;
    void setDisplayText(const std::string& v) { mDisplayText = v; }
    // "99,999+" when no text is set.
    std::string toHighRankText() const { return mToHighRankText.empty() ? "99,999+" : mToHighRankText; }
    void setToHighRankText(const std::string& v) { mToHighRankText = v; }
    bool hasBlob() const;

    void setUser(OFUser* u);
    void setScoreFromString(const std::string& v) { score = longLongFromString(v); }
    void setRankFromString(const std::string& v) { rank = intFromString(v); }
    void setLeaderboardId(const std::string& v) { leaderboardId = v; }
    void setCustomData(const std::string& v) { customData = v; }
    void setBlobUrl(const std::string& v) { blobUrl = v; }
    void setBlobUploadParameters(OFS3UploadParameters* p);
    void setGameCenterTimestampFromString(const std::string& v);
    void setLatitudeFromString(const std::string& v) { latitude = doubleFromString(v); }
    void setLongitudeFromString(const std::string& v) { longitude = doubleFromString(v); }
    void setDistanceFromString(const std::string& v) { distance = doubleFromString(v); }
    void _setBlob(NSData* b) { blob = b; }
    // The rank of the list the score is shown in.
    void setOverrideRank(int r) { rank = r; }

private:
    std::string mDisplayText, mToHighRankText;
};
