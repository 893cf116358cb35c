#pragma once
// The player's position for location requests: made, it starts location
// updates and keeps the last fix. Main thread only.
#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFLocation : public NSObject, public CLLocationManagerDelegate {
    NS_CLASS(OFLocation, NSObject)

    bool init() override;
    ~OFLocation() override;

    // The last fix, nullptr before the first.
    CLLocation* userLocation() const { return location_; }
    bool isLocationUpdating() const { return manager_ && manager_->isUpdating(); }
    void stopUpdatingLocation();

    void locationManagerDidUpdateToLocation(CLLocationManager* manager, CLLocation* newLocation,
                                            CLLocation* oldLocation) override;

private:
    Ref<CLLocationManager> manager_;
    Ref<CLLocation> location_;
};
