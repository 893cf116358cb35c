/*
 * Wraps each delivered reading in a new UIAcceleration and passes it to the delegate before
 * deliver returns.
 */
#include "UIKit/UIAccelerometer.h"

NS_IMPLEMENT_CLASS(UIAcceleration, NSObject)
NS_IMPLEMENT_CLASS(UIAccelerometer, NSObject)

UIAcceleration* UIAcceleration::accelerationWithX(double x, double y, double z, double timestamp) {
    auto* a = NSCreate<UIAcceleration>();
    a->x_ = x;
    a->y_ = y;
    a->z_ = z;
    a->timestamp_ = timestamp;
    return a;
}

UIAccelerometer* UIAccelerometer::sharedAccelerometer() {
    // Made on first use and not released here.
    static UIAccelerometer* shared = new UIAccelerometer();
    return shared;
}

void UIAccelerometer::deliver(double x, double y, double z, double timestamp) {
    // Without a delegate the reading is dropped and no object is made.
    if (delegate_) delegate_->accelerometerDidAccelerate(this, UIAcceleration::accelerationWithX(x, y, z, timestamp));
}
