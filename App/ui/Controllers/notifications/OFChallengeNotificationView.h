#pragma once
// The banner of a challenge received: who challenged, with their picture and
// the challenge's icon; it waits for the icon's download when there is one,
// and stays 4 s.
#include "Foundation/Ref.h"
#include "OFNotificationView.h"

class OFChallengeToUser;
class OFReceivedChallengeNotificationData;

class OFChallengeNotificationView : public OFNotificationView {
    NS_CLASS(OFChallengeNotificationView, OFNotificationView)

    static std::string notificationViewName() { return "ChallengeNotificationView"; }

    static void showChallengeNotice(OFReceivedChallengeNotificationData* data, UIView* view);
    void configureWithNotificationData(OFReceivedChallengeNotificationData* data, UIView* view);
    void _iconFinishedDownloading();

    OFChallengeToUser* challengeToUser() const { return challengeToUser_; }
    OFImageView* challengeIcon() const { return challengeIcon_; }
    OFImageView* challengerProfileImage() const { return challengerProfileImage_; }
    UILabel* challengerText() const { return challengerText_; }

private:
    Ref<OFChallengeToUser> challengeToUser_;
    Ref<OFImageView> challengeIcon_;
    Ref<OFImageView> challengerProfileImage_;
    Ref<UILabel> challengerText_;
};
