/*
 * Creates locations stamped with the current time, prints their coordinates and measures the
 * distance between two of them, with distanceFromLocation passing its work to the static
 * distanceBetween.
 */
#include "CLLocation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/NSClock.h"

NS_IMPLEMENT_CLASS(CLLocation, NSObject)

CLLocation* CLLocation::locationWithLatitude(double latitude, double longitude) {
    CLLocation* l = NSCreate<CLLocation>();
    l->coordinate_ = {latitude, longitude};
    l->timestamp_ = NSClock::now();
    return l;
}

std::string CLLocation::description() const {
    char text[80];
    std::snprintf(text, sizeof text, "<%+.8f, %+.8f>", coordinate_.latitude, coordinate_.longitude);
    return text;
}

double CLLocation::distanceFromLocation(const CLLocation* other) const {
    return other ? distanceBetween(coordinate_, other->coordinate_) : 0;
}

double CLLocation::distanceBetween(CLLocationCoordinate2D a, CLLocationCoordinate2D b) {
    constexpr double rad = 3.14159265358979323846 / 180.0;
    const double dLat = (b.latitude - a.latitude) * rad;
    const double dLng = (b.longitude - a.longitude) * rad;
    const double s1 = std::sin(dLat / 2), s2 = std::sin(dLng / 2);
    const double h = s1 * s1 + std::cos(a.latitude * rad) * std::cos(b.latitude * rad) * s2 * s2;
    // The clamp keeps rounding from pushing h past 1, where asin would return NaN. One degree of
    // latitude along a meridian comes to about 111195 metres.
    return 2 * kEarthRadius * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}
