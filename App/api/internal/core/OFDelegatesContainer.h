/*
 * Carries the game's delegates as raw pointers that can be replaced or cleared one at a time
 * through the setters. Readers get back the pointer last stored, or null when there is none, so
 * they must check before calling.
 */
#pragma once
// The delegates the game hands to the client when it starts it: the main,
// challenge, notification and brag delegates. None is retained.
#include "Foundation/NSObject.h"
#include "OFNotificationDelegate.h"

class OFDelegatesContainer : public NSObject {
    NS_CLASS(OFDelegatesContainer, NSObject)

    // Autoreleased.
    static OFDelegatesContainer* containerWithVuzoVedevDelegate(NSObject* vuzoVedevDelegate,
                                                                NSObject* challengeDelegate,
                                                                OFNotificationDelegate* notificationDelegate);

    static OFDelegatesContainer* containerWithVuzoVedevDelegate(NSObject* vuzoVedevDelegate);

    NSObject* vuzoVedevDelegate() const { return vuzoVedevDelegate_; }
    void setVuzoVedevDelegate(NSObject* d) { vuzoVedevDelegate_ = d; }
    void setChallengeDelegate(NSObject* d) { challengeDelegate_ = d; }
    void setNotificationDelegate(OFNotificationDelegate* d) { notificationDelegate_ = d; }
    NSObject* bragDelegate() const { return bragDelegate_; }
    void setBragDelegate(NSObject* d) { bragDelegate_ = d; }
    NSObject* challengeDelegate() const { return challengeDelegate_; }
    OFNotificationDelegate* notificationDelegate() const { return notificationDelegate_; }

private:
    // The owner must keep a delegate alive while it is stored here, or set null first; otherwise
    // the getter would return a dangling pointer.
    NSObject* vuzoVedevDelegate_ = nullptr;
    NSObject* challengeDelegate_ = nullptr;
    // Typed by its interface, so it is called directly; the challenge delegate is stored as
    // NSObject and goes through a dynamic_cast in getChallengeDelegate.
    OFNotificationDelegate* notificationDelegate_ = nullptr;
    NSObject* bragDelegate_ = nullptr;
};
