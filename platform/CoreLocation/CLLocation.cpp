#include "CLLocation.h"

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
