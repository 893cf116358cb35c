#pragma once
// The banner classes as the notification gate sees them. The banners are
// views of the screens' library, which sits above the client; it installs
// its presenter here (OFNotification::setBanners) so that the client's
// services reach the banners without depending on the screens.
#include <string>

class OFAchievement;
class OFNotificationData;
class OFOAuthAPIRequestLoader;
class OFReceivedChallengeNotificationData;
class OFServerNotification;
class OFUnlockedAchievementNotificationData;
class UIView;

class OFNotificationBanners {
public:
    virtual ~OFNotificationBanners() = default;
    // A text banner with the notice's text and image and a status image ("" none).
    virtual void showText(OFNotificationData* notice, const std::string& status, UIView* view) = 0;
    // A banner that shows when the request ends; starts the request.
    virtual void showRequest(OFOAuthAPIRequestLoader* loader, OFNotificationData* notice, UIView* view) = 0;
    virtual void showAchievement(OFUnlockedAchievementNotificationData* data, UIView* view) = 0;
    virtual void showChallenge(OFReceivedChallengeNotificationData* data, UIView* view) = 0;
    virtual void showServer(OFServerNotification* notification, UIView* view) = 0;
};
