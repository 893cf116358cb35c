#pragma once
// The notice of a challenge received: "New Challenge!", category 3, type 5.
#include "Foundation/Ref.h"
#include "OFNotificationData.h"

class OFChallengeToUser;

class OFReceivedChallengeNotificationData : public OFNotificationData {
    NS_CLASS(OFReceivedChallengeNotificationData, OFNotificationData)

    // Autoreleased.
    static OFReceivedChallengeNotificationData* dataWithChallengeToUser(OFChallengeToUser* challenge);

    OFChallengeToUser* receivedChallengeToUser() const { return mChallenge; }

private:
    Ref<OFChallengeToUser> mChallenge;
};
