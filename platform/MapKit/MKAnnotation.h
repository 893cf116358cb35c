#pragma once
// What a map shows at a place: an object of the caller's that answers its
// coordinate and, for its callout, a title and a subtitle. The map view
// retains its annotations, so an annotation is also an NSObject.
#include <string>

#include "CoreLocation/CLLocation.h"

class MKAnnotation {
public:
    virtual ~MKAnnotation() = default;
    virtual CLLocationCoordinate2D coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
};
