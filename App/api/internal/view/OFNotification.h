#pragma once
// The presenter of in-game banners, as far as the server path reaches it: a
// server notification, the notice shown while a request of type 1 or 2
// runs, and a default notice kept for the next successful request. Each
// shown banner is handed to the main thread and kept in a short history
// (texts as plain text) that tests and the banner view read.
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFNotificationData.h"

class OFNotificationData;
class OFOAuthAPIRequestLoader;
class OFServerNotification;

class OFNotification : public NSObject {
    NS_CLASS(OFNotification, NSObject)

    static OFNotification* sharedInstance();

    // All callable from any thread.
    void showServerNotification(OFServerNotification* notification);
    void setDefaultBackgroundNotice(OFNotificationData* notice);
    void showDefaultNotice();
    // Starts the loader and shows the notice while it runs.
    void showBackgroundNoticeForLoader(OFOAuthAPIRequestLoader* loader, OFNotificationData* notice);
    void showBackgroundNotice(OFNotificationData* notice);

    // What was shown, oldest first (at most the last 64).
    std::vector<std::string> shownTexts() const;
    // The background notices among them, as shown (category and type kept).
    std::vector<Ref<OFNotificationData>> shownNotices() const;
    void clearShownTexts();

private:
    void record(const std::string& text);

    mutable std::mutex mLock;
    std::vector<std::string> mShown;
    std::vector<Ref<OFNotificationData>> mShownNotices;
    Ref<OFNotificationData> mDefaultNotice;
};
