/*
 * Describes an achievement, loads it from server fields or from an offline row, and reports or
 * queues its progress through the achievement service. Calls on one achievement aim their
 * invocations at that object, while the class-wide ones, deferred submission and Game Center sync,
 * aim at a shared target object. Both routes end in the private-style callbacks, which forward to
 * one process-wide delegate. Progress is a percentage, with 100 meaning unlocked.
 */
#include "OFAchievement.h"

#include "Foundation/NSDate.h"
#include "Foundation/NSMutableDictionary.h"
#include "OFAchievementService.h"
#include "OFLeaderboard_Sync.h"
#include "OFResourceField.h"
#include "OFSqlQuery.h"
#include "VuzoVedev.h"
#include "Foundation/NSArray.h"
#include "OFInvocation.h"
#include "OFRequestHandlesForModule.h"
#include "OFSubmitAchievementToGameCenterOnly.h"
#include "UIKit/UIImage.h"
#include "VuzoVedevGameCenter.h"

#include <atomic>

NS_IMPLEMENT_CLASS(OFAchievement, OFResource,
    cls.method("setTitle:", &OFAchievement::setTitle);
    cls.method("setDescription:", &OFAchievement::setDescription);
    cls.method("setGamerscore:", &OFAchievement::setGamerscore);
    cls.method("setIconUrl:", &OFAchievement::setIconUrl);
    cls.method("setIsSecret:", &OFAchievement::setIsSecret);
    cls.method("setPercentComplete:", &OFAchievement::setPercentComplete);
    cls.method("setUnlockDate:", &OFAchievement::setUnlockDate);
    cls.method("setIsUnlockedByComparedToUser:", &OFAchievement::setIsUnlockedByComparedToUser);
    cls.method("setComparedToUserId:", &OFAchievement::setComparedToUserId);
    cls.method("setEndVersion:", &OFAchievement::setEndVersion);
    cls.method("setStartVersion:", &OFAchievement::setStartVersion);
    cls.method("setPosition:", &OFAchievement::setPosition);
    cls.method("_updateProgressionSuccess", &OFAchievement::_updateProgressionSuccess);
    cls.method("_updateProgressionFailure", &OFAchievement::_updateProgressionFailure);
    cls.method("_submitDeferredSuccess", &OFAchievement::_submitDeferredSuccess);
    cls.method("_submitDeferredFailure", &OFAchievement::_submitDeferredFailure);
    cls.method("_forceSyncSuccess", &OFAchievement::_forceSyncSuccess);
    cls.method("_forceSyncFailure", &OFAchievement::_forceSyncFailure);
    cls.method("_getIconSuccess:", &OFAchievement::_getIconSuccess);
    cls.method("_getIconFailure", &OFAchievement::_getIconFailure);)

OFService* OFAchievement::service() const { return OFAchievementService::sharedInstance(); }

NSDictionary* OFAchievement::dataDictionary() const {
    // Built once and retained, then shared by every achievement. Each selector named here must
    // also appear in the registration above, or the field has no method to reach.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        auto add = [&](const char* key, const char* setter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter)), key);
        };
        add("title", "setTitle:");
        add("description", "setDescription:");
        add("gamerscore", "setGamerscore:");
        add("icon_url", "setIconUrl:");
        add("is_secret", "setIsSecret:");
        add("percent_complete", "setPercentComplete:");
        add("unlock_date", "setUnlockDate:");
        add("is_unlocked_by_compared_to_user", "setIsUnlockedByComparedToUser:");
        add("compared_to_user_id", "setComparedToUserId:");
        add("end_version", "setEndVersion:");
        add("start_version", "setStartVersion:");
        add("position", "setPosition:");
        return m;
    }();
    return map;
}

void OFAchievement::setUnlockDate(const std::string& v) { unlockDate = OFLeaderboard_Sync::dateFromZonedText(v); }

