/*
 * Forwards each kind of notice to the class-level show call of the banner view that draws it.
 * install() hands OFNotification the one presenter, which has no state of its own.
 */
#include "OFNotificationBannerPresenter.h"

#include "OFAchievementNotificationView.h"
#include "OFChallengeNotificationView.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFServerNotificationView.h"

void OFNotificationBannerPresenter::install() {
    // A static local is made on the first call and lives until the program ends, so the pointer
    // given to OFNotification stays valid.
    static OFNotificationBannerPresenter presenter;
    OFNotification::setBanners(&presenter);
}

void OFNotificationBannerPresenter::showText(OFNotificationData* notice, const std::string& status, UIView* view) {
    // The notice is read here, so a null one shows nothing.
    if (notice) OFNotificationView::showNotificationWithText(notice->notificationText(), notice->imageName(), status, view);
}

void OFNotificationBannerPresenter::showRequest(OFOAuthAPIRequestLoader* loader, OFNotificationData* notice,
                                                UIView* view) {
    // A null notice is passed on: the request has to run anyway, and the view then uses an empty
    // text.
    OFNotificationView::showNotificationWithRequest(loader, notice, view);
}

void OFNotificationBannerPresenter::showAchievement(OFUnlockedAchievementNotificationData* data, UIView* view) {
    OFAchievementNotificationView::showAchievementNotice(data, view);
}

void OFNotificationBannerPresenter::showChallenge(OFReceivedChallengeNotificationData* data, UIView* view) {
    OFChallengeNotificationView::showChallengeNotice(data, view);
}

void OFNotificationBannerPresenter::showServer(OFServerNotification* notification, UIView* view) {
    OFServerNotificationView::showServerNotification(notification, view);
}
