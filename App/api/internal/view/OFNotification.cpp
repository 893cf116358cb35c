#include "OFNotification.h"

#include "OFLogging.h"
#include "OFNotificationData.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFServerNotification.h"

NS_IMPLEMENT_CLASS(OFNotification, NSObject)

OFNotification* OFNotification::sharedInstance() {
    // Lives for the whole run: banners may be asked for from any thread at any time.
    static OFNotification* shared = NSMake<OFNotification>([](OFNotification* n) { return n->init(); });
    return shared;
}

void OFNotification::record(const std::string& text) {
    std::lock_guard<std::mutex> guard(mLock);
    mShown.push_back(text);
    if (mShown.size() > 64) mShown.erase(mShown.begin());
}

std::vector<std::string> OFNotification::shownTexts() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mShown;
}

void OFNotification::clearShownTexts() {
    std::lock_guard<std::mutex> guard(mLock);
    mShown.clear();
    mShownNotices.clear();
}

void OFNotification::showServerNotification(OFServerNotification* notification) {
    if (!notification) return;
    OFLog(kOFLogRankDiagnostic, "Server notification: %s", notification->text().c_str());
    record(notification->text());
}

void OFNotification::setDefaultBackgroundNotice(OFNotificationData* notice) {
    std::lock_guard<std::mutex> guard(mLock);
    mDefaultNotice = notice;
}

void OFNotification::showDefaultNotice() {
    Ref<OFNotificationData> notice;
    {
        std::lock_guard<std::mutex> guard(mLock);
        notice = mDefaultNotice;
        mDefaultNotice = nullptr;
    }
    if (notice) showBackgroundNotice(notice);
}

void OFNotification::showBackgroundNotice(OFNotificationData* notice) {
    if (!notice) return;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mShownNotices.emplace_back(notice);
        if (mShownNotices.size() > 64) mShownNotices.erase(mShownNotices.begin());
    }
    record(notice->notificationText());
}

std::vector<Ref<OFNotificationData>> OFNotification::shownNotices() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mShownNotices;
}

void OFNotification::showBackgroundNoticeForLoader(OFOAuthAPIRequestLoader* loader, OFNotificationData* notice) {
    showBackgroundNotice(notice);
    if (loader) loader->loadSynchronously(false);
}
