#pragma once
// An add-on of the client: a set of hooks the client calls at start-up,
// shutdown, settings load, push-notification handling, login and logout.
// Where the client asks whether an add-on answers a hook before calling it,
// the add-on says so through the matching responds... query.
class NSDictionary;
class OFSettings;
class OFSettingsParser;

class OFAddOn {
public:
    virtual ~OFAddOn() = default;

    virtual bool respondsToPreInitialize() const { return false; }
    virtual void preInitializeAddOn(NSDictionary*) {}
    virtual void initializeAddOn(NSDictionary*) {}
    virtual void shutdownAddOn() {}

    // Stores the add-on's defaults in the client's settings.
    virtual void defaultSettings(OFSettings* settings) = 0;
    virtual bool respondsToLoadSettings() const { return false; }
    virtual void loadSettings(OFSettings*, OFSettingsParser*) {}

    // YES when the add-on handled the notification.
    virtual bool respondToPushNotification(NSDictionary*, bool /*duringApplicationLaunch*/) { return false; }

    virtual bool respondsToUserLoggedIn() const { return false; }
    virtual void userLoggedIn() {}
    virtual bool respondsToUserLoggedInPostIntro() const { return false; }
    virtual void userLoggedInPostIntro() {}
    virtual bool respondsToOfflineUserLoggedInPostIntro() const { return false; }
    virtual void offlineUserLoggedInPostIntro() {}
    virtual void userLoggedOut() {}
};
