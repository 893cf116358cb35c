#pragma once
// The location service stand-in. This machine has no position of its own:
// a manager that is updating reports a fix only when one has been set
// (setSimulatedFix, for tests and demos), on the main thread. Main thread only.
#include <vector>

#include "CLLocation.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CLLocationManager;

class CLLocationManagerDelegate {
public:
    virtual ~CLLocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateToLocation(CLLocationManager* manager, CLLocation* newLocation,
                                                    CLLocation* oldLocation) = 0;
};

class CLLocationManager : public NSObject {
    NS_CLASS(CLLocationManager, NSObject)

    ~CLLocationManager() override;

    // Not retained.
    void setDelegate(CLLocationManagerDelegate* delegate) { delegate_ = delegate; }
    // With a fix set, it is reported at once (the delegate is told).
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }
    // The last fix this manager reported; nullptr before the first.
    CLLocation* location() const { return location_; }

    // Sets the fix every updating manager reports (and reports it now);
    // clearSimulatedFix takes it away (managers keep their last one).
    static void setSimulatedFix(double latitude, double longitude);
    static void clearSimulatedFix();
    static bool hasSimulatedFix();
    // How many managers are updating now.
    static std::size_t updatingCount();

private:
    void report(CLLocation* fix);

    CLLocationManagerDelegate* delegate_ = nullptr;
    Ref<CLLocation> location_;
    bool updating_ = false;
};
