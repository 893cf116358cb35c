/*
 * Checks coordinates and converts between degrees and Mercator heights; latitude undoes y within
 * the clamped range.
 */
#include "MKGeometry.h"

#include <algorithm>
#include <cmath>

bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D c) {
    return c.latitude >= -90 && c.latitude <= 90 && c.longitude >= -180 && c.longitude <= 180;
}

namespace MKMercator {
double wrapLongitude(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    // 190 gives fmod(370, 360) - 180 = -170; -190 leaves a remainder of -10, raised to 350, giving
    // 170.
    double w = std::fmod(degrees + 180.0, 360.0);
    if (w < 0) w += 360.0;
    return w - 180.0;
}
double y(double latitudeDegrees) {
    const double lat = std::clamp(latitudeDegrees, -kMaxLatitude, kMaxLatitude) * kPi / 180.0;
    return std::log(std::tan(kPi / 4 + lat / 2));
}
double latitude(double y) { return std::atan(std::sinh(y)) * 180.0 / kPi; }
}  // namespace MKMercator
