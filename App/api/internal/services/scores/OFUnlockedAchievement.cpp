/*
 * Maps the fields of an "unlocked_achievement" reply to setters, with the achievement itself read
 * as a nested resource.
 */
#include "OFUnlockedAchievement.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFAchievement.h"
#include "OFAchievementService.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFUnlockedAchievement, OFResource,
    cls.method("setAchievement:", &OFUnlockedAchievement::setAchievement);
    cls.method("setPercentComplete:", &OFUnlockedAchievement::setPercentComplete);
    cls.method("setResult:", &OFUnlockedAchievement::setResult);)

OFService* OFUnlockedAchievement::service() const { return OFAchievementService::sharedInstance(); }

void OFUnlockedAchievement::setAchievement(OFAchievement* a) { achievement = a; }

// The map is built on the first call and shared by every instance afterwards. It is retained
// because dictionary() returns an autoreleased object, which would otherwise be gone by a later
// call. Each selector named here has to match one registered in NS_IMPLEMENT_CLASS above.
NSDictionary* OFUnlockedAchievement::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::nestedResourceSetter(sel("setAchievement:"), nullptr, OFAchievement::staticClass()),
                     "achievement_definition");
        m->setObject(OFResourceField::fieldSetter(sel("setPercentComplete:")), "percent_complete");
        m->setObject(OFResourceField::fieldSetter(sel("setResult:")), "result");
        return m;
    }();
    return map;
}
