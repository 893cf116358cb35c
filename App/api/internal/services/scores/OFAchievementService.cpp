/*
 * Takes achievement progress from the game, records it in the offline store and passes it on to
 * the server or Game Center, and fetches the achievement list with the store as its offline
 * substitute. The player's approval of the network picks the route: approved progress goes through
 * the store, unapproved progress goes to Game Center alone, either at once or by way of two
 * in-memory lists. queueUpdateAchievement fills those lists and submitQueuedUpdateAchievements
 * takes them out again. Replies handed to onAchievementUpdated are stored before the chained call
 * runs.
 */
#include "OFAchievementService.h"

#include <algorithm>
#include <cstdlib>

#include "Foundation/NSStringFormat.h"
#include "OFAchievement.h"
#include "OFClientCallRecord.h"
#include "OFInvocation.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFPaginatedSeries.h"
#include "OFGameCenterAchievement.h"
#include "OFSubmitAchievementToGameCenterOnly.h"
#include "VuzoVedevGameCenter.h"
#include "OFQueryStringWriter.h"
#include "VuzoVedev.h"
#include "OFUnlockedAchievement.h"

// The cast picks the two-argument overload, since onAchievementUpdated also exists with four
// arguments and its bare name would be ambiguous here.
NS_IMPLEMENT_CLASS(OFAchievementService, OFService,
    cls.method("onAchievementUpdated:nextCall:",
               static_cast<void (OFAchievementService::*)(NSObject*, OFInvocation*)>(
                   &OFAchievementService::onAchievementUpdated));)
OF_IMPLEMENT_SERVICE(OFAchievementService)

void OFAchievementService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFAchievement>(map);
    addKnownResource<OFUnlockedAchievement>(map);
}

// The test is negated so that NaN, which fails every comparison, also ends at 100. Examples: 130
// gives 100, -5 gives 0, 42.5 stays as it is.
double OFAchievementService::clampPercent(double percent) {
    if (!(percent < 100.0)) percent = 100.0;
    if (percent < 0.0) percent = 0.0;
    return percent;
}

void OFAchievementService::getAchievementsForApplication(const std::string& applicationId,
                                                         const std::string& comparedToUserId, int page, bool silently,
                                                         OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFAchievementService* self = sharedInstance();
    // Being offline counts as success: the caller gets the stored list wrapped as a series, and
    // the page, application and compared user play no part in it.
    if (!self || !VuzoVedev::isOnline()) {
        if (onSuccess) onSuccess->invokeWith(OFPaginatedSeries::paginatedSeriesFromArray(getAchievementsLocal()));
        return;
    }
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    // An empty id and "@me" both mean the running game, which the request path already names, so
    // by_app is sent just for another application.
    if (!applicationId.empty() && applicationId != "@me") params->ioNSStringToKey("by_app", applicationId);
    if (!comparedToUserId.empty()) params->ioNSStringToKey("compared_to_user_id", comparedToUserId);
    params->ioIntToKey("page", page);
    params->ioIntToKey("per_page", 25);
    params->ioNSStringToKey("get_unlocked_info", "1");
    OFNotificationData* notice = OFNotificationData::foreGroundDataWithText("Downloaded Achievement Information");
    self->getAction("client_applications/@me/achievement_definitions.xml",
                    params->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, silently ? 0 : 2,
                    notice);
}

OFRequestHandle* OFAchievementService::updateAchievement(const std::string& achievementId, double percentComplete,
                                                         bool showNotification, OFInvocation* onSuccess,
                                                         OFInvocation* onFailure) {
    // The call record is how the game's tests see what the game asked for.
    OFClientCallRecord::record("updateAchievement:andPercentComplete:andShowNotification:",
                               {achievementId, NSFormat("%.1f", percentComplete), showNotification ? "YES" : "NO"});
    // Everything below works on the clamped value, while the call record above keeps the number as
    // the game passed it, to one decimal.
    const double p = clampPercent(percentComplete);
    // A player who has not approved the network reaches Game Center alone, when signed in there.
    if (!VuzoVedev::hasUserApprovedRivor()) {
        // This path leaves the offline store untouched, and without a Game Center login neither
        // invocation is run from here.
        if (VuzoVedevGameCenter::isLoggedIntoGameCenter())
            NSCreate<OFSubmitAchievementToGameCenterOnly>()->submitToGameCenterOnlyWithIds({achievementId}, {p},
                                                                                          onSuccess, onFailure);
        return nullptr;
    }
    const std::string userId = VuzoVedev::lastLoggedInUserId();
    // Equal progress is refused as well as lower: with 50 stored, reporting 50 runs the failure
    // invocation and sends nothing, so repeated reports cost no request.
    if (getPercentComplete(achievementId, userId) >= p) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    // Before the first login the progress is kept under "0" and adopted by
    // the first player who logs in, instead of being dropped.
    if (!localUpdateAchievement(achievementId, userId, p)) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    OFRequestHandle* handle = nullptr;
    // The exact comparison is sound because clampPercent assigns the literal 100.0 to anything
    // that is not below it.
    if (p == 100.0) {
        // The server (once a player has logged in) and Game Center (when mapped).
        OFGameCenterAchievement* unlock = NSCreate<OFGameCenterAchievement>();
        unlock->setAchievementIds({achievementId});
        unlock->setPercentsComplete({static_cast<double>(static_cast<float>(p))});
        unlock->setBatch(false);
        unlock->setSync(false);
        handle = unlock->submit(onSuccess, onFailure);
    } else if (VuzoVedevGameCenter::isLoggedIntoGameCenter()) {
        // Lower progress waits for the next synchronisation; Game Center hears of it now.
        NSCreate<OFSubmitAchievementToGameCenterOnly>()->submitToGameCenterOnlyWithIds({achievementId}, {p}, onSuccess,
                                                                                      onFailure);
    }
    // Reached once the progress is stored, whether or not a submission was started, so partial
    // progress is announced too.
    if (showNotification)
        OFNotification::sharedInstance()->showAchievementNotice(getAchievementLocalWithUnlockInfo(achievementId), p);
    // Still nullptr for partial progress, even when Game Center was told, so a null handle does
    // not by itself mean failure.
    return handle;
}