// Reads the row the query currently stands on, so it has to run before that statement is stepped
// or reset. Returns false, with no column read, if the base initialisation fails.
bool OFAchievement::initWithLocalSQL(OFSqlQuery* row) {
    if (!OFResource::init()) return false;
    title = row->stringValue("title");
    description = row->stringValue("description");
    gamerscore = static_cast<unsigned>(row->intValue("gamerscore"));
    // The offline column is icon_file_name, whereas the server field is icon_url; both end up in
    // iconUrl, which getIcon later passes on.
    iconUrl = row->stringValue("icon_file_name");
    isSecret = row->boolValue("is_secret");
    position = static_cast<unsigned>(row->intValue("position"));
    startVersion = row->stringValue("start_version");
    endVersion = row->stringValue("end_version");
    const int64_t unlocked = row->int64Value("unlocked_date");
    // The column holds seconds since 1970. Zero or less leaves unlockDate alone, so a locked
    // achievement does not appear as unlocked on 1 January 1970.
    if (unlocked > 0) unlockDate = NSDate::dateWithTimeIntervalSince1970(static_cast<double>(unlocked));
    setResourceId(row->stringValue("id"));
    const std::string user = VuzoVedev::lastLoggedInUserId();
    // The progress is not in this row but is looked up by achievement and player, so the resource
    // id must be set first. With no last logged-in player, percentComplete keeps its initial
    // value.
    if (!user.empty()) percentComplete = OFAchievementService::getPercentComplete(resourceId(), user);
    return true;
}

namespace {
std::atomic<OFAchievementDelegate*> g_achievementDelegate{nullptr};
// The class's invocations aim at one object that lives for the process.
OFAchievement* achievementClassTarget() {
    // Static methods have no instance for an invocation to aim at, so this one stands in. It
    // represents no real achievement: it has no id, and the callbacks used with it do not hand it
    // to the delegate.
    static OFAchievement* one = NSMake<OFAchievement>([](OFAchievement* a) { return a->init(); });
    return one;
}
OFRequestHandle* registeredForAchievement(OFRequestHandle* handle) {
    // Files the request under the class so that setDelegate(nullptr) can cancel it. A null handle,
    // meaning there is nothing to cancel, is passed through unregistered.
    if (handle) OFRequestHandlesForModule::addHandle(handle, OFAchievement::staticClass());
    return handle;
}
}  // namespace

void OFAchievement::setDelegate(OFAchievementDelegate* delegate) {
    // Cleared before cancelling, so callbacks that arrive during the cancellation find no
    // delegate.
    g_achievementDelegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}
OFAchievementDelegate* OFAchievement::delegate() { return g_achievementDelegate; }

OFAchievement* OFAchievement::achievement(const std::string& achievementId) {
    // The offline store is preferred because it also supplies the unlock information. An id it
    // does not know still yields an object, but one that was given only its id, without title or
    // progress.
    if (OFAchievement* local = OFAchievementService::getAchievementLocalWithUnlockInfo(achievementId)) return local;
    return NSMakeAutoreleased<OFAchievement>([&](OFAchievement* a) { return a->initWithId(achievementId); });
}

NSArray* OFAchievement::achievements() { return OFAchievementService::getAchievementsLocal(); }

OFRequestHandle* OFAchievement::submitDeferredAchievements() {
    OFAchievement* target = achievementClassTarget();
    return registeredForAchievement(OFAchievementService::submitQueuedUpdateAchievements(
        OFInvocation::invocationForTarget(target, sel("_submitDeferredSuccess")),
        OFInvocation::invocationForTarget(target, sel("_submitDeferredFailure"))));
}

