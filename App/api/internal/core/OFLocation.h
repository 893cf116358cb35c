#pragma once
// One look for the player's position, sent to the server for the score
// screens' location features: made, it starts the location manager; the
// first fix stops it and is uploaded once (retried while offline); a refusal
// of location use, or of the upload, turns location sharing off (distance
// unit 1). Without a fix within 60 s it gives up. Main thread only.
#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"

// Posted on the main thread when the player's position becomes known or is dropped.
inline constexpr const char* OFNSNotificationUserLocationChanged = "OFNSNotificationUserLocationChanged";

class OFLocation : public NSObject, public CLLocationManagerDelegate {
    NS_CLASS(OFLocation, NSObject)

    bool init() override;
    ~OFLocation() override;

    // The fix, nullptr before it (and after a refusal).
    CLLocation* userLocation() const { return userLocation_; }
    CLLocation* getUserLocation() const { return userLocation_; }
    bool userAllowed() const { return userAllowed_; }
    bool isLocationUpdating() const { return locationUpdating_; }
    void stopUpdatingLocation();
    // Sends the fix when the client is online, else tries again in 10 s
    // (ten tries in the life of the process).
    void updateUserLocation();

    void locationManagerDidUpdateToLocation(CLLocationManager* manager, CLLocation* newLocation,
                                            CLLocation* oldLocation) override;
    void locationManagerDidFailWithError(CLLocationManager* manager, NSError* error) override;
    void _onSetLocationFailed(NSObject* ignored);

    // Offline tries left to every OFLocation of the process.
    static int offlineRetriesLeft();
    // A new process's count (tests that run many in one).
    static void resetOfflineRetries();

    static constexpr double kGiveUpSeconds = 60.0;
    static constexpr double kOfflineRetrySeconds = 10.0;
    static constexpr int kOfflineRetries = 10;

private:
    // Runs updateUserLocation after `delay`, replacing what was scheduled.
    void scheduleUpdate(double delay);

    Ref<CLLocationManager> locationManager_;
    Ref<CLLocation> userLocation_;
    bool userAllowed_ = false;
    bool locationUpdating_ = false;
    // Block timers that do not keep this object alive: one that goes away
    // neither stops late nor uploads a position nobody holds any more.
    Ref<NSTimer> stopTimer_;
    Ref<NSTimer> updateTimer_;
};
