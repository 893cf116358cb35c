/*
 * Builds the banner payload for a received challenge, filling the inherited fields through their
 * setters because the base keeps them private, and holding a reference to the challenge itself.
 */
#include "OFReceivedChallengeNotificationData.h"

#include "OFChallengeToUser.h"

NS_IMPLEMENT_CLASS(OFReceivedChallengeNotificationData, OFNotificationData)

OFReceivedChallengeNotificationData* OFReceivedChallengeNotificationData::dataWithChallengeToUser(
    OFChallengeToUser* challenge) {
    return NSMakeAutoreleased<OFReceivedChallengeNotificationData>([&](OFReceivedChallengeNotificationData* d) {
        d->setNotificationText("New Challenge!");
        d->setNotificationCategory(3);
        d->setNotificationType(5);
        d->mChallenge = challenge;
        return true;
    });
}
