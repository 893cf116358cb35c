/*
 * Fills an achievement banner and holds it back until its icon is settled. showAchievementNotice
 * loads the banner and schedules configureWithNotificationData, which either finishes at once or
 * leaves the finish to the icon's download. Both ways end in _iconFinishedDownloading, the one
 * place here where the banner is presented or given up.
 */
#include "OFAchievementNotificationView.h"

#include "Foundation/NSStringFormat.h"
#include "OFAchievement.h"
#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFUnlockedAchievementNotificationData.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFAchievementNotificationView, OFNotificationView,
    cls.field("achievementValueText", &OFAchievementNotificationView::achievementValueText_);
    cls.method("_iconFinishedDownloading", &OFAchievementNotificationView::_iconFinishedDownloading);
)

void OFAchievementNotificationView::showAchievementNotice(OFUnlockedAchievementNotificationData* data, UIView* view) {
    OFAchievementNotificationView* banner = loadBanner<OFAchievementNotificationView>(notificationViewName());
    if (!banner || !data || !view) return;
    // The configuration runs later, so the closure holds its own references to banner, notice and
    // host; bare pointers might be dead by then.
    Ref<UIView> host = view;
    Ref<OFUnlockedAchievementNotificationData> notice = data;
    scheduleConfiguration(banner, [banner = Ref<OFAchievementNotificationView>(banner), notice, host] {
        banner->configureWithNotificationData(notice, host);
    });
}

void OFAchievementNotificationView::configureWithNotificationData(OFUnlockedAchievementNotificationData* data,
                                                                  UIView* view) {
    _setPresentationView(view);
    _calcFrameAndTransform();
    if (notice_) notice_->setText(data ? data->notificationText() : std::string());
    setupDefaultImages();
    if (notificationImage_) {
        notificationImage_->setDefaultImage(loadImage("OFUnlockedAchievementIcon.png"));
        notificationImage_->setUnframed(true);
    }
    OFInvocation* finished = OFInvocation::invocationForTarget(this, sel("_iconFinishedDownloading"));
    OFAchievement* unlocked = data ? data->unlockedAchievement() : nullptr;
    // Without an achievement the banner shows just the notice's text. achievement_ is cleared, so
    // that the accessor does not return one from an earlier configuration.
    if (!unlocked) {
        if (statusIndicator_) statusIndicator_->setHidden(true);
        if (achievementValueText_) achievementValueText_->setHidden(true);
        achievement_ = nullptr;
        finished->invoke();
        return;
    }
    achievement_ = unlocked;
    if (notice_) notice_->setText("'" + unlocked->title + "'");
    // Exactly 100 shows the gamer score; other values from 0 up show a percentage, cut and not
    // rounded, so 99.9 reads 99%. A negative value hides the text.
    const double percent = data->percentComplete();
    std::string status;
    if (percent == 100.0) {
        if (achievementValueText_) achievementValueText_->setText(NSFormat("%d", static_cast<int>(unlocked->gamerscore)));
        status = "OFRivorPointsWhite.png";
    } else if (percent >= 0.0) {
        if (achievementValueText_) achievementValueText_->setText(NSFormat("%d%%", static_cast<int>(percent)));
        status = "ORivorPercentLockWhite.png";
    } else if (achievementValueText_) {
        achievementValueText_->setHidden(true);
    }
    if (statusIndicator_) {
        statusIndicator_->setDefaultImage(loadImage(status));
        statusIndicator_->setUnframed(true);
    }
    if (notificationImage_) {
        // A bundled picture named after the achievement's id wins and needs no wait. Failing that,
        // the icon is downloaded; with no address either, the default icon set above stays.
        if (UIImage* icon = loadImage("AchievementIcon_" + unlocked->resourceId() + ".jpg")) {
            notificationImage_->setDefaultImage(icon);
        } else if (!unlocked->iconUrl.empty()) {
            // The invocation goes in before the address, so that it is in place even if the
            // picture arrives at once. The return leaves the banner unpresented until then.
            notificationImage_->setImageDownloadInvocation(finished);
            notificationImage_->setImageUrl(unlocked->iconUrl);
            return;
        }
    }
    finished->invoke();
}

void OFAchievementNotificationView::_iconFinishedDownloading() {
    // A host taken away while the icon downloaded gets no banner.
    if (_presentationViewWasRemoved()) _abandon();
    else _presentForDuration(kLongStay);
    // Dropped after use, so that a later load in the same image view does not present the banner
    // again.
    if (notificationImage_) notificationImage_->setImageDownloadInvocation(nullptr);
}
