/*
 * Builds an autoreleased notification whose text, category and type are fixed, so that only the
 * achievement and its percentage vary from one notice to the next.
 */
#include "OFUnlockedAchievementNotificationData.h"

#include "OFAchievement.h"

NS_IMPLEMENT_CLASS(OFUnlockedAchievementNotificationData, OFNotificationData)

OFUnlockedAchievementNotificationData* OFUnlockedAchievementNotificationData::dataWithAchievement(
    OFAchievement* achievement, double percentComplete) {
    return NSMakeAutoreleased<OFUnlockedAchievementNotificationData>([&](OFUnlockedAchievementNotificationData* d) {
        d->setNotificationText("Achievement Unlocked!");
        d->setNotificationCategory(6);
        d->setNotificationType(4);
        // Held in a Ref, so the achievement lives as long as the notice that refers to it.
        d->mAchievement = achievement;
        d->mPercentComplete = percentComplete;
        return true;
    });
}
