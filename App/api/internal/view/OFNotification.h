#pragma once
// The one entry point of in-game banners. It asks the game whether a notice
// may show (the gate), picks the banner and hands it the application's top
// window. The show operations may be called from any thread: they run on
// the main thread (at once there, else on its run loop's next turn).
//
// The gate: a disabled client or a notification delegate that refuses the
// notice shows nothing and tells the delegate (handleDisallowedNotification);
// with no top window nothing shows and no delegate hears of it; otherwise
// the delegate hears notificationWillShow and the banner shows.
//
// The notices that passed the gate's question are kept in a short history
// (texts as plain text) that tests read, whether or not a window took them.
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFNotificationData.h"

class OFAchievement;
class OFChallengeToUser;
class OFNotificationBanners;
class OFOAuthAPIRequestLoader;
class OFServerNotification;
class UIView;

class OFNotification : public NSObject {
    NS_CLASS(OFNotification, NSObject)

    static OFNotification* sharedInstance();

    // The banner classes (not owned; nullptr: gate only, no banner is built).
    static void setBanners(OFNotificationBanners* banners);
    static OFNotificationBanners* banners();

    // The gate's parts (main thread).
    bool allowNotice(OFNotificationData* notice);
    void onNotificationWillShow(OFNotificationData* notice);
    void handleDisallowedNotification(OFNotificationData* notice);

    // Dropped, without any delegate call, while the dashboard's hub is open.
    void showBackgroundNotice(OFNotificationData* notice, const std::string& status = "");
    // Starts the loader; its banner shows when it ends. Refused or without a
    // window the request still starts, without a banner.
    void showBackgroundNoticeForLoader(OFOAuthAPIRequestLoader* loader, OFNotificationData* notice);
    void showAchievementNotice(OFAchievement* achievement, double percentComplete);
    void showChallengeNotice(OFChallengeToUser* challenge);
    // Category and type of the stored default notice when there is one, else 8 and 0.
    void showServerNotification(OFServerNotification* notification);

    // The notice held back until the next successful server action.
    void setDefaultBackgroundNotice(OFNotificationData* notice, const std::string& status = "");
    void clearDefaultNotice();
    // Shows the stored pair when there is one; always clears it.
    void showDefaultNotice();
    OFNotificationData* defaultBackgroundNotice() const;
    std::string defaultStatus() const;

    // What passed the gate's question, oldest first (at most the last 64).
    std::vector<std::string> shownTexts() const;
    // The background notices among them (category and type kept).
    std::vector<Ref<OFNotificationData>> shownNotices() const;
    void clearShownTexts();

private:
    // Runs the gate; answers the window to show in, or nullptr to stop.
    UIView* passGate(OFNotificationData* notice, bool background);
    void record(OFNotificationData* notice, bool background);

    mutable std::mutex mLock;
    std::vector<std::string> mShown;
    std::vector<Ref<OFNotificationData>> mShownNotices;
    Ref<OFNotificationData> mDefaultNotice;
    std::string mDefaultStatus;
};
