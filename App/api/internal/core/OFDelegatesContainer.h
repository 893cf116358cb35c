#pragma once
// The delegates the game hands to the client when it starts it. None is retained.
#include "Foundation/NSObject.h"
#include "OFNotificationDelegate.h"

class OFDelegatesContainer : public NSObject {
    NS_CLASS(OFDelegatesContainer, NSObject)

    // Autoreleased.
    static OFDelegatesContainer* containerWithVuzoVedevDelegate(NSObject* vuzoVedevDelegate,
                                                                NSObject* challengeDelegate,
                                                                OFNotificationDelegate* notificationDelegate);

    NSObject* vuzoVedevDelegate() const { return vuzoVedevDelegate_; }
    NSObject* challengeDelegate() const { return challengeDelegate_; }
    OFNotificationDelegate* notificationDelegate() const { return notificationDelegate_; }

private:
    NSObject* vuzoVedevDelegate_ = nullptr;
    NSObject* challengeDelegate_ = nullptr;
    OFNotificationDelegate* notificationDelegate_ = nullptr;
};
