/*
 * Fills an achievement along two paths: field by field from text through the registered setters,
 * or in one go from a local database row. dataDictionary maps each field key to a setter selector,
 * and the class registration binds that selector to a method, so a new field needs an entry in
 * both under the same selector. initWithLocalSQL goes past the setters and writes the members
 * directly, then asks OFAchievementService for the progress.
 */
#include "OFAchievement.h"

#include "Foundation/NSDate.h"
#include "Foundation/NSMutableDictionary.h"
#include "OFAchievementService.h"
#include "OFLeaderboard_Sync.h"
#include "OFResourceField.h"
#include "OFSqlQuery.h"
#include "VuzoVedev.h"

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
    cls.method("setPosition:", &OFAchievement::setPosition);)

OFService* OFAchievement::service() const { return OFAchievementService::sharedInstance(); }

NSDictionary* OFAchievement::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        // Retained because dictionary() answers an autoreleased object, while the static map has
        // to outlive the pool. It is built on the first call and shared by all achievements, so
        // callers must not change it.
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

bool OFAchievement::initWithLocalSQL(OFSqlQuery* row) {
    if (!OFResource::init()) return false;
    title = row->stringValue("title");
    description = row->stringValue("description");
    gamerscore = static_cast<unsigned>(row->intValue("gamerscore"));
    iconUrl = row->stringValue("icon_file_name");
    isSecret = row->boolValue("is_secret");
    position = static_cast<unsigned>(row->intValue("position"));
    startVersion = row->stringValue("start_version");
    endVersion = row->stringValue("end_version");
    const int64_t unlocked = row->int64Value("unlocked_date");
    // The column holds seconds since 1970; 0 or less counts as no date and leaves unlockDate null.
    if (unlocked > 0) unlockDate = NSDate::dateWithTimeIntervalSince1970(static_cast<double>(unlocked));
    // Has to come before the progress lookup below, which passes resourceId().
    setResourceId(row->stringValue("id"));
    const std::string user = VuzoVedev::lastLoggedInUserId();
    // Without a user id percentComplete keeps its default 0, and isUnlocked answers false even if
    // the row had an unlock date.
    if (!user.empty()) percentComplete = OFAchievementService::getPercentComplete(resourceId(), user);
    return true;
}
