// Distances between locations: great circles in metres, sound near the poles,
// across the 180th meridian and between antipodes.
#include <gtest/gtest.h>

#include "CoreLocation/CLLocation.h"
#include "Foundation/NSAutoreleasePool.h"

TEST(CLLocation, DistanceIsTheGreatCircleInMetres) {
    NSAutoreleasePool pool;
    struct Case {
        double lat1, lng1, lat2, lng2, km, within;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 111.19, 0.1},            // a degree along the equator
        {0, 0, 1, 0, 111.19, 0.1},            // a degree along a meridian
        {0, 179.5, 0, -179.5, 111.19, 0.1},   // the short way across the 180th meridian
        {60, 0, 60, 1, 55.60, 0.1},           // a degree of longitude at 60 degrees is half as long
        {89.9, 0, 89.9, 180, 22.24, 0.1},     // over the pole, not round it
        {0, 0, 0, 180, 20015.1, 1},           // antipodes: half the circumference
        {10, 20, 10, 20, 0, 1e-9},            // the same place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat1 << "," << c.lng1 << " to " << c.lat2 << "," << c.lng2);
        CLLocation* a = CLLocation::locationWithLatitude(c.lat1, c.lng1);
        CLLocation* b = CLLocation::locationWithLatitude(c.lat2, c.lng2);
        EXPECT_NEAR(a->distanceFromLocation(b) / 1000, c.km, c.within);
        EXPECT_DOUBLE_EQ(a->distanceFromLocation(b), b->distanceFromLocation(a));
    }
    EXPECT_EQ(CLLocation::locationWithLatitude(1, 1)->distanceFromLocation(nullptr), 0);
}
