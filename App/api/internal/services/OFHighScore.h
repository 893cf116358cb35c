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
class NSData;
#include "OFS3UploadParameters.h"
class OFSqlQuery;
class OFUser;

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
