#pragma once
// The client's leaderboard scores: a service singleton (initializeService at
// start-up, shutdownService at shutdown). Every score is first recorded in
// the offline store, which decides whether it must be sent; pending scores
// go to the server after login.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Foundation/Ref.h"
#include "Foundation/NSData.h"
#include "Foundation/NSMutableArray.h"
#include "OFService.h"

class CLLocation;
class NSArray;
class NSData;
class NSDate;
class NSDictionary;
class NSMutableArray;
class OFHighScore;
class OFInvocation;
class OFQueryStringWriter;
class OFPendingBlob;
class OFRequestHandle;
class OFUser;

class OFHighScoreService : public OFService {
    NS_CLASS(OFHighScoreService, OFService)
    OF_SERVICE(OFHighScoreService)

    bool init() override;
    void populateKnownResourceMap(OFResourceMap& map) override;

    // --- submissions ---------------------------------------------------------------
    // The full rule: the score is recorded locally first; one that beats the
    // stored best is sent (batched with others posted within 0.05 s) unless
    // deferred or offline, and a banner tells which. The invocations follow
    // the local record, before any answer.
    static void setHighScore(int64_t score, const std::string& displayText, const std::string& customData,
                             NSData* blob, const std::string& leaderboardId, bool silently, bool deferred,
                             OFInvocation* onSuccess, OFInvocation* onFailure);
    // The form the game calls; also noted in the client's call record.
    static void setHighScore(int64_t score, const std::string& displayText, const std::string& leaderboardId,
                             bool silently, OFInvocation* onSuccess, OFInvocation* onFailure);
    // Records each entry (unless from a synchronisation) and posts them all.
    static OFRequestHandle* batchSetHighScores(NSArray* entries, bool silently, OFInvocation* onSuccess,
                                               OFInvocation* onFailure, const std::string& message, bool fromSynch);
    // Hands the entries to a Game Center batch (Game Center when signed in
    // there, and the server); the server's answer settles them and their
    // blobs follow.
    static OFRequestHandle* submitHighScoreBatch(NSArray* entries, bool silently, OFInvocation* onSuccess,
                                                 OFInvocation* onFailure, const std::string& message);
    // The server's half: the entries with a leaderboard id, each with the
    // Game Center date of its leaderboard (seconds since 1970) when there is
    // one, POSTed as one batch. None left runs the failure invocation.
    static OFRequestHandle* submitHighScoreBatchArray(NSArray* entries, const std::map<std::string, double>& gameCenterDates,
                                                      const std::string& message, bool silently,
                                                      OFInvocation* onSuccess, OFInvocation* onFailure);
    // One page of a leaderboard's scores.
    static OFRequestHandle* getPage(int page, int pageSize, const std::string& leaderboardId,
                                    const std::string& comparedToUserId, bool friendsOnly, bool silently,
                                    int timeScope, OFInvocation* onSuccess, OFInvocation* onFailure);

    // The page of the leaderboard that holds the signed-in player.
    static OFRequestHandle* getPageWithLoggedInUserWithPageSize(int pageSize, const std::string& leaderboardId,
                                                                bool silently, OFInvocation* onSuccess,
                                                                OFInvocation* onFailure);
    // The player's best with up to betterCount scores above it and
    // worseCount below, silently.
    static OFRequestHandle* getHighScoreNearCurrentUserForLeaderboard(const std::string& leaderboardId, int betterCount,
                                                                      int worseCount, OFInvocation* onSuccess,
                                                                      OFInvocation* onFailure);
    // Scores near a place (the location may be nullptr: the server's idea of
    // the player's place); a radius of 0 and an empty map mode are not sent.
    static OFRequestHandle* getHighScoresFromLocation(CLLocation* origin, int radius, int pageIndex,
                                                      const std::string& leaderboardId, const std::string& userMapMode,
                                                      OFInvocation* onSuccess, OFInvocation* onFailure);
    // The player's best on every leaderboard of the game; an empty message
    // reads "Downloaded High Scores".
    static OFRequestHandle* getAllHighScoresForLoggedInUser(OFInvocation* onSuccess, OFInvocation* onFailure,
                                                            const std::string& optionalMessage = {});
    // Scores by value: page p holds those from startScore + (p - 1) * scoreDelta.
    static OFRequestHandle* getDistributedHighScoresAtPage(int page, int pageSize, int scoreDelta, int startScore,
                                                           const std::string& leaderboardId, OFInvocation* onSuccess,
                                                           OFInvocation* onFailure);

    static constexpr std::size_t kMaxBlobSize = 51200;
    static constexpr double kDispatchDelay = 0.05;

    void dispatchPendingScores();
    // The server's answer to a batch: each score settles locally.
    void _uploadBlobs(NSObject* reply, OFInvocation* next);
    std::size_t pendingScoreCount() const;

    // --- the offline store's side ---------------------------------------------
    static void setupOfflineSupport(bool dropTables);

