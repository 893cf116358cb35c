#pragma once
// The notice of an unlocked (or advanced) achievement: "Achievement
// Unlocked!", category 6, type 4, with the achievement and its percentage.
#include "Foundation/Ref.h"
#include "OFNotificationData.h"

class OFAchievement;

class OFUnlockedAchievementNotificationData : public OFNotificationData {
    NS_CLASS(OFUnlockedAchievementNotificationData, OFNotificationData)

    // Autoreleased.
    static OFUnlockedAchievementNotificationData* dataWithAchievement(OFAchievement* achievement,
                                                                      double percentComplete);

    OFAchievement* unlockedAchievement() const { return mAchievement; }
    double percentComplete() const { return mPercentComplete; }

private:
    Ref<OFAchievement> mAchievement;
    double mPercentComplete = 0;
};
