#pragma once
// Regions of the map and the spherical Mercator projection the map view
// draws with. Latitudes and longitudes are degrees; a longitude is kept in
// [-180, 180), so that an area may run across the 180th meridian.
#include "CoreLocation/CLLocation.h"

struct MKCoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct MKCoordinateRegion {
    CLLocationCoordinate2D center;
    MKCoordinateSpan span;
};

inline CLLocationCoordinate2D CLLocationCoordinate2DMake(double latitude, double longitude) {
    return CLLocationCoordinate2D{latitude, longitude};
}
inline MKCoordinateSpan MKCoordinateSpanMake(double latitudeDelta, double longitudeDelta) {
    return MKCoordinateSpan{latitudeDelta, longitudeDelta};
}
inline MKCoordinateRegion MKCoordinateRegionMake(CLLocationCoordinate2D center, MKCoordinateSpan span) {
    return MKCoordinateRegion{center, span};
}
// Inside -90 to 90 and -180 to 180, and a number.
bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D coordinate);

namespace MKMercator {
// The projection stops short of the poles, where it runs to infinity: the
// square world of web maps.
constexpr double kMaxLatitude = 85.0511287798;
constexpr double kPi = 3.14159265358979323846;
// A longitude brought into [-180, 180).
double wrapLongitude(double degrees);
// The projected height of a latitude (clamped to the limit), in radians of longitude.
double y(double latitudeDegrees);
double latitude(double y);
}  // namespace MKMercator