    // The recording rule. Answers whether the row was written; *shouldSubmit
    // (when given) says whether the score must go to the server. An empty
    // user id stands for none (the row is then refused); empty texts are NULL.
    static bool localSetHighScore(int64_t score, const std::string& leaderboardId, const std::string& userId,
                                  const std::string& displayText, const std::string& customData, NSData* blob,
                                  NSDate* serverDate, bool addToExisting, bool* shouldSubmit, bool overrideExisting);
    static bool localSetHighScore(int64_t score, const std::string& leaderboardId, const std::string& userId) {
        return localSetHighScore(score, leaderboardId, userId, {}, {}, nullptr, nullptr, false, nullptr, true);
    }

    // A score the server says it holds (the bootstrap's offline data, with
    // the date it was reached): a pending row of that very value is the
    // same score, settled instead of sent again. A row with a blob stays
    // pending, as its blob goes up only after a submission's answer.
    // Answers whether a row was settled.
    static bool settleHeldHighScore(int64_t score, const std::string& leaderboardId, const std::string& userId,
                                    NSDate* serverDate);
    // A batch the server took although its reply could not be read (a 2xx
    // status line, then a cut or unreadable body): its pending rows are
    // settled, as a successful reply would have settled them, so that the
    // next login does not post them a second time. Answers how many rows.
    static int settlePostedHighScores(NSArray* entries, const std::string& userId);
    // Whether the player's row of that value is settled (the server has it).
    static bool isHighScoreSettled(int64_t score, const std::string& leaderboardId, const std::string& userId);

    // The player's best on the leaderboard (the local player's when userId is empty).
    static bool getPreviousHighScoreLocal(int64_t* score, const std::string& leaderboardId,
                                          const std::string& userId = {});
    // Up to 10 OFHighScore of the local player, best first, ranks 1 to 10.
    static NSArray* getHighScoresLocal(const std::string& leaderboardId);
    static void getHighScoresLocal(const std::string& leaderboardId, OFInvocation* onSuccess, OFInvocation* onFailure);
    static OFHighScore* getHighScoreForUser(OFUser* user, const std::string& leaderboardId, bool descendingSortOrder);

    // Rows still to send: leaderboard id, score, texts and blob.
    struct PendingScore {
        std::string leaderboardId;
        int64_t score = 0;
        std::string displayText, customData;
        Ref<NSData> blob;
    };
    // Adopts rows recorded without a player, settles all but each adopted
    // leaderboard's best, and answers what is still pending for the player.
    static std::vector<PendingScore> collectPendingHighScores(const std::string& userId);
    // Nothing unless online and the id is a real player's; otherwise the
    // handle of the batch sent, or nullptr when nothing is pending.
    static OFRequestHandle* sendPendingHighScores(const std::string& userId, bool silently, OFInvocation* onSuccess,
                                                  OFInvocation* onFailure);

    // The blob of a score the server accepted goes to the storage form the
    // server handed out; its upload settles the row (onBlobUploaded). A
    // failed upload leaves the row pending, so the next synchronisation
    // sends the score again and the blob follows the new form.
    static void uploadBlob(NSData* blob, OFHighScore* score);
    void onBlobUploaded(NSObject* response);
    void onBlobUploadFailed(NSObject* response);
    // Tells the server that a score's stored blob is gone (it answered 404).
    static OFRequestHandle* reportMissingBlobForHighScore(OFHighScore* score);
    // The score's blob: at once when held, else fetched from its URL (success
    // receives the score with its blob; a 404 is reported as a missing blob
    // before the failure runs). Nothing to fetch runs the failure at once.
    static OFRequestHandle* downloadBlobForHighScore(OFHighScore* score, OFInvocation* onSuccess,
                                                     OFInvocation* onFailure);
    void onBlobDownloaded(NSObject* response, OFInvocation* next);
    void onBlobDownloadFailed(NSObject* response, OFInvocation* next);

    // Blobs waiting for their score's upload parameters (in memory, one per leaderboard).
    static void setPendingBlob(NSData* blob, const std::string& leaderboardId, int64_t score);
    static NSData* getPendingBlob(const std::string& leaderboardId, int64_t score);
    static void removePendingBlob(const std::string& leaderboardId);

    // --- statement texts built per call ---------------------------------------
    static std::string buildGetHighScoresQuery(bool descending, int limit);
    static std::string buildScoreToKeepQuery(bool descending);
    static std::string buildDeleteScoresQuery(bool descending);
    static std::string buildSetHighScoreQuery(bool overrideExisting);

private:
    // Every request to "client_applications/@me/high_scores.xml" ("GET" reads,
    // "POST" the batch): silent ones show nothing (request type 0), the others
    // show their request (type 1 for a submission, 2 for a read) with a notice
    // of that type when noticeText is given.
    static OFRequestHandle* highScoresAction(const std::string& httpMethod, OFQueryStringWriter* params, bool silently,
                                             const std::string& noticeText, OFInvocation* onSuccess,
                                             OFInvocation* onFailure);
    NSMutableArray* pendingBlobs();
    Ref<NSMutableArray> mPendingBlobs;
    Ref<NSMutableArray> mPendingScores;
    Ref<NSObject> mDispatchTimer;
};