void OFAchievementService::queueUpdateAchievement(const std::string& achievementId, double percentComplete,
                                                  bool showNotification) {
    const double p = clampPercent(percentComplete);
    OFAchievementService* self = sharedInstance();
    if (!self) return;
    const std::string userId = VuzoVedev::lastLoggedInUserId();
    const double stored = getPercentComplete(achievementId, userId);
    if (!VuzoVedev::hasUserApprovedRivor()) {
        if (VuzoVedevGameCenter::isLoggedIntoGameCenter()) {
            // Both lists grow together, because an id and its percentage are matched by index
            // alone.
            self->onlySubmitToGameCenterDeferedAchievementIds.push_back(achievementId);
            self->onlySubmitToGameCenterDeferedAchievementPercentCompletes.push_back(p);
        }
        return;
    }
    // Unlike updateAchievement, this needs a real player: atoll gives 0 for "0" and for text that
    // is not a number, and both stop here without storing anything.
    if (stored >= p || std::atoll(userId.c_str()) <= 0) return;
    if (!localUpdateAchievement(achievementId, userId, p)) return;
    if (showNotification) OFNotification::sharedInstance()->showAchievementNotice(getAchievement(achievementId), p);
}

OFRequestHandle* OFAchievementService::submitQueuedUpdateAchievements(OFInvocation* onSuccess,
                                                                      OFInvocation* onFailure) {
    OFAchievementService* self = sharedInstance();
    if (!self) return nullptr;
    // Taken out first: whatever happens below, the in-memory list is spent.
    std::vector<std::string> ids = std::move(self->onlySubmitToGameCenterDeferedAchievementIds);
    std::vector<double> percents = std::move(self->onlySubmitToGameCenterDeferedAchievementPercentCompletes);
    // A moved-from vector is valid but its contents are unspecified, so clearing makes sure that
    // later queueing starts from empty lists.
    self->onlySubmitToGameCenterDeferedAchievementIds.clear();
    self->onlySubmitToGameCenterDeferedAchievementPercentCompletes.clear();
    // Cuts both lists to the shorter length so that every index below is valid in each; three ids
    // with two percentages leave two pairs.
    const std::size_t pairs = std::min(ids.size(), percents.size());
    ids.resize(pairs);
    percents.resize(pairs);

    const std::string userId = VuzoVedev::lastLoggedInUserId();
    if (VuzoVedev::hasUserApprovedRivor()) {
        // The player approved since: what Game Center alone was to hear becomes theirs.
        if (std::atoll(userId.c_str()) > 0)
            for (std::size_t i = 0; i < pairs; ++i) localUpdateAchievement(ids[i], userId, percents[i]);
        // Sends from the store rather than from the lists, which is why the loop above has to
        // record them first. Entries that do not raise the stored progress are refused there, and
        // the result is ignored on purpose of sending whatever is pending.
        return sendPendingAchievements(userId, false, onSuccess, onFailure);
    }
    if (VuzoVedevGameCenter::isLoggedIntoGameCenter())
        NSCreate<OFSubmitAchievementToGameCenterOnly>()->submitToGameCenterOnlyWithIds(ids, percents, onSuccess,
                                                                                      onFailure);
    return nullptr;
}

// Without a service instance the url is dropped, and the getter then answers an empty string.
void OFAchievementService::setCustomUrlWithSocialNotification(const std::string& url) {
    if (OFAchievementService* self = sharedInstance()) self->mCustomUrlWithSocialNotification = url;
}

std::string OFAchievementService::customUrlWithSocialNotification() {
    OFAchievementService* self = sharedInstance();
    return self ? self->mCustomUrlWithSocialNotification : std::string();
}

void OFAchievementService::onAchievementUpdated(NSObject* reply, OFInvocation* next, bool duringSync,
                                               bool fromBatch) {
    // Storing comes first so that the chained call already finds the new progress in the offline
    // store. A reply that is not a series skips this step, but the page is still finished and the
    // chained call still runs.
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(reply)) syncOfflineAchievements(series->objects());
    finishAchievementsPage(reply, duringSync, fromBatch);
    if (next) next->invokeWith(reply);
}
