/*
 * Fills a notification banner from a server notification and presents it once its pictures are
 * settled. The static entry point clears the default notice, loads a banner and schedules its
 * configuration, which sets the geometry, starts the downloads, fills the labels and then compares
 * two counters. miDownloadsNeeded counts the downloads asked for and miDownloadsDone those that
 * have reported back; the banner is presented when they are equal, either at the end of
 * configuration or from the last download callback. settingUpView keeps that callback from
 * presenting while configuration is still running.
 */
#include "OFServerNotificationView.h"

#include <cmath>

#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFNotification.h"
#include "OFServerNotification.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFServerNotificationView, OFNotificationView,
    cls.field("icon", &OFServerNotificationView::icon_);
    cls.field("twoLineTopLabel", &OFServerNotificationView::twoLineTopLabel_);
    cls.field("twoLineBottomLabel", &OFServerNotificationView::twoLineBottomLabel_);
    cls.field("numberLabel", &OFServerNotificationView::numberLabel_);
    cls.field("smallRivorIconForNumber", &OFServerNotificationView::smallRivorIconForNumber_);
    cls.method("_imageFinishedDownloading", &OFServerNotificationView::_imageFinishedDownloading);
)

void OFServerNotificationView::showServerNotification(OFServerNotification* notification, UIView* view) {
    if (!notification) return;
    OFNotification::sharedInstance()->clearDefaultNotice();
    OFServerNotificationView* banner = loadBanner<OFServerNotificationView>(notificationViewName());
    // By this point the default notice is already cleared, even if no banner could be loaded or
    // there is no view to show it in.
    if (!banner || !view) return;
    // The lambda holds counted references to the banner, the notification and the host view, so
    // all three stay alive until it has run, however late that is.
    Ref<UIView> host = view;
    Ref<OFServerNotification> held = notification;
    scheduleConfiguration(banner, [banner = Ref<OFServerNotificationView>(banner), held, host] {
        banner->configureServerNotification(held, host);
    });
}

void OFServerNotificationView::configureServerNotification(OFServerNotification* notification, UIView* view) {
    if (!notification) return;
    _setPresentationView(view);
    _calcFrameAndTransform();
    // A download may report back while the next ones are still being requested. Without this flag
    // the first could make the counters 1 and 1 and present a half-filled banner.
    settingUpView = true;
    _loadImagesWithNotification(notification);
    _updateText(notification);
    _updateNumber(notification);
    settingUpView = false;
    // With no downloads this is 0 == 0 and the banner is presented at once. With two requested and
    // one finished it is 2 against 1, and _imageFinishedDownloading presents it later.
    if (miDownloadsNeeded == miDownloadsDone) _presentForDuration(kLongStay);
}

void OFServerNotificationView::_loadImagesWithNotification(OFServerNotification* n) {
    for (OFImageView* v : {backgroundImage_.get(), statusIndicator_.get(), icon_.get()})
        if (v) v->setUnframed(true);
    _setImageViewImage(backgroundImage_, "OFNotificationBackground.png", n->backgroundDefaultImage(),
                       n->backgroundImage());
    _setImageViewImage(statusIndicator_, kFailureStatus, n->statusDefaultImage(), n->statusImage());
    _setImageViewImage(icon_, "OFProfileIconDefaultSelf.png", n->iconDefaultImage(), n->iconImage());
}

void OFServerNotificationView::_setImageViewImage(OFImageView* imageView, const std::string& backupDefaultImage,
                                                  const std::string& defaultImageName,
                                                  const std::string& desiredImageUrl) {
    if (!imageView) return;
    // With neither a resource nor a URL the view is hidden, the backup picture is not used and no
    // download is counted.
    if (defaultImageName.empty() && desiredImageUrl.empty()) {
        imageView->setHidden(true);
        return;
    }
    // The backup goes in first, so it remains if the named resource can't be loaded.
    imageView->setDefaultImage(loadImage(backupDefaultImage));
    if (!defaultImageName.empty()) {
        if (UIImage* image = loadImage(defaultImageName)) {
            UIImage* current = backgroundImage_ ? backgroundImage_->image() : nullptr;
            const float width = current ? current->size().width : image->size().width;
            // Leaves 18 points outside the left cap: a width of 200 gives a cap of 182, and a
            // width of 10 gives -8, which is raised to 0.
            const int cap = std::max(0, static_cast<int>(std::trunc(width - 18.0)));
            imageView->setDefaultImage(image->stretchableImageWithLeftCapWidth(cap, 0));
            imageView->setContentMode(UIViewContentModeScaleToFill);
            imageView->setShouldScaleImageToFillRect(true);
        }
    }
    if (desiredImageUrl.empty()) return;
    // The count and the callback are in place before the URL is set, so a download that ends
    // inside setImageUrl is still counted and heard.
    ++miDownloadsNeeded;
    imageView->setImageDownloadInvocation(OFInvocation::invocationForTarget(this, sel("_imageFinishedDownloading")));
    imageView->setImageUrl(desiredImageUrl);
}

void OFServerNotificationView::_updateText(OFServerNotification* n) {
    // Starts with all three labels hidden, then reveals one layout: text alone uses notice_, text
    // with detail uses the two-line pair. With empty text nothing is revealed, even if there is a
    // detail.
    for (UILabel* label : {notice_.get(), twoLineTopLabel_.get(), twoLineBottomLabel_.get()})
        if (label) label->setHidden(true);
    if (!n->text().empty() && n->detail().empty()) {
        if (notice_) {
            notice_->setText(n->text());
            notice_->setHidden(false);
        }
    } else if (!n->text().empty() && !n->detail().empty()) {
        if (twoLineTopLabel_) {
            twoLineTopLabel_->setText(n->text());
            twoLineTopLabel_->setHidden(false);
        }
        if (twoLineBottomLabel_) {
            twoLineBottomLabel_->setText(n->detail());
            twoLineBottomLabel_->setHidden(false);
        }
    }
}

void OFServerNotificationView::_updateNumber(OFServerNotification* n) {
    if (!n->score().empty()) {
        if (numberLabel_) numberLabel_->setText(n->score());
        return;
    }
    if (numberLabel_) numberLabel_->setHidden(true);
    if (smallRivorIconForNumber_) smallRivorIconForNumber_->setHidden(true);
}

void OFServerNotificationView::_imageFinishedDownloading() {
    ++miDownloadsDone;
    // With two downloads needed, the first call stops at 1 against 2 and the second presents.
    // During setup even equal counts return here, because configureServerNotification compares
    // them again when it ends.
    if (miDownloadsDone != miDownloadsNeeded || settingUpView) return;
    _presentForDuration(kLongStay);
    // Once presented, the views drop their invocations, so a later load in one of them can't call
    // back and raise miDownloadsDone past the needed count.
    if (backgroundImage_) backgroundImage_->setImageDownloadInvocation(nullptr);
    if (statusIndicator_) statusIndicator_->setImageDownloadInvocation(nullptr);
    if (icon_) icon_->setImageDownloadInvocation(nullptr);
}
