/*
 * Builds containers from the delegates given. The short form passes null for the challenge and
 * notification delegates, and both forms leave the brag delegate null until setBragDelegate is
 * called.
 */
#include "OFDelegatesContainer.h"

NS_IMPLEMENT_CLASS(OFDelegatesContainer, NSObject)

OFDelegatesContainer* OFDelegatesContainer::containerWithVuzoVedevDelegate(
    NSObject* vuzoVedevDelegate, NSObject* challengeDelegate, OFNotificationDelegate* notificationDelegate) {
    return NSMakeAutoreleased<OFDelegatesContainer>([&](OFDelegatesContainer* c) {
        // These are plain pointer copies, and null is accepted for each.
        c->vuzoVedevDelegate_ = vuzoVedevDelegate;
        c->challengeDelegate_ = challengeDelegate;
        c->notificationDelegate_ = notificationDelegate;
        return true;
    });
}

OFDelegatesContainer* OFDelegatesContainer::containerWithVuzoVedevDelegate(NSObject* vuzoVedevDelegate) {
    return containerWithVuzoVedevDelegate(vuzoVedevDelegate, nullptr, nullptr);
}
