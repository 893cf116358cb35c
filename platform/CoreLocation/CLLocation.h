#pragma once
// A position on the earth with the time it was taken.
#include "Foundation/NSObject.h"

struct CLLocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
};

class CLLocation : public NSObject {
    NS_CLASS(CLLocation, NSObject)

    // Autoreleased; the timestamp is now (NSClock).
    static CLLocation* locationWithLatitude(double latitude, double longitude);

    CLLocationCoordinate2D coordinate() const { return coordinate_; }
    double timestamp() const { return timestamp_; }
    std::string description() const override;

    // The great-circle distance to another location, in metres, on a sphere
    // of the earth's mean radius (haversine, sound for near and antipodal
    // points alike). nullptr gives 0.
    double distanceFromLocation(const CLLocation* other) const;
    static double distanceBetween(CLLocationCoordinate2D a, CLLocationCoordinate2D b);
    static constexpr double kEarthRadius = 6371000.0;

private:
    CLLocationCoordinate2D coordinate_;
    double timestamp_ = 0;
};
