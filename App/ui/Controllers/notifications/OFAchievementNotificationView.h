#pragma once
// The banner of an unlocked or advanced achievement: its title, the gamer
// score (unlocked) or the percentage reached, and its icon. It waits for the
// icon's download when the bundle has no picture for it, and stays 4 s.
#include "Foundation/Ref.h"
#include "OFNotificationView.h"

class OFAchievement;
class OFUnlockedAchievementNotificationData;

class OFAchievementNotificationView : public OFNotificationView {
    NS_CLASS(OFAchievementNotificationView, OFNotificationView)

    static std::string notificationViewName() { return "AchievementNotificationView"; }

    static void showAchievementNotice(OFUnlockedAchievementNotificationData* data, UIView* view);
    void configureWithNotificationData(OFUnlockedAchievementNotificationData* data, UIView* view);
    void _iconFinishedDownloading();

    OFAchievement* achievement() const { return achievement_; }
    UILabel* achievementValueText() const { return achievementValueText_; }

private:
    Ref<OFAchievement> achievement_;
    Ref<UILabel> achievementValueText_;
};
