#pragma once
// Connects the notification gate to the banner views: install() once at
// start-up makes every notice that passes the gate a banner on the top window.
#include "OFNotificationBanners.h"

class OFNotificationBannerPresenter : public OFNotificationBanners {
public:
    static void install();

    void showText(OFNotificationData* notice, const std::string& status, UIView* view) override;
    void showRequest(OFOAuthAPIRequestLoader* loader, OFNotificationData* notice, UIView* view) override;
    void showAchievement(OFUnlockedAchievementNotificationData* data, UIView* view) override;
    void showChallenge(OFReceivedChallengeNotificationData* data, UIView* view) override;
    void showServer(OFServerNotification* notification, UIView* view) override;
};
