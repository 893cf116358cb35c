#pragma once
// The client's achievements: a service singleton (initializeService at
// start-up, shutdownService at shutdown). Progress is recorded in the
// offline store first and sent after login.
#include <string>
#include <vector>

#include "OFService.h"

class NSArray;
class NSDate;
class OFAchievement;
class OFInvocation;
class OFRequestHandle;

class OFAchievementService : public OFService {
    NS_CLASS(OFAchievementService, OFService)
    OF_SERVICE(OFAchievementService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // Progress of an achievement, clamped to 0..100 (100 unlocks it). It is
    // recorded when it raises the stored progress (the failure invocation runs
    // otherwise); an unlock is sent at once, lower progress at the next
    // login. Before any login it is kept under user "0" and becomes the first
    // player's. Answers the submission's handle, or nullptr.
    static OFRequestHandle* updateAchievement(const std::string& achievementId, double percentComplete,
                                              bool showNotification, OFInvocation* onSuccess = nullptr,
                                              OFInvocation* onFailure = nullptr);
    static double clampPercent(double percent);
    // Progress kept for later: recorded locally for an approved player (no
    // request), or held in memory for Game Center when the player has not
    // approved the network but is signed in there.
    static void queueUpdateAchievement(const std::string& achievementId, double percentComplete,
                                       bool showNotification);
    // Sends what was queued: to the server for an approved player (the
    // in-memory Game Center list is recorded for that player first), else to
    // Game Center alone. The in-memory list is emptied in every case.
    static OFRequestHandle* submitQueuedUpdateAchievements(OFInvocation* onSuccess, OFInvocation* onFailure);
    static void setCustomUrlWithSocialNotification(const std::string& url);
    static std::string customUrlWithSocialNotification();
    // Online: a page of 25 definitions with the player's progress (and the
    // compared player's unlocks); offline: the offline store's list.
    static void getAchievementsForApplication(const std::string& applicationId, const std::string& comparedToUserId,
                                              int page, bool silently, OFInvocation* onSuccess,
                                              OFInvocation* onFailure);
    // Stores the server's answer and finishes the page, then runs the chained
    // call. The invocation target ("onAchievementUpdated:nextCall:") is a
    // single update's answer: neither a synchronisation nor a batch.
    void onAchievementUpdated(NSObject* reply, OFInvocation* next) { onAchievementUpdated(reply, next, false, false); }
    void onAchievementUpdated(NSObject* reply, OFInvocation* next, bool duringSync, bool fromBatch);

    // --- the offline store's side ---------------------------------------------
    static void setupOfflineSupport(bool dropTables);
    // Progress only rises: false for an empty id, for a value not above the
    // stored one, and when the row could not be written (no user).
    static bool localUpdateAchievement(const std::string& achievementId, const std::string& userId,
                                       double percentComplete);
    // Stored percentage through single precision; 0 without a row.
    static double getPercentComplete(const std::string& achievementId, const std::string& userId);
    // The server's record: the row is replaced and settled.
    static bool synchUnlockedAchievement(const std::string& achievementId, const std::string& userId,
                                         const std::string& gamerScore, NSDate* serverDate, double percentComplete);
    // Definitions (and, with a user, the progress they carry) in one transaction.
    static bool synchAchievementsList(NSArray* achievements, const std::string& userId);
    // The server's answer page: every entry but the invalid ones is settled
    // for the last signed-in player.
    static void syncOfflineAchievements(NSArray* unlockedAchievements);
    // The server took a page of two entries or more outside a login's
    // synchronisation: the player hears of it in a background notice.
    static void finishAchievementsPage(NSObject* page, bool duringSync, bool fromBatch);
    static std::string getLastSyncDateForUserId(const std::string& userId);

    struct PendingProgress {
        std::string achievementId;
        double percentComplete = 0;
    };
    // Adopts progress recorded without a player, then lists what is pending.
    static std::vector<PendingProgress> collectPendingAchievements(const std::string& userId);
    static OFRequestHandle* sendPendingAchievements(const std::string& userId, bool syncOnly, OFInvocation* onSuccess,
                                                    OFInvocation* onFailure);
    // POSTs the list; the failure invocation and nullptr when no entry has an id.
    static OFRequestHandle* updateAchievements(const std::vector<PendingProgress>& entries, OFInvocation* onSuccess,
                                               OFInvocation* onFailure);

    // Current definitions with the last signed-in player's unlock data
    // (autoreleased OFAchievement objects), unlocked first.
    static NSArray* getAchievementsLocal();
    static OFAchievement* getAchievementLocalWithUnlockInfo(const std::string& achievementId);
    static OFAchievement* getAchievement(const std::string& achievementId);
    static bool hasAchievements();

private:
    std::string mCustomUrlWithSocialNotification;
    // Index by index: deferred progress of a player known only to Game Center.
    std::vector<std::string> onlySubmitToGameCenterDeferedAchievementIds;
    std::vector<double> onlySubmitToGameCenterDeferedAchievementPercentCompletes;
};