void OFAchievement::forceSyncGameCenterAchievements() {
    OFAchievement* target = achievementClassTarget();
    // This failure is reported to the delegate before the method returns, and the sync flag at the
    // end is left untouched.
    if (!VuzoVedevGameCenter::isLoggedIntoGameCenter()) {
        target->_forceSyncFailure();
        return;
    }
    // Parallel lists: percents[i] belongs to ids[i], so both must grow together.
    std::vector<std::string> ids;
    std::vector<double> percents;
    // Only achievements with some progress are collected. With progress of 0, 40 and 100, the last
    // two are sent, so partial progress counts as well as unlocks.
    if (NSArray* all = achievements())
        for (unsigned i = 0; i < all->count(); ++i)
            if (auto* a = dynamic_cast<OFAchievement*>(all->objectAtIndex(i)); a && a->percentComplete > 0) {
                ids.push_back(a->resourceId());
                percents.push_back(a->percentComplete);
            }
    // Having nothing to send counts as success and is reported at once, without a submission.
    if (ids.empty())
        target->_forceSyncSuccess();
    else
        NSCreate<OFSubmitAchievementToGameCenterOnly>()->submitToGameCenterOnlyWithIds(
            ids, percents, OFInvocation::invocationForTarget(target, sel("_forceSyncSuccess")),
            OFInvocation::invocationForTarget(target, sel("_forceSyncFailure")));
    // Set as soon as the submission is handed over, not when its result arrives, and also when
    // there was nothing to send.
    VuzoVedev::setSynchWithGameCenterAchievements(true);
}

void OFAchievement::setCustomUrlForSocialNotificaion(const std::string& url) {
    OFAchievementService::setCustomUrlWithSocialNotification(url);
}

OFRequestHandle* OFAchievement::updateProgressionComplete(double percent, bool showNotification) {
    // The outcome comes back to this same object, which lets the delegate be told which
    // achievement it concerns.
    return registeredForAchievement(OFAchievementService::updateAchievement(
        resourceId(), percent, showNotification,
        OFInvocation::invocationForTarget(this, sel("_updateProgressionSuccess")),
        OFInvocation::invocationForTarget(this, sel("_updateProgressionFailure"))));
}
// Unlocking is just progress of 100 percent; the scale runs to 100.0, not 1.0. No notification is
// requested.
OFRequestHandle* OFAchievement::unlock() { return updateProgressionComplete(100.0, false); }
void OFAchievement::deferUpdateProgressionComplete(double percent, bool showNotification) {
    // Only queues the update: there is no handle and no delegate call for it here.
    // submitDeferredAchievements sends the queue later and reports on it as a whole.
    OFAchievementService::queueUpdateAchievement(resourceId(), percent, showNotification);
}
void OFAchievement::unlockAndDefer() { deferUpdateProgressionComplete(100.0, false); }

OFRequestHandle* OFAchievement::getIcon() {
    // The class is passed along so that the image request belongs to the same group that clearing
    // the delegate cancels.
    return VuzoVedev::getImageFromUrl(iconUrl, staticClass(),
                                      OFInvocation::invocationForTarget(this, sel("_getIconSuccess:")),
                                      OFInvocation::invocationForTarget(this, sel("_getIconFailure")));
}

void OFAchievement::_updateProgressionSuccess() {
    // The delegate is loaded once and tested, as it may be cleared from elsewhere between two
    // reads. The callbacks below follow the same pattern and do nothing without a delegate.
    if (auto* d = delegate()) d->didUpdateProgressionCompleteOFAchievement(this);
}
void OFAchievement::_updateProgressionFailure() {
    if (auto* d = delegate()) d->didFailUpdateProgressionCompleteOFAchievement(this);
}
void OFAchievement::_submitDeferredSuccess() {
    // No achievement is passed, because this runs on the shared target and speaks for the whole
    // queue.
    if (auto* d = delegate()) d->didSubmitDeferredAchievements();
}
void OFAchievement::_submitDeferredFailure() {
    if (auto* d = delegate()) d->didFailSubmittingDeferredAchievements();
}
void OFAchievement::_forceSyncSuccess() {
    if (auto* d = delegate()) d->didForceSyncGameCenterAchievements();
}
void OFAchievement::_forceSyncFailure() {
    if (auto* d = delegate()) d->didFailForceSyncGameCenterAchievements();
}
void OFAchievement::_getIconSuccess(UIImage* image) {
    if (auto* d = delegate()) d->didGetIcon(image, this);
}
void OFAchievement::_getIconFailure() {
    if (auto* d = delegate()) d->didFailGetIconOFAchievement(this);
}
