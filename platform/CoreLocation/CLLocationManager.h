#pragma once
// The location service stand-in. This machine has no position of its own:
// the position is what the run configures, from the environment variable
// BIRD_LOCATION ("LATITUDE,LONGITUDE" in degrees) or from setSimulatedFix
// (tests); without one the player is taken to have refused location use.
// An updating manager hears the fix, or the refusal, on a later turn of the
// main run loop, never inside startUpdatingLocation. Main thread only.
#include <cstddef>
#include <string>

#include "CLLocation.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CLLocationManager;
class NSError;

// Errors reported to the delegate: domain "kCLErrorDomain".
extern const char* const kCLErrorDomain;
enum CLError : long { kCLErrorLocationUnknown = 0, kCLErrorDenied = 1 };

// Metres; negative values are the finest the device can do.
using CLLocationAccuracy = double;
inline constexpr CLLocationAccuracy kCLLocationAccuracyBest = -1;
inline constexpr CLLocationAccuracy kCLLocationAccuracyNearestTenMeters = 10;
inline constexpr CLLocationAccuracy kCLLocationAccuracyHundredMeters = 100;
inline constexpr CLLocationAccuracy kCLLocationAccuracyKilometer = 1000;
inline constexpr CLLocationAccuracy kCLLocationAccuracyThreeKilometers = 3000;

class CLLocationManagerDelegate {
public:
    virtual ~CLLocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateToLocation(CLLocationManager* manager, CLLocation* newLocation,
                                                    CLLocation* oldLocation) = 0;
    // Code kCLErrorDenied: the player does not let this program know the position.
    virtual void locationManagerDidFailWithError(CLLocationManager*, NSError*) {}
};

class CLLocationManager : public NSObject {
    NS_CLASS(CLLocationManager, NSObject)

    ~CLLocationManager() override;

    // Not retained.
    void setDelegate(CLLocationManagerDelegate* delegate) { delegate_ = delegate; }
    CLLocationManagerDelegate* delegate() const { return delegate_; }
    // Kept for the caller; a configured position is exact whatever is asked.
    void setDesiredAccuracy(CLLocationAccuracy accuracy) { desiredAccuracy_ = accuracy; }
    CLLocationAccuracy desiredAccuracy() const { return desiredAccuracy_; }

    // On the next turn of the main run loop the delegate hears the position
    // configured then, or the refusal (kCLErrorDenied) when there is none.
    void startUpdatingLocation();
    // What is still on its way is dropped.
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }
    // The last fix this manager reported; nullptr before the first.
    CLLocation* location() const { return location_; }

    // The machine's position from now on; every updating manager hears it on
    // the next turn. clearSimulatedFix takes it away (managers keep their last
    // fix; those that start later are refused).
    static void setSimulatedFix(double latitude, double longitude);
    static void clearSimulatedFix();
    static bool hasSimulatedFix();
    // Reads "LATITUDE,LONGITUDE" (degrees, within -90..90 and -180..180) as
    // the position; false, and the position unchanged, for anything else.
    // The environment's BIRD_LOCATION is read this way on first use.
    static bool setConfiguredPosition(const std::string& text);
    // How long a fix takes to come, in seconds of the monotonic clock (a
    // receiver warming up); 0, the default, is the next turn of the loop.
    static void setSimulatedFixDelay(double seconds);
    // How many managers are updating now.
    static std::size_t updatingCount();

private:
    // Hands the delegate `fix`, or the configured position when nullptr, or
    // the refusal; only while the same round of updating is on.
    void deliverLater(Ref<CLLocation> fix);
    void report(CLLocation* fix);

    CLLocationManagerDelegate* delegate_ = nullptr;
    Ref<CLLocation> location_;
    CLLocationAccuracy desiredAccuracy_ = kCLLocationAccuracyBest;
    bool updating_ = false;
    // Counts starts and stops, so a delivery queued before a stop is dropped.
    unsigned round_ = 0;
};
