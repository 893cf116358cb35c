#pragma once
// The game's say over the client's notification banners, asked before one
// shows. Every method is optional: a delegate that does not answer
// isVuzoVedevNotificationAllowed lets every notice through, so it says so
// through `answersNotificationAllowed`.
class OFNotificationData;

class OFNotificationDelegate {
public:
    virtual ~OFNotificationDelegate() = default;
    // Whether the delegate implements isVuzoVedevNotificationAllowed.
    virtual bool answersNotificationAllowed() const { return true; }
    virtual bool isVuzoVedevNotificationAllowed(OFNotificationData*) { return true; }
    virtual void handleDisallowedNotification(OFNotificationData*) {}
    virtual void notificationWillShow(OFNotificationData*) {}
};
