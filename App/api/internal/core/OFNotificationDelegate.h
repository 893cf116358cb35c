#pragma once
// The game's say over the client's notification banners, asked before one shows.
class OFNotificationData;

class OFNotificationDelegate {
public:
    virtual ~OFNotificationDelegate() = default;
    virtual bool isVuzoVedevNotificationAllowed(OFNotificationData* notification) = 0;
    virtual void handleDisallowedNotification(OFNotificationData*) {}
    virtual void notificationWillShow(OFNotificationData*) {}
};
