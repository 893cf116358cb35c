/*
 * Fills a banner for a received challenge and presents it when the challenge's icon has arrived,
 * or at once if there is none to fetch. showChallengeNotice loads the banner and schedules
 * configureWithNotificationData; every path from there leads to _iconFinishedDownloading, which
 * presents the banner or abandons it.
 */
#include "OFChallengeNotificationView.h"

#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeToUser.h"
#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFReceivedChallengeNotificationData.h"
#include "OFUser.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFChallengeNotificationView, OFNotificationView,
    cls.field("challengeIcon", &OFChallengeNotificationView::challengeIcon_);
    cls.field("challengerProfileImage", &OFChallengeNotificationView::challengerProfileImage_);
    cls.field("challengerText", &OFChallengeNotificationView::challengerText_);
    cls.method("_iconFinishedDownloading", &OFChallengeNotificationView::_iconFinishedDownloading);
)

void OFChallengeNotificationView::showChallengeNotice(OFReceivedChallengeNotificationData* data, UIView* view) {
    OFChallengeNotificationView* banner = loadBanner<OFChallengeNotificationView>("ChallengeNotificationView");
    if (!banner || !data || !view) return;
    // These references are captured by the closure and keep the host and the notice alive until
    // the scheduled configuration runs.
    Ref<UIView> host = view;
    Ref<OFReceivedChallengeNotificationData> notice = data;
    scheduleConfiguration(banner, [banner = Ref<OFChallengeNotificationView>(banner), notice, host] {
        banner->configureWithNotificationData(notice, host);
    });
}

void OFChallengeNotificationView::configureWithNotificationData(OFReceivedChallengeNotificationData* data,
                                                                UIView* view) {
    _setPresentationView(view);
    _calcFrameAndTransform();
    if (notice_) notice_->setText(data ? data->notificationText() : std::string());
    setupDefaultImages();
    // Set before any download, so that the banner has a picture even when the challenge brings no
    // icon.
    if (challengeIcon_) challengeIcon_->setDefaultImage(loadImage("OFDefaultChallengeIcon.png"));
    OFInvocation* finished = OFInvocation::invocationForTarget(this, sel("_iconFinishedDownloading"));
    OFChallengeToUser* received = data ? data->receivedChallengeToUser() : nullptr;
    // With no challenge to show, the parts about the challenger are hidden, the notice's own text
    // stays and the banner is finished straight away.
    if (!received) {
        if (statusIndicator_) statusIndicator_->setHidden(true);
        if (challengerProfileImage_) challengerProfileImage_->setHidden(true);
        if (challengerText_) challengerText_->setHidden(true);
        challengeToUser_ = nullptr;
        finished->invoke();
        return;
    }
    challengeToUser_ = received;
    OFChallenge* challenge = received->getChallenge();
    // Each step down from the received challenge may yield null. A missing challenge leaves both
    // challenger and definition null, and the banner is still presented, with the default icon.
    OFUser* challenger = challenge ? challenge->getChallenger() : nullptr;
    // Put in place ahead of setImageUrl below, so that the end of the download finds it.
    if (challengeIcon_) challengeIcon_->setImageDownloadInvocation(finished);
    if (challengerProfileImage_) {
        challengerProfileImage_->setUseSharpCorners(true);
        challengerProfileImage_->useProfilePictureFromUser(challenger);
    }
    if (challengerText_) challengerText_->setText((challenger ? challenger->name() : std::string()) + " has challenged you!");
    OFChallengeDefinition* definition = challenge ? challenge->getChallengeDefinition() : nullptr;
    // Only a definition with an icon address, and a view to show it in, is worth waiting for. The
    // return then leaves the presenting to the download; otherwise the call below does it now.
    if (definition && !definition->iconUrl().empty() && challengeIcon_) {
        challengeIcon_->setImageUrl(definition->iconUrl());
        return;
    }
    _iconFinishedDownloading();
}

void OFChallengeNotificationView::_iconFinishedDownloading() {
    // A host taken away while the icon downloaded gets no banner.
    if (_presentationViewWasRemoved()) _abandon();
    else _presentForDuration(kLongStay);
    // The invocation was set whether or not a download followed, so it is cleared on both paths;
    // left in, a later image load could present the banner again.
    if (challengeIcon_) challengeIcon_->setImageDownloadInvocation(nullptr);
}
